// SPDX-License-Identifier: GPL-3.0-or-later
// The saved games a launch can continue: the "*.sav" files of the folder the
// engine's "load" command reads, each with the level it was saved in. A save
// file is text, one value a line: the version (5), a comment (the level's
// title, blanks written as '_', cut at 22 characters, then the kills, 39
// characters in all), the 16 spawn parameters, the skill, the map's name, the
// level's time, then the level's state. Only the head of a file is read.
#pragma once

#include "ByteSource.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kr {

// How much of a save file is read: the lines up to the map's name fit in far
// less.
inline constexpr std::size_t SaveHeadBytes = 2048;

struct SaveHead {
    std::string title;  // the level's title from the comment, blanks restored; may be empty
    std::string map;    // the map's name: "e1m1"
    int skill = -1;     // 0 to 3
    std::string error;  // why the file was refused; empty when it was read
};

// The head of a save file. A file of another version, a line that is too long
// or missing, or a skill or map name that is no such thing is refused with a
// reason.
SaveHead ReadSaveHead(const ByteSource& file);

struct SavedGame {
    std::string name;  // as "load" takes it: the file's name without ".sav"
    std::string path;  // the file
    SaveHead head;
};

// The name "load" takes for a save file's name: without its ".sav" when the
// extension is in lowercase (the engine adds ".sav" to a name without one),
// the whole name otherwise ("S0.SAV"). nullopt for a name that no engine's
// command line can carry (WordFault: a blank, a quote, a '+', a ';', ...) and
// for other files.
std::optional<std::string> LoadNameOf(const std::string& fileName);

// The saved games of the folder the engine saves into and loads from: the
// patch directory when one is given, id1 (any letter case) of gameDir
// otherwise. Sorted by name without regard to case; a missing folder has none.
// Files that are refused are listed too, with their error.
std::vector<SavedGame> ListSavedGames(const std::string& gameDir, const std::optional<std::string>& patchDir);

// One line of the list: the name, the level's title and map, the skill and
// when it was saved ("s0  The Slipgate Complex (e1m1), Normal, 2024-05-01
// 12:30"); a refused file shows its name and the reason.
std::string SavedGameLine(const SavedGame& game, const std::string& when);

}  // namespace kr
