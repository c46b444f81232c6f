// SPDX-License-Identifier: GPL-3.0-or-later
// A map's title: the "message" key of the first entity (worldspawn) in the
// entity lump of a BSP file (version 29, and the BSP2 variants "BSP2" and
// "2PSB"). Only the header and the start of the entity lump are read, never
// the map's geometry.
#pragma once

#include "ByteSource.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kr {

// Titles longer than this are cut (at a blank where one is near).
inline constexpr std::size_t MaxTitleLength = 80;

struct MapTitleRead {
    std::string title;  // plain text; empty when the map has no message
    std::string error;  // why the map was refused; empty when it was read
};

// Reads the title of the BSP file in `bsp`. A header or entity lump that does
// not fit inside the file, or an entity lump that does not begin with a
// whole first entity, is refused with a reason.
MapTitleRead ReadMapTitle(const ByteSource& bsp);

// The value of "message" in the first entity of an entity lump's text, as the
// engine reads it ("\n" in it a line break); nullopt when the first entity
// has no message or is not whole.
std::optional<std::string> WorldspawnMessage(std::string_view entities);

// The text of a Quake message as plain text: the high-bit ("gold") letters as
// their plain ones, the game's special characters (brackets, gold digits,
// dots, bars) as the nearest ASCII, line breaks and tabs as blanks, other
// control characters dropped, runs of blanks as one, no blanks at either end,
// and cut to MaxTitleLength.
std::string PlainTitle(std::string_view message);

}  // namespace kr
