// SPDX-License-Identifier: GPL-3.0-or-later
// The mods of a game folder, for the patch directory's chooser: the folders
// directly below the game folder (id1 left out) that hold game data of their
// own, each with the title a person knows it by.
//
// A folder holds game data when it has a "progs.dat", a pak file ("pak*.pak")
// or a "maps" folder. The mission packs and the add-ons of the 2021 release
// are known by their folder's name and listed whenever their folder is there.
// Names match in any letter case, as the file rules of common/platform/ match
// them. A title comes from the folder's own files, which anyone may have
// written: only the first few KiB of one file are read, one line is taken,
// control characters are dropped and it is cut to MaxModTitleLength
// characters. Bytes that are not UTF-8 stay as they are; the window shows
// them as replacement characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kr {

inline constexpr std::size_t MaxModTitleLength = 80;   // characters
inline constexpr std::size_t ModTitleReadSize = 4096;  // bytes of a file read for its title

enum class ModKind {
    MissionPack,  // hipnotic, rogue
    AddOn,        // the 2021 release's mg1, dopa, ctf
    Mod,          // any other folder with game data
};

struct GameMod {
    std::string folder;  // the folder's name as on disk
    std::string title;   // never empty: the folder's name when nothing better is known
    ModKind kind;
    bool operator==(const GameMod&) const = default;
};

// The mods of gameDir: the mission packs and add-ons in their release order,
// then the other mods sorted by folder name without regard to case. Hidden
// folders (".name") are left out. An unreadable game folder lists none.
//
// A mod's title: the first non-empty line of its "modinfo.txt", or its
// "title" (else "name") key where that file is key-value ("key = value" or
// "key: value" lines); else the first non-empty line of "readme.txt" or of
// "<folder>.txt"; else the folder's name.
std::vector<GameMod> ListGameMods(const std::string& gameDir);

// A line of outside text as a title: tabs as blanks, other control characters
// (C0, DEL, C1) dropped, blanks at the ends trimmed, cut to MaxModTitleLength
// characters (a UTF-8 sequence is one, and so is any other byte).
std::string CleanTitle(std::string_view line);

// The first non-empty line of text, cleaned; a UTF-8 byte order mark at its
// start is skipped. Empty when there is none.
std::string FirstLineTitle(std::string_view text);

// The title in a modinfo.txt's text: the "title" key's value, else the "name"
// key's (keys in any case, values cleaned, surrounding quotes removed), where
// the text has either; else, when its first non-empty line is itself a key
// ("version = 1.2"), none; else its first non-empty line.
std::string ModInfoTitle(std::string_view text);

// The text the chooser shows for a mod: "Scourge of Armagon (hipnotic)", or
// the folder's name alone when that is its title.
std::string ModListText(const GameMod& mod);

}  // namespace kr
