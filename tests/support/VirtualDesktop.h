// SPDX-License-Identifier: GPL-3.0-or-later
// A desktop of its own for the end-to-end tests that drive Kestrune from
// outside as a person would: an Xvfb display, the helper programs started on
// it (a window manager, a tray host), xdotool to look and click. Everything
// started is ended with the test (and with the test process, should it die).
#pragma once

#include "TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include <sys/types.h>

namespace kr::test {

using Environment = std::vector<std::pair<std::string, std::string>>;

// The full path of an installed program, empty when it is missing.
std::string Which(const std::string& program);

// Starts a program in the background, in a process group of its own, its
// output thrown away, ended with the test process. An empty value in env removes that variable. extraFd, when
// given, is handed to the child as descriptor 3.
pid_t Spawn(std::vector<std::string> words, const Environment& env = {}, int extraFd = -1);

// The output of a shell command line (xdotool's answers), blanks at the end removed.
std::string Output(const std::string& command);

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10));

bool Exited(pid_t pid, int& status);

// The words of xdotool's answers (window ids), split at blanks and line ends.
std::vector<std::string> Split(const std::string& lines);

// The visible windows whose name (or, with by "--classname", class name)
// matches the pattern.
std::string Visible(const std::string& pattern, const char* by = "--name");

// The window's state as the window manager keeps it (WM_STATE): "Normal",
// "Iconic" (minimised), or empty when it has none (withdrawn, hidden).
std::string WindowState(const std::string& window);

// Kestrune's main window, by its title, for Visible.
extern const char* const MainTitle;

// In an open menu: the entry that many steps down (separators are skipped), chosen with Return.
void ChooseOpenMenuEntry(int downs);

class VirtualDesktop : public ::testing::Test {
protected:
    TempHome home;
    std::vector<pid_t> started;  // ended with their process groups, the last first

    // Skips the test, naming the first of the programs that is missing.
    void RequirePrograms(const std::vector<std::string>& programs, const std::string& packages);
    // Starts Xvfb (1024 x 768) on a display of its own and points DISPLAY at
    // it: the first free number from KR_TEST_DISPLAY's (default 90) on.
    void StartDisplay();
    // Starts a helper program (a shell command line, its output in
    // name.log in the home) and waits until ready says so, trying a second
    // time when it is not: now and then (about one start in twenty here)
    // openbox or trayer came up without ever getting ready.
    ::testing::AssertionResult StartHelper(const std::string& name, const std::string& command,
                                           const std::function<bool()>& ready, const Environment& env = {});
    // Ends a helper that StartHelper started, as a crash would (SIGKILL to its process group).
    void StopHelper(pid_t pid);
    void TearDown() override;

    // Kestrune started (env as Spawn's) on a finished set-up of two
    // configurations, "Alpha" (map e1m1, selected) and "Bravo" (e1m2), whose
    // game is the recorder noting each start in `record`; its output in `log`.
    struct TwoConfigurations {
        std::filesystem::path game, record, log;
        pid_t kestrune = -1;
    };
    TwoConfigurations StartWithTwoConfigurations(const std::string& kestrune, const std::string& recorder,
                                                 Environment env);
};

}  // namespace kr::test
