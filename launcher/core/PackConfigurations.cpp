// SPDX-License-Identifier: GPL-3.0-or-later
#include "PackConfigurations.h"

#include "ConfigNames.h"
#include "Configuration.h"
#include "SettingsNames.h"
#include "StoredValues.h"
#include "platform/files.h"
#include "regunit.h"
#include "text.h"

#include <algorithm>

namespace kr {

namespace {

// Ties an installed pack to a named configuration in the settings store: one path copies a stored
// configuration, points it at the pack and selects it; the other finds the pack's folder from the
// configuration, uninstalls it and deletes the configuration. The selection is stored by position
// in the list of names, so the code carries it as a name and looks the position up again after the
// list has changed. SelectByName falls back to position 0 when no name matches, which also serves
// an empty name.
void SelectByName(const std::string& name) {
    const std::vector<std::string> names = ConfigurationNames();
    int index = 0;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (SameName(names[i], name)) index = static_cast<int>(i);
    WriteRegString(HKEY_LOCAL_MACHINE, RootKeyPath, names::SelectedConfig, SelectedConfigValue(names, index));
}

std::string SelectedName() {
    const std::vector<std::string> names = ConfigurationNames();
    const int selected = StoredInt(RootKeyPath, names::SelectedConfig);
    if (selected >= 0 && static_cast<std::size_t>(selected) < names.size()) return names[selected];
    return names.empty() ? std::string() : names.front();
}

}  // namespace

// The values are read and the free name is chosen before anything is written, so a failure there
// leaves the store as it was.
std::string StorePackConfiguration(const InstalledPack& pack, const std::string& fromName) {
    const Configuration values = PackConfiguration(ReadConfiguration(ConfigurationKeyPath(fromName)), pack);
    std::string name = PackConfigurationName(pack, NameExists);
    const std::string key = ConfigurationKeyPath(name);
    try {
        StoreTransaction scope(StoreTransaction::Writing);
        for (const Holder holder : HolderLoadOrder) WriteConfiguration(key, holder, values);
        SelectByName(name);
        RequireSaved(scope, "The configuration \"" + name + "\" of " + pack.folder);
        // Reads the key back after the save: one missing value makes the whole configuration count
        // as failed.
        for (const ConfigValue& value : ConfigValues)
            if (!RegValueExists(HKEY_LOCAL_MACHINE, key, value.name))
                throw Error("The configuration \"" + name + "\" could not be stored (\"" + value.name +
                            "\" is missing)");
    } catch (...) {
        // The transaction object has ended with the try block by now, so this deletion runs
        // outside it.
        DeleteRegKey(HKEY_LOCAL_MACHINE, key);
        throw;
    }
    return name;
}

std::string InstalledFolderOf(const std::string& configName, const std::string& gameDir) {
    std::string folder =
        ReadRegString(HKEY_LOCAL_MACHINE, ConfigurationKeyPath(configName), NameOf(Value::PatchSubPath));
    if (folder.empty())
        throw Error("The configuration \"" + configName + "\" plays no pack (it has no patch directory)");
    // The name is tested before it is joined to gameDir, so a stored value such as ".." or "a/b"
    // cannot lead to another folder.
    if (!UnsafeEntryName(folder).empty() || folder.find_first_of("/\\") != std::string::npos || folder == "." ||
        !platform::IsDirectory(platform::JoinPath(gameDir, folder)))
        throw Error("The configuration \"" + configName + "\" plays " + folder +
                    ", which is no folder of the game directory that Kestrune installed");
    const std::string path = platform::JoinPath(gameDir, folder);
    if (!ReadPackRecord(path))
        throw Error("The folder " + path + " of configuration \"" + configName +
                    "\" was not installed by Kestrune (it holds no record of its files); nothing was removed");
    return folder;
}

void DeleteConfigurationKeepingSelection(const std::string& name) {
    // Must be read before the deletion, which shifts positions: with A, B, C and C selected (2),
    // deleting A leaves C at 1.
    std::string selected = SelectedName();
    StoreTransaction scope(StoreTransaction::Writing);
    DeleteRegKey(HKEY_LOCAL_MACHINE, ConfigurationKeyPath(name));
    if (SameName(selected, name)) selected.clear();
    SelectByName(selected);
    RequireSaved(scope, "The deletion of configuration \"" + name + "\"");
}

std::string UninstallConfigurationPack(const std::string& configName, const std::string& gameDir) {
    // Throws before anything is removed if the folder does not qualify. The files go before the
    // configuration, so an uninstall that throws leaves the configuration in place.
    const std::string folder = InstalledFolderOf(configName, gameDir);
    const UninstallResult result = UninstallPack(platform::JoinPath(gameDir, folder));
    std::string report = UninstallReport(folder, result);
    if (ConfigurationNames().size() < 2) {
        report += " The configuration \"" + configName + "\" stays: it is the only one.";
    } else {
        DeleteConfigurationKeepingSelection(configName);
        report += " The configuration \"" + configName + "\" is deleted.";
    }
    return report;
}

}  // namespace kr
