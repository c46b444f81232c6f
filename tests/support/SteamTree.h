// SPDX-License-Identifier: GPL-3.0-or-later
// A Steam installation as players have it, under a home folder: Steam's own
// folder (~/.local/share/Steam, with ~/.steam/steam a link to it) listing a
// second library in its libraryfolders.vdf, and Quake (app 2310) in that
// second library: the original in upper case (ID1/PAK0.PAK, ID1/GFX.WAD,
// ID1/GFX/POP.LMP, enough for quakespasm to start) and the 2021 re-release
// beside it in rerelease/ (lower case, as it ships).
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace kr::test {

struct SteamTree {
    std::filesystem::path steam;      // ~/.local/share/Steam
    std::filesystem::path library;    // the second library
    std::filesystem::path original;   // .../steamapps/common/Quake
    std::filesystem::path rerelease;  // .../steamapps/common/Quake/rerelease
};

SteamTree MakeSteamTree(const std::filesystem::path& home);

// Every entry below dir (links not followed) with its bytes (a folder's: "<folder>",
// a link's: "-> target"): what a test compares to show that nothing was
// renamed, moved, added or changed.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& dir);

}  // namespace kr::test
