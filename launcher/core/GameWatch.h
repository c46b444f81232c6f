// SPDX-License-Identifier: GPL-3.0-or-later
// What is said of a game that ended at once: the launcher never waits for the
// game, but it watches the game's first seconds, and a game that ends within
// them with a failure (a status other than 0, a signal) is said, with its last
// lines of output and the log that keeps it all.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kr {

// How long a started game is watched, and how many of its last lines are said.
inline constexpr int GameWatchMilliseconds = 5000;
inline constexpr std::size_t GameFailureLines = 10;

// The log of the last game's output: "kestrune/game.log" in the user's state
// folder ("" where there is none, on Windows).
std::string GameLogPath();

// The last lines of a game's output, at most count, blank lines at its ends
// left out; each line cut to a readable width (never inside a UTF-8
// character) and control characters other than tabs left out (a terminal's
// colours among them).
std::string LastLines(std::string_view output, std::size_t count);

// The last lines of the log: those after its first line (the command line),
// read from its last bytes; "" when it cannot be read.
std::string LastLinesOfLog(const std::string& path, std::size_t count);

// The lines a failure shows: the last lines of the game's standard error
// (errors) when it wrote any, else the last lines of its log.
std::string FailureLines(const std::string& errors, const std::string& logPath);

// The message: the program, how it ended, its last lines and the log (when
// there is one).
std::string GameFailureMessage(const std::string& program, const std::string& howItEnded, const std::string& lastLines,
                               const std::string& logPath);

}  // namespace kr
