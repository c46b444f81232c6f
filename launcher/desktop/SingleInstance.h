// SPDX-License-Identifier: GPL-3.0-or-later
// One Kestrune window per settings store: a second start on the same store
// brings the running window to the front, hands it the file it was started
// with ("Open with Kestrune"), and ends. Stores of their own (other homes, as
// in the tests) run side by side.
//
// The running Kestrune listens on a local socket in the user's runtime
// folder, which only the user can enter; a connection from another user is
// not heard, nor is a socket of another user's asked. On Windows an event of
// that name in the user's session holds the name, and a hidden window of the
// name takes the later start's request.
#pragma once

#include "platform/instance.h"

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

    // Asks the Kestrune that serves this store, if one runs, to come to the
    // front and to install pack (an absolute path; none when empty).
    platform::Asked AskRunningToShow(const std::string& pack = {});

    // Takes the store's name, so later starts find this one; show runs for
    // each of them, from the event loop, with the file it hands over ("" for
    // none). False when the name cannot be taken (another start took it in
    // the meantime, or the system refuses): this run goes on alone.
    bool Listen(std::function<void(const std::string& pack)> show);

private:
    void Accept();
    void Heard(const std::string& pack);

    std::string path_;
    int listening_ = -1;
    void* listener_ = nullptr;  // Windows
    std::function<void(const std::string&)> show_;
};

}  // namespace kr
