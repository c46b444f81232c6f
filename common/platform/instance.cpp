// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/instance.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace kr::platform {

#ifdef _WIN32

namespace {

// Kernel objects of the "Local" namespace are the user's session's alone.
std::wstring EventName(const std::string& name) { return L"Local\\" + std::wstring(name.begin(), name.end()); }

}  // namespace

void* ListenForShow(const std::string& name) {
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, EventName(name).c_str());
    if (event && GetLastError() == ERROR_ALREADY_EXISTS) {
        SetEvent(event);  // another start took the name in the meantime
        CloseHandle(event);
        return nullptr;
    }
    return event;
}

void StopListeningForShow(void* event) {
    if (event) CloseHandle(event);
}

bool AskToShow(const std::string& name) {
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, EventName(name).c_str());
    if (!event) return false;
    const bool asked = SetEvent(event);
    CloseHandle(event);
    return asked;
}

#else

namespace {

const char ShowRequest[] = "show\n";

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
    if (fd < 0 && errno == EADDRINUSE && !AskToShow(path)) {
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

bool AskToShow(const std::string& path) {
    sockaddr_un address;
    if (!ToAddress(path, address)) return false;
    const int fd = NewSocket();
    if (fd < 0) return false;
    const bool asked = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                       SameUser(fd) && ::send(fd, ShowRequest, sizeof ShowRequest - 1, MSG_NOSIGNAL) > 0;
    ::close(fd);
    return asked;
}

int AcceptFromSameUser(int listening) {
    const int fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return -1;
    if (SameUser(fd)) return fd;
    ::close(fd);
    return -1;
}

Request ReadRequest(int connection) {
    char received[sizeof ShowRequest] = {};
    const ssize_t n = ::recv(connection, received, sizeof received - 1, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return Request::NotYet;
    ::close(connection);
    return n > 0 && std::strcmp(received, ShowRequest) == 0 ? Request::Show : Request::Other;
}

#endif

}  // namespace kr::platform
