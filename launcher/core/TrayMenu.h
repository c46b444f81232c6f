// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon's menu: "Show", the configurations as one radio group,
// "Launch Quake !!!" and "Quit", with separators between. Entry k carries the
// tag k; a click is told apart by its tag and the number of entries.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kr {

inline constexpr int TrayGroupPlain = 11;
inline constexpr int TrayGroupConfigurations = 99;
// Entries the menu has besides the configurations.
inline constexpr int TrayFixedEntries = 6;

struct TrayEntry {
    std::string Caption;  // "-" shows as a separator
    std::string ToolTip;  // the whole name of a configuration whose caption is cut, else empty
    int Tag = 0;          // its number in the menu, from 1
    int GroupIndex = TrayGroupPlain;
    bool Radio = false;      // a configuration entry
    bool Checked = false;    // the selected configuration
    bool Clickable = false;  // has the click handler (every entry but "-")
};

// A menu shows at most this many characters of a configuration's name.
inline constexpr std::size_t TrayNameCharacters = 40;

// A configuration's name as a menu shows it: a longer name than
// TrayNameCharacters keeps its beginning and its end, "\u2026" between them
// (a character of a name not in UTF-8 counts as one byte).
std::string TrayName(const std::string& name);

// The entries for the configuration names in list order and the selected
// position (-1: none).
std::vector<TrayEntry> TrayMenuLayout(const std::vector<std::string>& names, int selected);

enum class TrayCommand { None, Show, SelectConfiguration, Launch, Quit };
struct TrayChoice {
    TrayCommand Command = TrayCommand::None;
    int ConfigIndex = -1;  // list position, for SelectConfiguration
};

// What a click on the entry with this tag means in a menu of entryCount entries.
TrayChoice TrayMenuChoice(int tag, int entryCount);

// A menu that opens from the tray menu and holds the configurations at list
// positions First to Last - 1: directly, or through the groups whose Parent
// it is.
struct TrayGroup {
    int First = 0;
    int Last = 0;
    int Parent = -1;  // the enclosing group's index in the list, -1: the tray menu itself
    bool operator==(const TrayGroup&) const = default;
};

// Where the configurations go when the menu would not fit on the screen. A
// menu shows at most rows entries; the tray menu has TrayFixedEntries of its
// own. When all count configurations fit beside them the answer is empty and
// they sit in the tray menu. Otherwise the tray menu holds groups of
// consecutive configurations instead: a group holds as many configurations
// as one menu shows, or, when those groups would not fit, as many of them as
// it takes for the groups to fit (grouped again the same way). So no menu is
// longer than rows, every configuration is reached through as few menus as
// can be, and the entries spread over the room there is.
// Groups come parent before child, children in list order.
std::vector<TrayGroup> TrayMenuGroups(int count, int rows);

// What a build of the menu is made from: the configuration names in list
// order, the selected position and the rows a menu shows. The same again
// makes the same menu.
struct TrayMenuSource {
    std::vector<std::string> Names;
    int Selected = -1;
    int Rows = 0;
    bool operator==(const TrayMenuSource&) const = default;
};

// The caption of a group's entry: its first and its last configuration, as
// TrayName shows them.
std::string TrayGroupCaption(const std::string& first, const std::string& last);

}  // namespace kr
