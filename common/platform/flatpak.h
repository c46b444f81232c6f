// SPDX-License-Identifier: GPL-3.0-or-later
// Quake engines installed as Flatpaks. Such an engine is stored as the game
// executable "flatpak run APP-ID", so the command line begins with the words
// that start it; the launch adds the option that lets it reach the game
// folder, which its sandbox hides otherwise. Linux only: on Windows there are
// no installations and none is found.
#pragma once

#include "platform/engines.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kr::platform {

// The app ids of the engines the launcher recognises as Flatpaks, in the
// order the list shows them (after the engines of the system).
const std::vector<std::string>& KnownFlatpakApps();

// "flatpak run APP-ID": the game executable as stored for a Flatpak engine.
std::string FlatpakCommand(const std::string& appId);

// The app id of a game executable written as FlatpakCommand writes it (one
// blank between the words, an app id without blanks or quotes); "" for any
// other text.
std::string FlatpakAppOf(const std::string& gameExe);

// The Flatpak installations, each the folder that holds "app": the user's
// ($FLATPAK_USER_DIR, else DataHome()/flatpak), then the system's
// ($FLATPAK_SYSTEM_DIR, else /var/lib/flatpak); or the ones given to
// UseFlatpakInstallations. None on Windows.
std::vector<std::string> FlatpakInstallations();

// Searches these installations instead (tests use a fake one in their
// temporary folder); nullopt: the default.
void UseFlatpakInstallations(std::optional<std::vector<std::string>> dirs);

// The known Flatpak engines of the installations: each app once, from the
// first installation whose app/<APP-ID>/current/active is a directory (links
// followed), as {FlatpakCommand(id), that installation}. None when flatpak
// itself is no executable file of programDirs (it starts them). Always none
// on Windows.
std::vector<Engine> FindFlatpakEngines(const std::vector<std::string>& installations,
                                       const std::vector<std::string>& programDirs);

// What the launch starts for a command line that begins with gameExe. For a
// Flatpak engine: "flatpak run", the option that opens gameDir to the engine
// (quoted, as the start's splitting groups words: a folder with blanks stays
// one word), the app id and the rest of the line; `whole` is the length of
// that beginning, which must reach the system uncut. Any other line as it
// is, with `whole` 0.
struct EngineStart {
    std::string line;
    std::size_t whole = 0;
    bool operator==(const EngineStart&) const = default;
};
EngineStart EngineStartOf(const std::string& commandLine, const std::string& gameExe, const std::string& gameDir);

// The folder a Flatpak engine is given for gameDir: gameDir itself, or, when
// it holds a double quote (a word of the command line cannot), the folder
// above the first part with one; "host", everything, when that is the root.
std::string FlatpakFolderFor(const std::string& gameDir);

}  // namespace kr::platform
