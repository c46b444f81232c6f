// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConfigNames.h"

#include "SettingsNames.h"
#include "regunit.h"
#include "store/names.h"
#include "text.h"

namespace kr {

// Checks configuration names and turns them into positions among the subkeys of RootKeyPath.
// SameName and OrderPosition both work on the store's folded form, so equality and order follow
// one rule. ConfigurationNames and EnumerationPosition walk the registry and skip the server
// browser's key alike, so their indexes agree; OrderPosition and SelectedConfigValue work from the
// list they are given.
bool SameName(const std::string& a, const std::string& b) { return store::FoldedName(a) == store::FoldedName(b); }

std::string NameProblem(const std::string& name) {
    if (name.empty()) return "Please type in a name for the configuration.";
    if (name.find('\\') != std::string::npos)
        return "The name of a configuration cannot contain a backslash (\\). Please change it.";
    // The 1 is the backslash between the path and the name; size() counts bytes, not letters.
    if (RootKeyPath.size() + 1 + name.size() > MaxSystemText)
        return "This name is too long for a configuration. Please type in a shorter name.";
    if (IsServerListsKey(name)) return "This name is kept for the server browser's lists. Please type in another name.";
    return {};
}

std::vector<std::string> ConfigurationNames() {
    StoreTransaction scope(StoreTransaction::Reading);  // one state of the tree
    std::vector<std::string> result;
    for (int index = 0;; ++index) {
        std::string name = GetSubKeyName(HKEY_LOCAL_MACHINE, RootKeyPath, index);
        // An empty name marks the end of the enumeration.
        if (name.empty()) break;
        if (!IsServerListsKey(name)) result.push_back(std::move(name));
    }
    return result;
}

int EnumerationPosition(const std::string& name) {
    StoreTransaction scope(StoreTransaction::Reading);
    int position = 0;  // among the configurations: the server browser's key is none
    for (int index = 0;; ++index) {
        const std::string subKey = GetSubKeyName(HKEY_LOCAL_MACHINE, RootKeyPath, index);
        if (subKey.empty()) return -1;
        // Skipped without counting, so the position stays an index into what ConfigurationNames
        // returns.
        if (IsServerListsKey(subKey)) continue;
        if (SameName(subKey, name)) return position;
        ++position;
    }
}

bool NameExists(const std::string& name) { return EnumerationPosition(name) >= 0; }

int OrderPosition(const std::vector<std::string>& listNames, const std::string& name) {
    const std::u16string folded = store::FoldedName(name);
    // Counts strictly smaller names, so the name itself may be in the list: "c" among "b", "c",
    // "a" gives 2.
    int before = 0;
    for (const std::string& other : listNames)
        if (store::FoldedName(other) < folded) ++before;
    return before;
}

std::string SelectedConfigValue(const std::vector<std::string>& listNames, int itemIndex) {
    if (itemIndex < 0 || static_cast<std::size_t>(itemIndex) >= listNames.size()) return "-1";
    return IntToStr(OrderPosition(listNames, listNames[static_cast<std::size_t>(itemIndex)]));
}

}  // namespace kr
