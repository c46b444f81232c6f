// SPDX-License-Identifier: GPL-3.0-or-later
// The smallest game data with which Debian's quakespasm starts as a dedicated
// server and runs console scripts: an empty WAD2 directory and the 256-byte
// picture whose contents the engine checks before it takes command-line
// options and -game (the registered-version check).
#pragma once

#include <filesystem>

namespace kr::test {

// Writes gfx.wad and gfx/pop.lmp into the id1 folder (created when missing);
// named GFX.WAD and GFX/POP.LMP, as a CD or Steam names them, when upperCase.
void WriteMinimalQuakeData(const std::filesystem::path& id1, bool upperCase = false);

}  // namespace kr::test
