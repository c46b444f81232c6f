// SPDX-License-Identifier: GPL-3.0-or-later
// The real outside programs: the game and program buttons as processes, the
// editor, file manager and browser through the desktop's opener. The game's
// first seconds are watched on the event loop.
#pragma once

#include "GameWatch.h"
#include "Outside.h"

#include <QObject>

#include <chrono>
#include <map>

namespace kr {

class DesktopPrograms : public OutsidePrograms {
public:
    // A started game is watched for that long, its output kept in logPath.
    explicit DesktopPrograms(std::chrono::milliseconds watch = std::chrono::milliseconds(GameWatchMilliseconds),
                             std::string logPath = GameLogPath());
    bool WinExec(const std::string& commandLine, const platform::LaunchWrapper& wrapper) override;
    void OpenInEditor(const std::string& path) override;
    void OpenFolder(const std::string& path) override;
    void OpenUrl(const std::string& url) override;
    bool StartProgram(const std::string& commandLine, long long& handle) override;
    bool StillRunning(long long handle) override;
    ~DesktopPrograms() override;

private:
    std::map<long long, int> watches_;  // program button starts: pid -> descriptor telling its end
    std::chrono::milliseconds watch_;
    std::string logPath_;
    QObject games_;  // the watches of the games started, each a timer that looks for its end
};

}  // namespace kr
