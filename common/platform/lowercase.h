// SPDX-License-Identifier: GPL-3.0-or-later
// The game folder as the engines look names up on Linux: in lower case
// ("id1/pak0.pak", "gfx.wad", "maps/e1m1.bsp"), while Steam, GOG and CDs ship
// "ID1/PAK0.PAK". The player's files are never renamed, moved or added to:
// Kestrune keeps, in its own data folder, a view of the game folder, a tree
// of real folders named in lower case whose files are links to the player's
// files, and starts the engine in it. The top level's folders are there under
// their own names too (links to their lower-case twins), so "-game MyMod"
// finds the folder as it is written. What the engine writes lands in its
// own user folder (quakespasm's ~/.quakespasm, ...) or, for an engine that
// writes into its base folder, in the view, where it stays: a file of the
// view that is no link is never removed or replaced. Not on Windows, where
// the system finds names in any letter case.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kr::platform {

// One entry of a view, its path below the view's folder ("id1/pak0.pak").
struct ViewEntry {
    enum class Kind { Folder, Link };
    std::string path;
    Kind kind = Kind::Folder;
    std::string target;  // a link's target: the player's file or folder, or a twin's lower-case name
    bool operator==(const ViewEntry&) const = default;
};

// How far a view goes: a folder deeper than maxDepth, or met after maxEntries
// entries, is one link to the player's folder instead of a folder of links.
struct ViewLimits {
    std::size_t maxDepth = 8;
    std::size_t maxEntries = 50000;
};

// True when the engine would miss a name of the game folder: some folder of
// it, or a name inside one of its folders, holds an upper-case letter (A-Z).
// Files at the top level (the game's own programs, documents) do not count.
// Always false on Windows.
bool NeedsLowerCaseView(const std::string& gameDir, const ViewLimits& limits = {});

// The first such name found, its path below gameDir ("ID1"); "" when none.
std::string FirstUpperCaseName(const std::string& gameDir, const ViewLimits& limits = {});

// What the player is told when a view is first made for gameDir.
std::string LowerCaseViewMessage(const std::string& gameDir, const std::string& viewFolder);

// The entries of gameDir's view, folders before what they hold. Of two names
// that are one in lower case ("pak0.pak" and "PAK0.PAK"), the one already in
// lower case is taken.
std::vector<ViewEntry> LowerCaseViewPlan(const std::string& gameDir, const ViewLimits& limits = {});

// Where the views are kept: DataHome()/kestrune/lower-case.
std::string LowerCaseViewsFolder();

// gameDir's view: a folder of LowerCaseViewsFolder() named after gameDir's
// last name and a hash of its path.
std::string LowerCaseViewFolder(const std::string& gameDir);

struct ViewUpdate {
    std::string folder;
    bool made = false;      // the view held no link before: new to the player
    std::size_t links = 0;  // links of the view
};

// Makes gameDir's view, or brings it up to date with the game folder: links
// to files that are gone are removed, new ones added, folders left empty
// removed; a file or folder of the view that is no link is left as it is.
// Throws kr::Error naming the folder when it cannot be made.
ViewUpdate UpdateLowerCaseView(const std::string& gameDir, const ViewLimits& limits = {});

// The folder the engine is started in for gameDir: the view, brought up to
// date, when the game folder needs one (NeedsLowerCaseView), else gameDir.
// When the view is made now, tell (if given) gets LowerCaseViewMessage, for
// the player.
std::string EngineBaseFolder(const std::string& gameDir,
                             const std::function<void(const std::string& message)>& tell = {});

}  // namespace kr::platform
