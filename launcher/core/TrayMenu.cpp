#include "TrayMenu.h"

#include <algorithm>

namespace kr {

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
        TrayEntry& entry = add(names[i]);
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

// Appends the group of configurations [first, last) and, when it holds more
// than one menu shows, its groups of size each.
void AddGroup(std::vector<TrayGroup>& groups, int first, int last, int parent, long long size, int perMenu) {
    const int index = static_cast<int>(groups.size());
    groups.push_back({first, last, parent});
    if (last - first <= perMenu) return;
    const long long inner = size / perMenu;
    for (long long from = first; from < last; from += inner)
        AddGroup(groups, static_cast<int>(from), static_cast<int>(std::min<long long>(last, from + inner)), index, inner,
                 perMenu);
}

}  // namespace

std::vector<TrayGroup> TrayMenuGroups(int count, int rows) {
    // A screen too small for the fixed entries still gets a usable menu.
    const int perMenu = std::max(rows, TrayFixedEntries + 2);
    const int topRoom = perMenu - TrayFixedEntries;
    std::vector<TrayGroup> groups;
    if (count <= topRoom) return groups;
    // The smallest group size, a power of perMenu, whose groups fit beside
    // the fixed entries.
    long long size = perMenu;
    while ((count + size - 1) / size > topRoom) size *= perMenu;
    for (long long from = 0; from < count; from += size)
        AddGroup(groups, static_cast<int>(from), static_cast<int>(std::min<long long>(count, from + size)), -1, size,
                 perMenu);
    return groups;
}

std::string TrayGroupCaption(const std::string& first, const std::string& last) {
    return first == last ? first : first + " ... " + last;
}

}  // namespace kr
