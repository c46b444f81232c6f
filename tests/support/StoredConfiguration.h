// SPDX-License-Identifier: GPL-3.0-or-later
// Configurations written straight into the settings tree, as a test sets up
// what an earlier run of the launcher left there.
#pragma once

#include <map>
#include <string>

namespace kr::test {

// A configuration's values by name.
using ConfigValues = std::map<std::string, std::string>;

// A configuration as the launcher's first start writes it (executable
// "quake", map "start").
ConfigValues FirstStartValues();

// The values with some of them changed or added.
ConfigValues With(ConfigValues values, const ConfigValues& changes);

// Writes the values into the configuration of that name (other values it
// holds stay).
void WriteConfig(const std::string& name, const ConfigValues& values);

}  // namespace kr::test
