// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of a configuration read straight from the settings tree,
// without any window: the values are read in the order in which the main
// window loads them into its controls, turned into what those controls would
// show, and composed by BuildCommandLine, as the main window composes them.
#pragma once

#include "Composer.h"

#include <string>

namespace kr {

// What the main window's controls would hold after loading the configuration
// at configKeyPath. A stored index that is no number throws kr::Error naming
// the value and the configuration (the window's loading stops there too); an
// index outside its list gives that list's empty text (GameType: -1).
CommandInputs StoredCommandInputs(const std::string& configKeyPath);

// The name of the stored value whose list has no selection and that the
// command line would need as a number, or empty. BuildCommandLine fails on
// such an input; this says which value is to blame.
std::string UnselectedValue(const CommandInputs& in);

}  // namespace kr
