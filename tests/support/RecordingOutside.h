// SPDX-License-Identifier: GPL-3.0-or-later
// An OutsidePrograms that records each start instead of starting anything.
#pragma once

#include "Outside.h"

#include <set>
#include <string>
#include <vector>

namespace kr::test {

class RecordingOutside : public OutsidePrograms {
public:
    struct Start {
        std::string what;                 // "exec", "editor", "folder", "url", "program"
        std::string text;                 // the command line, path or address
        std::string cwd;                  // the current directory at the start
        platform::LaunchWrapper wrapper;  // a game's start: its wrapper
    };
    std::vector<Start> starts;
    std::set<long long> running;  // handles that still run
    bool programStarts = true;    // StartProgram succeeds
    bool gameStarts = true;       // WinExec succeeds

    bool WinExec(const std::string& commandLine, const platform::LaunchWrapper& wrapper) override;
    void OpenInEditor(const std::string& path) override;
    void OpenFolder(const std::string& path) override;
    void OpenUrl(const std::string& url) override;
    bool StartProgram(const std::string& commandLine, long long& handle) override;
    bool StillRunning(long long handle) override;
};

}  // namespace kr::test
