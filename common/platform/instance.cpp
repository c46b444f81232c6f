// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace kr::platform {

namespace {

const std::string_view RequestHead = "show\n";

}  // namespace

std::string ShowRequest(const std::string& pack) { return std::string(RequestHead) + pack; }

std::optional<std::string> PackOfRequest(std::string_view message) {
    if (message.size() > MaxRequestBytes || !message.starts_with(RequestHead)) return std::nullopt;
    message.remove_prefix(RequestHead.size());
    if (message.find('\0') != std::string_view::npos) return std::nullopt;  // no path holds one
    return std::string(message);
}

#ifdef _WIN32

namespace {

// Kernel objects of the "Local" namespace are the user's session's alone.
std::wstring EventName(const std::string& name) { return L"Local\\" + std::wstring(name.begin(), name.end()); }

// The hidden windows are message-only windows of this class, titled with the
// instance's name (letters and digits).
const wchar_t ListenerClass[] = L"KestruneInstance";
// The mark of a request among the WM_COPYDATA a window may get.
constexpr ULONG_PTR RequestTag = 0x4b520001;

struct Listener {
    HANDLE event = nullptr;
    HWND window = nullptr;
    std::function<void(const std::string&)> heard;
};

std::wstring WindowTitle(const std::string& name) { return std::wstring(name.begin(), name.end()); }

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_COPYDATA) return DefWindowProcW(window, message, wparam, lparam);
    const auto* listener = reinterpret_cast<const Listener*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    if (!listener || !data || data->dwData != RequestTag || (data->cbData > 0 && !data->lpData)) return FALSE;
    const std::optional<std::string> pack =
        PackOfRequest(std::string_view(static_cast<const char*>(data->lpData), data->cbData));
    if (!pack) return FALSE;
    try {
        listener->heard(*pack);
    } catch (...) {  // nothing may leave a window procedure
        return FALSE;
    }
    return TRUE;
}

// The module this code is linked into (the program or its window library).
HINSTANCE OwnModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ListenerProc), &module);
    return module;
}

bool ListenerClassRegistered() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = ListenerProc;
        windowClass.hInstance = OwnModule();
        windowClass.lpszClassName = ListenerClass;
        return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered;
}

}  // namespace

void* ListenForShow(const std::string& name, std::function<void(const std::string& pack)> heard) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, EventName(name).c_str());
    if (!event) return nullptr;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        SetEvent(event);  // another start took the name in the meantime
        CloseHandle(event);
        return nullptr;
    }
    auto* listener = new Listener{event, nullptr, std::move(heard)};
    if (ListenerClassRegistered()) {
        listener->window = CreateWindowExW(0, ListenerClass, WindowTitle(name).c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE,
                                           nullptr, OwnModule(), nullptr);
        if (listener->window) SetWindowLongPtrW(listener->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(listener));
    }
    // Without its window the event still brings this one to the front.
    return listener;
}

void* ShowEvent(void* listener) { return listener ? static_cast<Listener*>(listener)->event : nullptr; }

void StopListeningForShow(void* listener) {
    auto* own = static_cast<Listener*>(listener);
    if (!own) return;
    if (own->window) DestroyWindow(own->window);
    CloseHandle(own->event);
    delete own;
}

Asked AskToShow(const std::string& name, const std::string& pack) {
    const std::string request = ShowRequest(pack);
    if (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, ListenerClass, WindowTitle(name).c_str())) {
        // Windows lets a program take the front only when the one the person
        // started (this one) allows it.
        DWORD running = 0;
        if (GetWindowThreadProcessId(window, &running) && running) AllowSetForegroundWindow(running);
        COPYDATASTRUCT data{RequestTag, static_cast<DWORD>(request.size()), const_cast<char*>(request.data())};
        DWORD_PTR answer = FALSE;
        // A running one that does not answer within seconds hangs.
        if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 10000,
                                &answer) &&
            answer == TRUE)
            return Asked::Handed;
    }
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, EventName(name).c_str());
    if (!event) return Asked::Nobody;
    const bool asked = SetEvent(event);
    CloseHandle(event);
    return asked ? Asked::ShownOnly : Asked::Nobody;
}

#else

namespace {

// A stream socket of its own, not handed to the programs Kestrune starts.
int NewSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); }

bool ToAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Whether the program at the other end runs as this user.
bool SameUser(int fd) {
#ifdef SO_PEERCRED
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(fd, &uid, &gid) == 0 && uid == ::getuid();
#endif
}

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A socket listening at path, or -1 with errno telling why.
int BindAndListen(const std::string& path) {
    sockaddr_un address;
    if (!ToAddress(path, address)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = NewSocket();
    if (fd < 0) return -1;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
        const int why = errno;
        ::close(fd);
        errno = why;
        return -1;
    }
    return fd;
}

}  // namespace

int ListenAt(const std::string& path) {
    int fd = BindAndListen(path);
    if (fd < 0 && errno == EADDRINUSE && AskToShow(path) == Asked::Nobody) {
        ::unlink(path.c_str());
        fd = BindAndListen(path);
    }
    return fd;
}

void StopListening(int listening, const std::string& path) {
    if (listening < 0) return;
    ::close(listening);
    ::unlink(path.c_str());
}

Asked AskToShow(const std::string& path, const std::string& pack) {
    sockaddr_un address;
    if (!ToAddress(path, address)) return Asked::Nobody;
    const int fd = NewSocket();
    if (fd < 0) return Asked::Nobody;
    const bool asked = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                       SameUser(fd) && SendAll(fd, ShowRequest(pack));
    ::close(fd);  // the end of the request
    return asked ? Asked::Handed : Asked::Nobody;
}

int AcceptFromSameUser(int listening) {
    const int fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return -1;
    if (SameUser(fd)) return fd;
    ::close(fd);
    return -1;
}

Request ReadRequest(int connection, std::string& received) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return Request::NotYet;
        if (n == 0) break;  // the other end hung up: the request is whole
        if (n < 0) {
            ::close(connection);
            return Request::Other;
        }
        received.append(buffer, static_cast<std::size_t>(n));
        // Another text, or too long: no need to wait for the rest.
        const std::size_t head = std::min(received.size(), RequestHead.size());
        if (received.size() > MaxRequestBytes ||
            std::string_view(received).substr(0, head) != RequestHead.substr(0, head)) {
            ::close(connection);
            return Request::Other;
        }
    }
    ::close(connection);
    const std::optional<std::string> pack = PackOfRequest(received);
    if (!pack) return Request::Other;
    received = *pack;
    return Request::Show;
}

#endif

}  // namespace kr::platform
