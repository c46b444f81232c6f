// SPDX-License-Identifier: GPL-3.0-or-later
// One Kestrune window per settings store: a second start on the same store
// brings the running window to the front and ends. Stores of their own (other
// homes, as in the tests) run side by side.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <functional>
#include <string>

namespace kr {

// The name the running Kestrune of a store listens on, derived from the store
// file's path: the same path gives the same name.
QString InstanceName(const std::string& storePath);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const std::string& storePath, QObject* parent = nullptr);

    // True when a running Kestrune serves this store; it has then been asked
    // to come to the front.
    bool AskRunningToShow();

    // Takes the store's name, so later starts find this one; show runs for
    // each of them. False when the name cannot be taken (another start took
    // it in the meantime, or the system refuses): this run goes on alone.
    bool Listen(std::function<void()> show);

private:
    QString name_;
    QLocalServer server_;
};

}  // namespace kr
