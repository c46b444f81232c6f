// SPDX-License-Identifier: GPL-3.0-or-later
// One Kestrune window per settings store: a second start on the same store
// brings the running window to the front and ends. Stores of their own (other
// homes, as in the tests) run side by side.
//
// The running Kestrune listens on a local socket in the user's runtime
// folder, which only the user can enter; a connection from another user is
// not heard, nor is a socket of another user's asked. On Windows it waits on
// an event of that name in the user's session, which a later start sets.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>

namespace kr {

// The name the running Kestrune of a store listens on, derived from the store
// file's path: the same path gives the same name (on Windows from the
// registry branch's name, whatever the current directory).
QString InstanceName(const std::string& storePath);
// Where that socket lies.
std::string InstanceSocketPath(const std::string& storePath);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const std::string& storePath, QObject* parent = nullptr);
    // Closes the socket and removes it.
    ~SingleInstance() override;

    // True when a running Kestrune serves this store; it has then been asked
    // to come to the front.
    bool AskRunningToShow();

    // Takes the store's name, so later starts find this one; show runs for
    // each of them. False when the name cannot be taken (another start took
    // it in the meantime, or the system refuses): this run goes on alone.
    bool Listen(std::function<void()> show);

private:
    void Accept();

    std::string path_;
    int listening_ = -1;
    void* event_ = nullptr;  // Windows
    std::function<void()> show_;
};

}  // namespace kr
