// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrayMenu.h"

#include "text.h"

#include <algorithm>

namespace kr {

std::string TrayName(const std::string& name) {
    const std::vector<std::string_view> characters = Characters(name);
    if (characters.size() <= TrayNameCharacters) return name;
    // The end tells names apart as often as the beginning ("Deathmatch 1" and "Deathmatch 2").
    const std::size_t tail = (TrayNameCharacters - 1) / 2;
    const std::size_t head = TrayNameCharacters - 1 - tail;
    std::string shown;
    for (std::size_t i = 0; i < head; ++i) shown += characters[i];
    shown += "\u2026";
    for (std::size_t i = characters.size() - tail; i < characters.size(); ++i) shown += characters[i];
    return shown;
}

std::vector<TrayEntry> TrayMenuLayout(const std::vector<std::string>& names, int selected) {
    std::vector<TrayEntry> entries;
    auto add = [&entries](const std::string& caption) -> TrayEntry& {
        TrayEntry entry;
        entry.Caption = caption;
        entry.Tag = static_cast<int>(entries.size()) + 1;
        entry.Clickable = caption != "-";
        entries.push_back(entry);
        return entries.back();
    };
    add("Show");
    add("-");
    for (std::size_t i = 0; i < names.size(); ++i) {
        TrayEntry& entry = add(TrayName(names[i]));
        if (entry.Caption != names[i]) entry.ToolTip = names[i];
        entry.GroupIndex = TrayGroupConfigurations;
        entry.Radio = true;
        entry.Checked = static_cast<int>(i) == selected;
    }
    add("-");
    add("Launch Quake !!!");
    add("-");
    add("Quit");
    return entries;
}

TrayChoice TrayMenuChoice(int tag, int entryCount) {
    if (tag == 1) return {TrayCommand::Show, -1};
    if (2 < tag && tag < entryCount - 3) return {TrayCommand::SelectConfiguration, tag - 3};
    if (tag == entryCount - 2) return {TrayCommand::Launch, -1};
    if (tag == entryCount) return {TrayCommand::Quit, -1};
    return {};
}

}  // namespace kr

namespace kr {

namespace {

// Places the configurations [first, last) into a menu with room entries (the
// group parent's, -1 for the tray menu): directly when they fit, otherwise
// in groups. A group holds perMenu configurations, or as many such groups
// as it takes for the groups to fit in room, placed again in the same way.
void Place(std::vector<TrayGroup>& groups, int first, int last, int parent, int room, int perMenu) {
    const long long n = last - first;
    const long long leaves = (n + perMenu - 1) / perMenu;
    const long long size = leaves <= room ? perMenu : perMenu * ((leaves + room - 1) / room);
    for (long long from = first; from < last; from += size) {
        const int to = static_cast<int>(std::min<long long>(last, from + size));
        const int index = static_cast<int>(groups.size());
        groups.push_back({static_cast<int>(from), to, parent});
        if (to - from > perMenu) Place(groups, static_cast<int>(from), to, index, perMenu, perMenu);
    }
}

}  // namespace

std::vector<TrayGroup> TrayMenuGroups(int count, int rows) {
    // A screen too small for the fixed entries still gets a usable menu.
    const int perMenu = std::max(rows, TrayFixedEntries + 2);
    const int topRoom = perMenu - TrayFixedEntries;
    std::vector<TrayGroup> groups;
    if (count > topRoom) Place(groups, 0, count, -1, topRoom, perMenu);
    return groups;
}

std::string TrayGroupCaption(const std::string& first, const std::string& last) {
    return first == last ? TrayName(first) : TrayName(first) + " ... " + TrayName(last);
}

}  // namespace kr
