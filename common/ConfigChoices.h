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

// The lists of the display and the sound: the first items are the ones every
// configuration has known (a stored position keeps its meaning), today's come
// after them, each at a fixed place, so that a position means the same item on
// every machine. An item "W x H" gives the width W and the height H; the item
// DesktopSize takes the size of the screen at the launch.
inline constexpr const char* DesktopSize = "Desktop size";
inline constexpr std::array<const char*, 17> Resolution = {"0320 x 200",  "0320 x 400",  "0360 x 400",  "0512 x 384",
                                                           "0640 x 400",  "0640 x 480",  "0800 x 600",  "1024 x 768",
                                                           "1280 x 720",  "1366 x 768",  "1600 x 900",  "1920 x 1080",
                                                           "1920 x 1200", "2560 x 1440", "3440 x 1440", "3840 x 2160",
                                                           DesktopSize};
inline constexpr std::array<const char*, 4> BitsPerPixel = {"08 bpp", "16 bpp", "24 bpp", "32 bpp"};
inline constexpr std::array<const char*, 5> SoundQuality = {"08000", "11025", "22050", "44100", "48000"};
// Fullscreen or a window: the engine's own choice (no option), -fullscreen or
// -window.
inline constexpr std::array<const char*, 3> DisplayMode = {"Engine's choice", "Fullscreen", "Window"};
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
