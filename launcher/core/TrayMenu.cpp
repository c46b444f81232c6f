#include "TrayMenu.h"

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
