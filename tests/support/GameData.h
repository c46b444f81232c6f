// SPDX-License-Identifier: GPL-3.0-or-later
// Game data made by the tests: maps with a chosen entity lump, pak files and
// zip archives holding them. Small, but laid out as the game's tools write
// them (the entity lump after the geometry, near the map's end).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kr::test {

enum class BspVersion { Bsp29, Bsp2, Bsp2Reversed };  // 29, "BSP2", "2PSB"

// A map: the header, `geometry` bytes of filler, then the entity lump.
std::string MapBytes(const std::string& entities, BspVersion version = BspVersion::Bsp29, std::size_t geometry = 256);

// An entity lump whose worldspawn carries this message (none when empty),
// followed by a player start.
std::string Entities(const std::string& message);

// A map whose title is `message`.
inline std::string Map(const std::string& message, BspVersion version = BspVersion::Bsp29) {
    return MapBytes(Entities(message), version);
}

struct ArchiveFile {
    std::string name;  // "maps/e1m1.bsp"
    std::string bytes;
    unsigned unixMode = 0;  // of a zip's entry (0120777 a link); 0: none stated
};

// A demo: the CD track, then a first message holding the server information
// of this protocol (15, 666, 999), the level's title and the map's model,
// after a print when withPrint, then a second message.
std::string DemoBytes(int protocol, const std::string& title, const std::string& map, bool withPrint = true);

// A PACK file holding these files, its directory at the end.
std::string PakBytes(const std::vector<ArchiveFile>& files);

#if KR_HAVE_LIBZIP
// A zip archive holding these files, deflated.
std::string Pk3Bytes(const std::vector<ArchiveFile>& files);
#endif

}  // namespace kr::test
