// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include "platform/folders.h"
#include "platform/instance.h"

#include <QCryptographicHash>
#include <QSocketNotifier>
#include <filesystem>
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

#ifdef _WIN32

SingleInstance::~SingleInstance() { platform::StopListeningForShow(event_); }

bool SingleInstance::AskRunningToShow() { return platform::AskToShow(path_); }

bool SingleInstance::Listen(std::function<void()> show) {
    show_ = std::move(show);
    event_ = platform::ListenForShow(path_);
    if (!event_) return false;
    auto* notifier = new QWinEventNotifier(event_, this);
    connect(notifier, &QWinEventNotifier::activated, this, [this] { show_(); });
    return true;
}

void SingleInstance::Accept() {}

#else

SingleInstance::~SingleInstance() { platform::StopListening(listening_, path_); }

bool SingleInstance::AskRunningToShow() { return platform::AskToShow(path_); }

bool SingleInstance::Listen(std::function<void()> show) {
    show_ = std::move(show);
    listening_ = platform::ListenAt(path_);
    if (listening_ < 0) return false;
    auto* notifier = new QSocketNotifier(listening_, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SingleInstance::Accept);
    return true;
}

// A later start's request: one short message, then it hangs up.
void SingleInstance::Accept() {
    const int fd = platform::AcceptFromSameUser(listening_);
    if (fd < 0) return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, fd] {
        notifier->setEnabled(false);  // before the connection closes
        const platform::Request request = platform::ReadRequest(fd);
        if (request == platform::Request::NotYet) {
            notifier->setEnabled(true);
            return;
        }
        notifier->deleteLater();
        if (request == platform::Request::Show) show_();
    });
}

#endif

}  // namespace kr
