// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoredValues.h"

#include "SettingsNames.h"
#include "regunit.h"
#include "text.h"

namespace kr {

std::string StoredIntProblem(const std::string& keyPath, const std::string& valueName, const std::string& text) {
    const std::string found =
        text.empty() ? "is missing or cannot be read" : "holds '" + text + "', which is not a number";
    // The tree's own values (the selected position) are no repair tool's
    // business: the launcher writes them again when it ends.
    if (keyPath == RootKeyPath)
        return "The setting \"" + valueName + "\" of Kestrune " + found +
               ". Pick a configuration from the list: Kestrune stores it again when it ends";
    const std::string prefix = RootKeyPath + "\\";
    const std::string owner = keyPath.compare(0, prefix.size(), prefix) == 0
                                  ? "of configuration \"" + keyPath.substr(prefix.size()) + "\""
                                  : "in \"" + keyPath + "\"";
    // The repair tool's "Update entries" adds a missing value and puts its
    // default in place of one that is no number.
    return "The setting \"" + valueName + "\" " + owner + " " + found +
           ". Tamblor can repair it: run Tamblor and choose \"Update entries\"";
}

int StoredIntOf(const std::string& keyPath, const std::string& valueName, const std::string& text) {
    try {
        return StrToInt(text);
    } catch (const Error&) {
        throw Error(StoredIntProblem(keyPath, valueName, text));
    }
}

int StoredInt(const std::string& keyPath, const char* valueName) {
    return StoredIntOf(keyPath, valueName, ReadRegString(HKEY_LOCAL_MACHINE, keyPath, valueName));
}

}  // namespace kr
