// SPDX-License-Identifier: GPL-3.0-or-later
// The programs the launcher starts and never waits for. The windows get an
// OutsidePrograms at construction; tests record the starts instead.
#pragma once

#include "platform/commandline.h"

#include <functional>
#include <string>

namespace kr {

// A game that ended within its first seconds with a failure.
struct GameFailure {
    std::string program;     // the program started, by its path
    std::string howItEnded;  // "exit status 1", "signal 11 (SIGSEGV, ...)"
    std::string lastLines;   // its last lines of output
    std::string logPath;     // the file that keeps its output ("" when none could be made)
};

class OutsidePrograms {
public:
    virtual ~OutsidePrograms() = default;
    // Starts the game's command line in the current directory, no shell: the
    // program is the first word, or the first words with their blanks when no
    // program has that first word's name, looked up in the current directory,
    // then on PATH and in /usr/games; inside the wrapper, whose first word is
    // then the program started (platform::StartGame). Its output goes to the
    // game's log, and a game that ends within its first seconds with a
    // failure is told to OnGameFailed. False when nothing could be started.
    virtual bool WinExec(const std::string& commandLine, const platform::LaunchWrapper& wrapper) = 0;
    std::function<void(const GameFailure&)> OnGameFailed;
    // Opens a text file in the desktop's editor (the "notepad.exe " + path command).
    virtual void OpenInEditor(const std::string& path) = 0;
    // Opens a folder in the desktop's file manager.
    virtual void OpenFolder(const std::string& path) = 0;
    // Opens a web address in the browser.
    virtual void OpenUrl(const std::string& url) = 0;
    // Starts a program button's command line in the current directory (a
    // command longer than 254 bytes is refused, not cut); the handle
    // identifies the process. False, and handle untouched, when nothing started.
    virtual bool StartProgram(const std::string& commandLine, long long& handle) = 0;
    // True while a process started by StartProgram has not yet ended.
    virtual bool StillRunning(long long handle) = 0;
};

}  // namespace kr
