// Starting outside programs without a shell and without ever waiting for them.
#pragma once

#include <string>
#include <vector>

namespace kr::platform {

// Splits a command line at blanks; double quotes group blanks into one word
// and are removed.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Makes dir the process's current directory; false when it cannot.
bool ChangeDirectory(const std::string& dir);

// Starts a command line detached (own session, never waited for, leaves no
// zombie): the first word is the program, looked up in the current directory
// first, then on PATH. False when nothing could be started.
bool StartDetached(const std::string& commandLine);

// Starts a command line as a child whose end can be asked for later (program
// looked up on PATH, or as given when it holds a '/'). Returns the pid, or -1.
long long StartChild(const std::string& commandLine);

// True while a child started by StartChild has not ended (reaps it when it has).
bool StillRunning(long long pid);

// Opens a file, folder or web address with the desktop's opener (xdg-open).
void OpenWithDesktop(const std::string& target);

}  // namespace kr::platform
