// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the launcher's settings tree, for both programs: the key path
// of the tree under HKEY_LOCAL_MACHINE and its two own values. The values of a
// configuration (a subkey of the tree) are in Configuration.h.
#pragma once

#include "store/names.h"

#include <string>

namespace kr {

inline const std::string RootKeyPath = "SOFTWARE\\Ondrevik\\Kestrune";

namespace names {

// Values of RootKeyPath itself.
inline constexpr const char* QuakeDir = "QuakeDir";
inline constexpr const char* SelectedConfig = "SelectedConfig";

}  // namespace names

// The subkey of RootKeyPath that holds the server browser's lists (the
// favourite servers, the masters): beside the configurations, and none of
// them. Neither program takes it for a configuration, and no configuration
// can be given its name.
inline constexpr const char* ServerListsKey = "Server browser";
inline const std::string ServerListsKeyPath = RootKeyPath + "\\" + ServerListsKey;
// True when a subkey name of RootKeyPath is that key (in any letter case).
inline bool IsServerListsKey(const std::string& subKeyName) {
    return store::FoldedName(subKeyName) == store::FoldedName(ServerListsKey);
}

// The key path of the configuration with that (subkey) name.
inline std::string ConfigurationKeyPath(const std::string& name) { return RootKeyPath + "\\" + name; }

}  // namespace kr
