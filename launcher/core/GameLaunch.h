// SPDX-License-Identifier: GPL-3.0-or-later
// The launch of the game, one path for every caller: "Launch Quake!!!", the
// tray menu's launch and kestrune --launch. The checks of the game directory
// and of the game executable, the change of directory, the system's length
// limit and the start; the problem comes back as a value and each caller
// reports it its own way.
#pragma once

#include "StoredCommand.h"
#include "platform/commandline.h"

#include <functional>
#include <string>

namespace kr {

// The later starts' test of a game directory: it holds executables, or it
// holds the game data and an engine runs it: one of the system, or exeName
// when that is a program given by its full path. The empty text (a
// cancelled folder browser) never passes.
bool PassesGameDirCheck(const std::string& dir, const std::string& exeName = "");

// The test of the game executable: a file of the game directory, an engine
// installed on the system (a bare command name), or a program given by its
// full path.
bool PassesGameExeCheck(const std::string& dir, const std::string& exeName);

enum class LaunchProblem {
    None,
    NoCommandLine,       // nothing composed (start-up never finished)
    NoGameDir,           // the game directory is not a directory on disk
    GameDirTooLong,      // longer than the system takes: cut, it would name another one
    NoGameExe,           // the executable fails PassesGameExeCheck
    NoCurrentDirectory,  // the game directory cannot be made the current directory
    BadEnvironment,      // an environment word is no NAME=value
    NoPrefixProgram,     // the wrapper's program is not installed
    UnpassableProgram,   // the engine's whole path, given to it inside the wrapper, would run a console command
    NotStarted,          // the system started nothing
};

// What the launch asks of the system: the window starts through its outside
// programs, the command line directly; tests record both.
struct GameStarter {
    std::function<bool(const std::string& dir)> ChangeDirectory;
    std::function<bool(const std::string& commandLine, const platform::LaunchWrapper& wrapper)> Start;
    // Whether a program of that name would be found to start (the wrapper's).
    std::function<bool(const std::string& name)> FindsProgram;
    // The folder the engine is started in for the game directory: its view
    // of lower-case names (platform::EngineBaseFolder) or the directory
    // itself; unset: the directory itself.
    std::function<std::string(const std::string& gameDir)> BaseFolder;
    // Writes the console script the game runs (kr::WriteLaunchScript), once
    // the checks have passed; a kr::Error it throws ends the launch before
    // anything starts.
    std::function<void()> WriteScript;
    // What the command line's program is given as its first word inside a
    // wrapper (platform::WrappedProgramWord); asked only when there is one.
    std::function<std::string(const std::string& commandLine)> WrappedProgram;
};

// Checks, writes the console script, makes gameDir (or the base folder
// system gives for it, for any engine but a Flatpak's, whose sandbox sees
// only the game directory) the current directory and starts commandLine (cut
// to the system's 254 bytes, never in the middle of a character) inside the
// wrapper, whose words and variables that limit does not count. Each step
// runs only when the ones before passed. A Flatpak engine's line gets the
// option that opens gameDir to it (platform::EngineStartOf) before the cut;
// when that beginning alone is longer than 254 bytes, the game directory is
// too long. Inside a wrapper, the engine's whole path, its first word there,
// must pass the rule of console words (UnpassableWrappedProgram; a Flatpak's
// engine is given its path in the sandbox, not ours): else nothing starts and
// unpassable (if given) says why.
LaunchProblem LaunchGame(const std::string& gameDir, const std::string& gameExeName, const std::string& commandLine,
                         const platform::LaunchWrapper& wrapper, const GameStarter& system,
                         UnpassableInput* unpassable = nullptr);

}  // namespace kr
