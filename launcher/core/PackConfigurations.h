// SPDX-License-Identifier: GPL-3.0-or-later
// An installed pack's configuration in the settings tree, for the commands
// (the window makes it as its Copy does, from its controls): made from a
// stored configuration's values, and removed with the pack.
#pragma once

#include "PackInstall.h"

#include <string>

namespace kr {

// Stores the configuration of pack, made from the values of the configuration
// fromName (the selected one), under a new name (PackConfigurationName), in
// one unit of the store, and selects it. Its name; throws kr::Error when it
// cannot be stored whole (then nothing of it stays).
std::string StorePackConfiguration(const InstalledPack& pack, const std::string& fromName);

// The folder below gameDir that the configuration plays (its patch
// directory), when that is a folder Kestrune installed (a single name, no
// link, holding a record); throws kr::Error saying why not.
std::string InstalledFolderOf(const std::string& configName, const std::string& gameDir);

// Uninstalls the pack that configuration configName plays and deletes the
// configuration (not the only one: that one stays, without the pack). What
// was done, for the player; throws kr::Error when the configuration plays no
// installed pack (nothing is removed then).
std::string UninstallConfigurationPack(const std::string& configName, const std::string& gameDir);

// Deletes configuration name and keeps the selection on the configuration
// selected before (the first one when that was the deleted one).
void DeleteConfigurationKeepingSelection(const std::string& name);

}  // namespace kr
