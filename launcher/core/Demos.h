// SPDX-License-Identifier: GPL-3.0-or-later
// The game's recorded demos ("*.dem"): the map each was recorded on and its
// title, read from the demo's first message, and the demos a game offers as
// the engine finds them for "playdemo".
//
// A demo begins with the forced CD track as text ("-1\n"), then messages:
// a little-endian 32-bit length, the view angles (three floats) and the
// message's bytes. The first message holds the server information
// (svc_serverinfo): the protocol (15 for NetQuake, 666 for FitzQuake, 999 for
// RMQ, which adds its protocol flags), the number of players, the game type,
// the level's title and the models, the first of which is the map.
#pragma once

#include "ByteSource.h"

#include <optional>
#include <string>
#include <vector>

namespace kr {

// Protocols whose server information Kestrune reads.
inline constexpr int NetQuakeProtocol = 15, FitzQuakeProtocol = 666, RmqProtocol = 999;

// A message longer than this is no message of a demo (the engines' largest is 64000 bytes).
inline constexpr std::uint32_t MaxDemoMessage = 65536;

struct DemoHead {
    int protocol = 0;
    std::string map;    // "e1m1"
    std::string title;  // the level's title as plain text; may be empty
    std::string error;  // why the file is no demo; empty when it is one
};

// Reads the head of the demo in dem: at most the CD track and a few first
// messages (the server information may follow a print or a stuffed text).
DemoHead ReadDemoHead(const ByteSource& dem);

struct GameDemo {
    std::string name;  // as "playdemo" takes it: "demo1"
    std::string map;
    std::string title;
    std::string where;   // the file it comes from ("pak0.pak", "demo1.dem")
    std::string folder;  // the game folder by its name ("id1")
    bool operator==(const GameDemo&) const = default;
};

struct GameDemoList {
    std::vector<GameDemo> demos;       // sorted by name, without regard to case
    std::vector<std::string> folders;  // the game folders looked in
};

// The demo name an archive entry or a file of a game folder stands for:
// "demo1.dem" gives "demo1" (any case of ".dem"); nullopt for other files and
// for files in sub-folders.
std::optional<std::string> DemoNameOfEntry(const std::string& entryName);

// The demos of id1 (found in any letter case) and, when given, of the patch
// folder: the loose "*.dem" files of each, those in its "*.pk3" archives and
// in its numbered pak files, a later one hiding an earlier one of the same
// name as for the maps. A file that is no demo is left out.
GameDemoList ListGameDemos(const std::string& gameDir, const std::optional<std::string>& patchDir);

}  // namespace kr
