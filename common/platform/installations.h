// SPDX-License-Identifier: GPL-3.0-or-later
// Where players have Quake on this system: every Steam library (the original
// game and, beside it, the 2021 re-release's "rerelease" folder, two game
// folders), GOG and Heroic folders, the data of game-data-packager, the
// engines' own folders when they hold the game, and the folders the player
// chose before. Only a folder whose id1 holds pak0.pak (any letter case) is an
// installation.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kr::platform {

struct Installation {
    std::string source;  // where it was found: "Steam", "GOG", "Heroic", "game-data-packager", ...
    std::string title;   // "Quake", or "Quake, 2021 re-release"
    std::string dir;     // the game folder
    bool operator==(const Installation&) const = default;
};

// The text a list shows for it: "Steam: Quake  (/path)".
std::string InstallationText(const Installation& installation);

// True when dir's id1 folder holds pak0.pak (each name in any letter case).
bool HoldsQuakeInstallation(const std::string& dir);

// The Steam libraries that the Steam folder steamRoot lists in its
// steamapps/libraryfolders.vdf, steamRoot itself first; each once.
std::vector<std::string> SteamLibraries(const std::string& steamRoot);

// The folder of Quake (app 2310) in a Steam library, named by the installdir
// of steamapps/appmanifest_2310.acf; "" when the library has none.
std::string SteamQuakeFolder(const std::string& library);

// The install_path texts of a Heroic installed.json, in their order.
std::vector<std::string> HeroicInstallPaths(const std::string& json);

// Where the search looks. home: the user's home folder (Steam, GOG, Heroic);
// engineHome: the home of the engines' own folders; systemFolders: folders
// of the system's packages; added: the folders the player chose before.
struct InstallationPlaces {
    std::string home;
    std::string engineHome;
    std::vector<std::string> systemFolders;
    std::vector<std::string> added;
};

// The installations in those places, in that order (Steam, GOG and Heroic,
// the system's, the engines' folders, the added ones); a folder found twice
// (a link such as ~/.steam/steam) once, at its first place.
std::vector<Installation> FindInstallations(const InstallationPlaces& places);

// The places of this system: HOME, EngineHomeFolder(), SystemQuakeFolders()
// and the added folders given.
InstallationPlaces SystemInstallationPlaces(const std::vector<std::string>& added);

// The folders of the system's packages: /usr/share/games/quake, or the ones
// given to UseSystemQuakeFolders (tests give none or their own).
std::vector<std::string> SystemQuakeFolders();
void UseSystemQuakeFolders(std::optional<std::vector<std::string>> dirs);

}  // namespace kr::platform
