// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoredValues.h"

#include "SettingsNames.h"
#include "regunit.h"
#include "text.h"

namespace kr {

namespace {

// "of configuration "Alpha"", or "in "KEY"" for a key outside the configurations.
std::string OwnerOf(const std::string& keyPath) {
    const std::string prefix = RootKeyPath + "\\";
    return keyPath.compare(0, prefix.size(), prefix) == 0 ? "of configuration \"" + keyPath.substr(prefix.size()) + "\""
                                                          : "in \"" + keyPath + "\"";
}

}  // namespace

std::string StoredIntProblem(const std::string& keyPath, const std::string& valueName, const std::string& text) {
    const std::string found =
        text.empty() ? "is missing or cannot be read" : "holds '" + text + "', which is not a number";
    // The tree's own values (the selected position) are no repair tool's
    // business: the launcher writes them again when it ends.
    if (keyPath == RootKeyPath)
        return "The setting \"" + valueName + "\" of Kestrune " + found +
               ". Pick a configuration from the list: Kestrune stores it again when it ends";
    // The repair tool's "Update entries" adds a missing value and puts its
    // default in place of one that is no number.
    return "The setting \"" + valueName + "\" " + OwnerOf(keyPath) + " " + found +
           ". Tamblor can repair it: run Tamblor and choose \"Update entries\"";
}

std::string StoredIndexProblem(const std::string& keyPath, const std::string& valueName, const std::string& text) {
    const std::string setting = "The setting \"" + valueName + "\" " + OwnerOf(keyPath);
    if (text == "-1") return setting + " has no choice of its list. Choose one in Kestrune's window";
    return setting + " holds '" + text +
           "', which is none of its choices. Tamblor can repair it: run Tamblor and choose \"Update entries\", or "
           "choose one in Kestrune's window";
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
