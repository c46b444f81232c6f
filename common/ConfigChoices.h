// SPDX-License-Identifier: GPL-3.0-or-later
// The items of the drop-down lists of a configuration: a configuration keeps
// the position of the chosen item, the command line uses the item's text. The windows fill their lists from here, and a
// configuration read straight from the settings tree turns its positions into the same texts.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>

namespace kr::choices {

inline constexpr std::array<const char*, 8> Resolution = {"0320 x 200", "0320 x 400", "0360 x 400", "0512 x 384",
                                                          "0640 x 400", "0640 x 480", "0800 x 600", "1024 x 768"};
inline constexpr std::array<const char*, 3> BitsPerPixel = {"08 bpp", "16 bpp", "24 bpp"};
inline constexpr std::array<const char*, 4> SoundQuality = {"08000", "11025", "22050", "44100"};
inline constexpr std::array<const char*, 3> GameType = {"Normal Game", "Client in a Network", "Server in a Network"};
inline constexpr std::array<const char*, 2> ServerType = {"dedicated", "listen"};
inline constexpr std::array<const char*, 15> NumOfPlayers = {"2",  "3",  "4",  "5",  "6",  "7",  "8", "9",
                                                             "10", "11", "12", "13", "14", "15", "16"};
// The player's colours, the same list for shirt and trousers.
inline constexpr std::array<const char*, 14> PlayerColor = {"White",   "Tan",  "Light Blue", "Green",        "Red",
                                                            "Mustard", "Gold", "Light Pink", "Light Purple", "Violet",
                                                            "Cream",   "Aqua", "Yellow",     "Blue"};
// The game's skill levels, +skill 0 to 3.
inline constexpr std::array<const char*, 4> Skill = {"Easy", "Normal", "Hard", "Nightmare"};

// The text a list shows with the item at index selected: empty for an index
// outside the items, as a list without selection shows.
inline std::string ItemText(std::span<const char* const> items, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < items.size() ? items[static_cast<std::size_t>(index)] : "";
}

}  // namespace kr::choices
