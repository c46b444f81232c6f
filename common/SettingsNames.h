// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the launcher's settings tree, for both programs: the key path
// of the tree under HKEY_LOCAL_MACHINE and its two own values. The values of a
// configuration (a subkey of the tree) are in Configuration.h.
#pragma once

#include <string>

namespace kr {

inline const std::string RootKeyPath = "SOFTWARE\\Ondrevik\\Kestrune";

namespace names {

// Values of RootKeyPath itself.
inline constexpr const char* QuakeDir = "QuakeDir";
inline constexpr const char* SelectedConfig = "SelectedConfig";

}  // namespace names

// The key path of the configuration with that (subkey) name.
inline std::string ConfigurationKeyPath(const std::string& name) { return RootKeyPath + "\\" + name; }

}  // namespace kr
