// SPDX-License-Identifier: GPL-3.0-or-later
// The maps a game offers, as the engine finds them: in each game folder
// (id1, then the patch) the loose "maps/*.bsp" files, the maps inside the
// "*.pk3" archives and those inside the numbered pak files "pak0.pak",
// "pak1.pak", ... (up to the first missing number). A later source hides a
// map of the same name in an earlier one, as the engine searches them: within
// a folder a pak file over the pk3 archives over the loose files, a higher
// pak number over a lower, and the patch over id1. Names are compared without
// regard to letter case. Directory listings go through the platform's file
// rules; of each archive only its directory and each map's entity lump are read.
// A damaged map, one whose header or entity lump does not read, is no map.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kr {

struct GameMap {
    std::string name;    // as the engine's "map" command takes it: "e1m1"
    std::string title;   // the map's message as plain text; may be empty
    std::string where;   // the file it comes from ("pak0.pak", "maps/e1m1.bsp")
    std::string folder;  // the game folder it lies in, by its name ("id1", "ad")
    bool operator==(const GameMap&) const = default;
};

struct GameMapList {
    std::vector<GameMap> maps;         // sorted by name, without regard to case
    std::vector<std::string> folders;  // the game folders looked in, in order
};

// The map name that an archive entry or a file of "maps/" stands for:
// "maps/e1m1.bsp" gives "e1m1" (any letter case of "maps" and ".bsp").
// nullopt for other files, for maps in sub-folders of "maps/", and for the
// item models of the game's own data ("maps/b_*.bsp": ammunition boxes and
// the like, not playable maps).
std::optional<std::string> MapNameOfEntry(const std::string& entryName);

// The maps of the game folder id1 of gameDir and, when patchDir is given, of
// the patch folder. id1 is found in any letter case; a folder that is missing
// adds no maps but is named in `folders`.
// A file of "maps/" or an archive's entry that is not a map (its header or
// entity lump does not read) is left out.
GameMapList ListGameMaps(const std::string& gameDir, const std::optional<std::string>& patchDir);

// The maps of one game folder alone (an installed pack's), the same way.
std::vector<GameMap> ListFolderMaps(const std::string& folder);

// Where a map comes from, as the map chooser shows it: "id1: pak0.pak",
// "ad: maps/start.bsp".
std::string MapSource(const GameMap& map);

}  // namespace kr
