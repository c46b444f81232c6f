// SPDX-License-Identifier: GPL-3.0-or-later
// Starting outside programs without a shell and without ever waiting for them.
#pragma once

#include "platform/commandline.h"

#include <cstddef>
#include <optional>
#include <string>

namespace kr::platform {

// Makes dir the process's current directory; false when it cannot.
bool ChangeDirectory(const std::string& dir);

// Starts a command line detached (own session, never waited for, leaves no
// zombie). The program is the first reading of CommandLineReadings that names
// one, looked up in the current directory first, then on PATH, then in
// /usr/games. False when nothing could be started.
bool StartDetached(const std::string& commandLine);

// The same inside a wrapper: the prefix's first word is the program (found as
// the command line's program is), its other words, then the program of the
// command line by its path and the line's arguments; the wrapper's variables
// are added to (or replace those of) our environment. False when nothing
// could be started, the prefix's program among the causes.
bool StartDetached(const std::string& commandLine, const LaunchWrapper& wrapper);

// How a game started by StartGame ended: killed by a signal (code is its
// number), or it exited with the status code; and the last bytes (about 4 KB)
// it wrote to its standard error, where programs say what went wrong (their
// standard output reaches the log later, once its buffer is written out).
struct GameEnd {
    bool signalled = false;
    int code = 0;
    std::string errors;
};

// The game's log keeps the first MaxGameLog bytes of its output and, of more,
// the last GameLogTail bytes after a line that says how much was left out.
inline constexpr std::size_t MaxGameLog = 1u << 20;
inline constexpr std::size_t GameLogTail = 16u << 10;

// A game started by StartGame: the program of its command line (its path),
// the descriptor of its watch, for WaitForGameEnd and CloseWatch (-1 when
// nothing started), and the log that keeps its output ("" when none could be
// made).
struct StartedGame {
    std::string program;
    int fd = -1;
    std::string log;
};

// Starts a game's command line as StartDetached does (inside the wrapper), its
// standard output and error going to a watcher of ours that writes them into
// the file logPath (made anew, the command line its first line; never
// written through a link): "", or a file that cannot be made, throws the
// output away. The watcher is detached as the game is and outlives us: it
// reads the game's output for as long as the game writes, so a pipe never
// fills and the game never stalls, and it holds nothing else of ours.
StartedGame StartGame(const std::string& commandLine, const LaunchWrapper& wrapper, const std::string& logPath);

// Waits at most milliseconds (0: not at all) for the game behind a
// descriptor of StartGame to end: how it ended, or nullopt while it runs on
// (and when that cannot be known).
std::optional<GameEnd> WaitForGameEnd(int fd, int milliseconds);

// "exit status 1", "signal 11 (SIGSEGV, Segmentation fault)".
std::string DescribeGameEnd(const GameEnd& end);

// True when a start of a command line whose program is this name would find
// it: in the current directory, then on PATH and in /usr/games.
bool FindsProgramToStart(const std::string& name);

// What the program of a command line is given as its first word inside a
// wrapper: the whole path of the file a start from the current directory
// finds (WholeProgramPath); "" when there is none.
std::string WrappedProgramWord(const std::string& commandLine);

// A program started by StartWatched: its process id and a descriptor that
// becomes readable when it ends (a pidfd).
struct Watched {
    long long pid = -1;
    int fd = -1;
};

// Starts a command line detached, as StartDetached does (own session, never
// our zombie), the program read as StartDetached reads it, or taken as given
// when it holds a '/'. The result's pid is -1 when nothing could be started; its fd is -1
// when the system cannot watch the program (it runs all the same).
Watched StartWatched(const std::string& commandLine);

// True while the program behind a descriptor of StartWatched has not ended.
bool WatchedRunning(int fd);

// Releases a descriptor of StartWatched.
void CloseWatch(int fd);

// The program file that starting the command line would run, found as a
// start finds it (current directory, then PATH); "" when there is none.
std::string ProgramOfCommandLine(const std::string& commandLine);

// The program file of a name as the desktop finds it: a name with a '/' as
// given, any other on PATH (and in /usr/games); "" when there is none.
std::string ProgramOnPath(const std::string& name);

// Opens a file, folder or web address with the desktop's opener (xdg-open);
// throws kr::Error when no opener is installed.
void OpenWithDesktop(const std::string& target);

}  // namespace kr::platform
