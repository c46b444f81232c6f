// The tray icon's menu: "Show", the configurations as one radio group,
// "Launch Quake !!!" and "Quit", with separators between. Entry k carries the
// tag k; a click is told apart by its tag and the number of entries.
#pragma once

#include <string>
#include <vector>

namespace kr {

inline constexpr int TrayGroupPlain = 11;
inline constexpr int TrayGroupConfigurations = 99;
// Entries the menu has besides the configurations.
inline constexpr int TrayFixedEntries = 6;

struct TrayEntry {
    std::string Caption;  // "-" shows as a separator
    int Tag = 0;          // its number in the menu, from 1
    int GroupIndex = TrayGroupPlain;
    bool Radio = false;      // a configuration entry
    bool Checked = false;    // the selected configuration
    bool Clickable = false;  // has the click handler (every entry but "-")
};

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

}  // namespace kr
