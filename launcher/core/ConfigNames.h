// SPDX-License-Identifier: GPL-3.0-or-later
// Names of configurations: the subkeys of RootKeyPath. Pure checks on a typed
// name, and the lookups in the registry's enumeration order.
#pragma once

#include <string>
#include <vector>

namespace kr {

// True when the two names name one key of the store: the same apart from
// letter case, any letter's (the store's own fold, as the registry compares
// key names). The one rule for "the same configuration name".
bool SameName(const std::string& a, const std::string& b);

// Why a typed name cannot be a configuration's key name, as the information
// message to show; empty when the name is fine. Refused: the empty name (it
// would address RootKeyPath itself), a name with a backslash (it would make a
// nested key that the list cannot show), and a name that makes the key path
// RootKeyPath + "\" + name longer than 254 bytes (the path would be cut),
// and the name of the server browser's key (ServerListsKey).
std::string NameProblem(const std::string& name);

// The names of the configurations in the registry's enumeration order of
// RootKeyPath's subkeys, which is the order of the main window's list (the
// server browser's key left out).
std::vector<std::string> ConfigurationNames();

// True when a subkey of RootKeyPath has this name, ignoring letter case.
bool NameExists(const std::string& name);

// The position of the configuration with this name in the registry's
// enumeration order of RootKeyPath's subkeys (ignoring letter case); -1 when
// there is none. Start-up builds its list in this order, so this is the number
// to store as "SelectedConfig".
int EnumerationPosition(const std::string& name);

// Where the configuration name stands among the others (listNames, every
// other configuration's name, in any order) in the store's enumeration order,
// the order of the folded names: the one order of the configurations, which
// the main window's list, its tray menu and the command line all show.
int OrderPosition(const std::vector<std::string>& listNames, const std::string& name);

// The text to store as "SelectedConfig" for the list's entries (every
// configuration's name, in any order) with the one at itemIndex selected: the
// selected name's position in the store's enumeration order (the order of
// the folded names), so that the next start selects the same configuration;
// "-1" without a selection. Reads nothing from the store.
std::string SelectedConfigValue(const std::vector<std::string>& listNames, int itemIndex);

}  // namespace kr
