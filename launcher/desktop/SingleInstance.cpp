// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <filesystem>

#ifndef _WIN32
#include <QSocketNotifier>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace kr {

QString InstanceName(const std::string& storePath) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(storePath, ec);
    const std::string key = ec ? storePath : absolute.string();
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256);
    return "kestrune-" + QString::fromLatin1(hash.toHex().left(24));
}

std::string InstanceSocketPath(const std::string& storePath) {
    // The runtime folder is the user's alone (Qt makes it so where the
    // session has none).
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return (folder + "/" + InstanceName(storePath)).toStdString();
}

SingleInstance::SingleInstance(const std::string& storePath, QObject* parent)
    : QObject(parent), path_(InstanceSocketPath(storePath)) {}

#ifdef _WIN32

// Not on Windows yet (a named pipe would serve): every start opens its window.
SingleInstance::~SingleInstance() = default;
bool SingleInstance::AskRunningToShow() { return false; }
bool SingleInstance::Listen(std::function<void()>) { return false; }
void SingleInstance::Accept() {}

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
int ListeningAt(const std::string& path) {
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

SingleInstance::~SingleInstance() {
    if (listening_ < 0) return;
    ::close(listening_);
    ::unlink(path_.c_str());
}

bool SingleInstance::AskRunningToShow() {
    sockaddr_un address;
    if (!ToAddress(path_, address)) return false;
    const int fd = NewSocket();
    if (fd < 0) return false;
    const bool asked = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                       SameUser(fd) && ::send(fd, ShowRequest, sizeof ShowRequest - 1, MSG_NOSIGNAL) > 0;
    ::close(fd);
    return asked;
}

bool SingleInstance::Listen(std::function<void()> show) {
    show_ = std::move(show);
    listening_ = ListeningAt(path_);
    // A socket left behind by a Kestrune that ended without removing it:
    // nobody answers there.
    if (listening_ < 0 && errno == EADDRINUSE && !AskRunningToShow()) {
        ::unlink(path_.c_str());
        listening_ = ListeningAt(path_);
    }
    if (listening_ < 0) return false;
    auto* notifier = new QSocketNotifier(listening_, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SingleInstance::Accept);
    return true;
}

// A later start's request: one short message, then it hangs up.
void SingleInstance::Accept() {
    const int fd = ::accept4(listening_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    if (!SameUser(fd)) {
        ::close(fd);
        return;
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, fd] {
        char received[sizeof ShowRequest] = {};
        const ssize_t n = ::recv(fd, received, sizeof received - 1, 0);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;  // nothing yet after all
        notifier->setEnabled(false);
        notifier->deleteLater();
        ::close(fd);
        if (n > 0 && std::strcmp(received, ShowRequest) == 0) show_();
    });
}

#endif

}  // namespace kr
