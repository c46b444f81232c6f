// SPDX-License-Identifier: GPL-3.0-or-later
// Kestrune as a command: started with options it opens no window, does what
// they ask on the settings tree and ends. Without options it is the launcher.
//
//   kestrune --list                   the configurations, the selected one marked
//   kestrune --print-command NAME     the command line a launch would run
//   kestrune --launch NAME            writes the console script and starts the game as "Launch Quake!!!" does
//   kestrune --create-shortcut NAME   a desktop entry that runs --launch NAME
//   kestrune --servers [ADDRESS ...] [--master ADDRESS]
//                                     one line a server: address, name, map, players, ping
//
// None of them writes to the settings tree.
#pragma once

#include "ServerScan.h"
#include "Configuration.h"
#include "platform/commandline.h"

#include <string>

namespace kr {

// Parses the arguments and runs the action; the exit status. Wrong use of the
// options gives 2, an action that cannot be done 1, each with one line on
// standard error.
int RunCommandLine(int argc, char** argv);

// The configuration's name as the settings tree keeps it, found with letter
// case ignored, as the tree compares key names. Throws kr::Error when there is none.
std::string FindConfiguration(const std::string& name);

// A stored configuration's launch, from one read of it: its game executable,
// the command line as the main window composes it once the configuration is
// loaded, its launch options (the words before the engine, the variables) and
// its values, which the console script is written from. Throws kr::Error
// naming the stored value that does not convert.
struct StoredLaunch {
    std::string gameExeName;
    std::string commandLine;
    platform::LaunchWrapper wrapper;
    Configuration values;
};
StoredLaunch ReadStoredLaunch(const std::string& configName);

// The line --servers prints for a server: address, name, map,
// players/maximum and ping separated by tabs; or the address, a tab and "no
// answer" (or "unknown host").
std::string ServerLine(const servers::ServerRow& row);

// The user's desktop entries: "applications" in the data folder
// (platform::DataHome(): $XDG_DATA_HOME, or ~/.local/share).
std::string UserApplicationsFolder();

// Writes the desktop entry that runs program --launch configName into the
// user's applications folder, over an earlier one for the same configuration.
// Returns the file's path; throws kr::Error when it cannot be written.
std::string CreateShortcut(const std::string& program, const std::string& configName);

}  // namespace kr
