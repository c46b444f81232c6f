// SPDX-License-Identifier: GPL-3.0-or-later
// The real outside programs: the game and program buttons as processes, the
// editor, file manager and browser through the desktop's opener.
#pragma once

#include "Outside.h"

#include <map>

namespace kr {

class DesktopPrograms : public OutsidePrograms {
public:
    void WinExec(const std::string& commandLine, const platform::LaunchWrapper& wrapper) override;
    void OpenInEditor(const std::string& path) override;
    void OpenFolder(const std::string& path) override;
    void OpenUrl(const std::string& url) override;
    bool StartProgram(const std::string& commandLine, long long& handle) override;
    bool StillRunning(long long handle) override;
    ~DesktopPrograms() override;

private:
    std::map<long long, int> watches_;  // program button starts: pid -> descriptor telling its end
};

}  // namespace kr
