// Starting outside programs without a shell and without ever waiting for them.
#pragma once

#include <string>
#include <vector>

namespace kr::platform {

// Splits a command line at blanks; double quotes group blanks into one word
// and are removed.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The ways a command line names its program, in the order a start tries them
// (as Windows does): the first word; then, when no such program exists, the
// first two words with the blanks between them ("My Quake"), and so on. The
// rest of the line is the arguments, split as SplitCommandLine splits.
struct CommandLineReading {
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const CommandLineReading&) const = default;
};
std::vector<CommandLineReading> CommandLineReadings(const std::string& commandLine);

// Makes dir the process's current directory; false when it cannot.
bool ChangeDirectory(const std::string& dir);

// Starts a command line detached (own session, never waited for, leaves no
// zombie). The program is the first reading of CommandLineReadings that names
// one, looked up in the current directory first, then on PATH, then in
// /usr/games. False when nothing could be started.
bool StartDetached(const std::string& commandLine);

// Starts a command line as a child whose end can be asked for later (program
// read as StartDetached reads it, looked up on PATH and in /usr/games, or as
// given when it holds a '/'). Returns the pid, or -1.
long long StartChild(const std::string& commandLine);

// True while a child started by StartChild has not ended (reaps it when it has).
bool StillRunning(long long pid);

// Opens a file, folder or web address with the desktop's opener (xdg-open).
void OpenWithDesktop(const std::string& target);

}  // namespace kr::platform
