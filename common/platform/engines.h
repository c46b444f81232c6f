// SPDX-License-Identifier: GPL-3.0-or-later
// Quake engines installed on the system. On Linux the game folder usually
// holds only the data (id1/pak0.pak); the engine comes from the system and
// reads the data from its current directory, which the launch makes the game
// folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kr::platform {

// An engine the launcher recognises.
struct KnownEngine {
    const char* name;        // its command name, as it is installed and the command line begins with it
    const char* userFolder;  // the folder of the home folder in which it looks for a user's own game
                             // files before the game folder's (each game's folder inside it, "id1"
                             // for the game itself); "" when it keeps none
};

// The engines the launcher recognises, in the order the list shows them.
// Adding an engine is adding its row.
const std::vector<KnownEngine>& KnownEngines();

// The user folder (KnownEngine::userFolder) of the engine that gameExe, the
// game executable as stored (a bare name or a full path), names by its file
// name. Empty for other programs, and on Windows, where these engines keep
// their files in the game folder.
std::string EngineUserFolder(const std::string& gameExe);

// Where Debian installs games; searched after PATH, even when PATH lacks it
// (not on Windows, which has no such folder).
constexpr const char* SystemGamesDirectory = "/usr/games";

// Where programs are looked up after the game directory: the entries of PATH
// in order (empty ones dropped), then SystemGamesDirectory when PATH lacks it.
// On Windows PATH's entries are separated by ';'.
std::vector<std::string> ProgramDirectories();

struct Engine {
    std::string name;  // the command name, as the command line begins with it ("flatpak run APP-ID" for a Flatpak)
    std::string dir;   // the folder it was found in (a Flatpak's installation)
    bool operator==(const Engine&) const = default;
};

// The known engines in dirs: each name once, from the first folder that holds
// it as an executable file (links followed; on Windows the name's ".exe" file). Folders that are missing or
// cannot be read are passed over.
std::vector<Engine> FindEngines(const std::vector<std::string>& dirs);

// The known engines of EngineDirectories(), then the Flatpak engines of
// FlatpakInstallations() (platform/flatpak.h) when flatpak is one of their programs.
std::vector<Engine> InstalledEngines();

// Where an engine of InstalledEngines() lies: its program file, or a
// Flatpak's folder in its installation.
std::string EngineFile(const Engine& engine);

// True when name is one of InstalledEngines().
bool IsInstalledEngine(const std::string& name);

// The folders InstalledEngines() searches: ProgramDirectories(), or the ones
// given to UseEngineDirectories.
std::vector<std::string> EngineDirectories();

// Searches these folders for engines instead (tests use it so that the
// engines of the machine do not change their outcome); nullopt: the default.
void UseEngineDirectories(std::optional<std::vector<std::string>> dirs);

// The home folder in which engines keep a user's own game files: the one the
// password database names for us, as quakespasm and vkquake take it (HOME does
// not move it), else HOME. Empty on Windows, where they keep them elsewhere.
std::string EngineHomeFolder();

// Uses this folder instead (tests use their temporary home); nullopt: the default.
void UseEngineHomeFolder(std::optional<std::string> dir);

}  // namespace kr::platform
