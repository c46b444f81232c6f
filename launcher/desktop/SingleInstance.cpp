// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include "platform/folders.h"
#include "platform/instance.h"

#include <QCryptographicHash>
#include <QSocketNotifier>
#include <filesystem>
#include <memory>
#ifdef _WIN32
#include <QWinEventNotifier>
#endif

namespace kr {

QString InstanceName(const std::string& storePath) {
#ifdef _WIN32
    const std::string& key = storePath;  // the registry's branch: a name, no file
#else
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(storePath, ec);
    const std::string key = ec ? storePath : absolute.string();
#endif
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256);
    return "kestrune-" + QString::fromLatin1(hash.toHex().left(24));
}

std::string InstanceSocketPath(const std::string& storePath) {
#ifdef _WIN32
    return InstanceName(storePath).toStdString();  // the name of a session's event, no file
#else
    return platform::RuntimeFolder() + "/" + InstanceName(storePath).toStdString();
#endif
}

SingleInstance::SingleInstance(const std::string& storePath, QObject* parent)
    : QObject(parent), path_(InstanceSocketPath(storePath)) {}

platform::Asked SingleInstance::AskRunningToShow(const std::string& pack) { return platform::AskToShow(path_, pack); }

// A request goes on from the event loop: the later start that sent it is not
// kept waiting for what the window does with it.
void SingleInstance::Heard(const std::string& pack) {
    QMetaObject::invokeMethod(
        this, [this, pack] { show_(pack); }, Qt::QueuedConnection);
}

#ifdef _WIN32

SingleInstance::~SingleInstance() { platform::StopListeningForShow(listener_); }

bool SingleInstance::Listen(std::function<void(const std::string& pack)> show) {
    show_ = std::move(show);
    listener_ = platform::ListenForShow(path_, [this](const std::string& pack) { Heard(pack); });
    if (!listener_) return false;
    // A start that could only set the event asks for the front alone.
    auto* notifier = new QWinEventNotifier(platform::ShowEvent(listener_), this);
    connect(notifier, &QWinEventNotifier::activated, this, [this] { show_({}); });
    return true;
}

void SingleInstance::Accept() {}

#else

SingleInstance::~SingleInstance() { platform::StopListening(listening_, path_); }

bool SingleInstance::Listen(std::function<void(const std::string& pack)> show) {
    show_ = std::move(show);
    listening_ = platform::ListenAt(path_);
    if (listening_ < 0) return false;
    auto* notifier = new QSocketNotifier(listening_, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SingleInstance::Accept);
    return true;
}

// A later start's request: one message, then it hangs up.
void SingleInstance::Accept() {
    const int fd = platform::AcceptFromSameUser(listening_);
    if (fd < 0) return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    auto received = std::make_shared<std::string>();
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, fd, received] {
        notifier->setEnabled(false);  // before the connection closes
        const platform::Request request = platform::ReadRequest(fd, *received);
        if (request == platform::Request::NotYet) {
            notifier->setEnabled(true);
            return;
        }
        notifier->deleteLater();
        if (request == platform::Request::Show) Heard(*received);
    });
}

#endif

}  // namespace kr
