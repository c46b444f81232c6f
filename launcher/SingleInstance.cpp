// SPDX-License-Identifier: GPL-3.0-or-later
#include "SingleInstance.h"

#include "TextConversion.h"

#include <QCryptographicHash>
#include <QLocalSocket>
#include <filesystem>

namespace kr {

namespace {

// Lets starts on the same settings store find each other through a local socket named after the
// store's path. AskRunningToShow is the client side and sends a short request; Listen is the
// server side and runs the callback when the request arrives.
constexpr int ConnectTimeoutMs = 1000;
const QByteArray ShowRequest = "show\n";

}  // namespace

QString InstanceName(const std::string& storePath) {
    std::error_code ec;
    // Resolves links and relative parts even if the file does not exist yet, so different
    // spellings of a path give one name.
    const std::filesystem::path absolute = std::filesystem::weakly_canonical(storePath, ec);
    const std::string key = ec ? storePath : absolute.string();
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256);
    return "kestrune-" + QString::fromLatin1(hash.toHex().left(24));
}

SingleInstance::SingleInstance(const std::string& storePath, QObject* parent)
    : QObject(parent), name_(InstanceName(storePath)) {}

bool SingleInstance::AskRunningToShow() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(ConnectTimeoutMs)) return false;
    socket.write(ShowRequest);
    socket.waitForBytesWritten(ConnectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::Listen(std::function<void()> show) {
    connect(&server_, &QLocalServer::newConnection, this, [this, show] {
        // One signal may stand for several waiting connections.
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [socket, show] {
                if (socket->readAll().contains(ShowRequest.trimmed())) show();
            });
        }
    });
    // Must precede listen, which applies the access rights.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (server_.listen(name_)) return true;
    // A socket left behind by a Kestrune that ended without closing it.
    if (server_.serverError() == QAbstractSocket::AddressInUseError && !AskRunningToShow()) {
        QLocalServer::removeServer(name_);
        return server_.listen(name_);
    }
    return false;
}

}  // namespace kr
