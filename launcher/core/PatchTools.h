// SPDX-License-Identifier: GPL-3.0-or-later
// The patch directory tools without widgets: where a patch directory lies
// relative to the game directory, and the maps chosen from a list.
//
// Paths are compared as text, component by component and exactly (two
// spellings are two directories); "." and ".." are resolved lexically and
// symbolic links are not followed, so a link inside the game directory that
// points elsewhere still counts as inside.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kr {

// An absolute path with "." and ".." resolved lexically, repeated '/' folded
// and no trailing '/' (but "/" itself). ".." above the root stays at the root.
std::string NormalPath(const std::string& absolutePath);

// True when dir is gameDir itself or lies below it (both absolute).
bool InsideGameDir(const std::string& dir, const std::string& gameDir);

// The sub-path of dir below gameDir: the components after gameDir joined by
// '/', "" for gameDir itself and for a directory that is not inside it.
std::string PatchSubPath(const std::string& dir, const std::string& gameDir);

// The directory that a sub-path typed by hand names: gameDir joined with its
// components ('\' or '/' separate them), normalised. nullopt when the text is
// absolute or leads out of gameDir with "..". Whether it exists is not looked at.
std::optional<std::string> PatchDirectory(const std::string& gameDir, const std::string& subPath);

// What the window says of a patch directory that no command line can give to
// the game as it is (kr::WordFault gives the fault).
std::string UnpassablePatchText(const std::string& subPath, const std::string& fault);

// A path handed to the desktop passes through the system's 255-byte buffer;
// a longer one would name another file when cut, so it is refused with
// kr::Error. Returns the path.
const std::string& CheckedSystemPath(const std::string& path);

// The maps to start from the names of the selected maps (without extension),
// in list order, joined by single blanks; "" when none is selected.
std::string JoinMapNames(const std::vector<std::string>& selectedMaps);

}  // namespace kr
