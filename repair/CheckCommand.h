// SPDX-License-Identifier: GPL-3.0-or-later
// Tamblor as a command: with options it opens no window. --check prints the
// diagnosis its window shows and ends with 0 when the tree needs nothing
// (also when there is no tree yet), 1 when "Update entries" would repair
// something, 2 when the settings file cannot be read.
#pragma once

namespace kr::repair {

// Parses the arguments (--help, --version, --check) and runs them; the exit
// status. Wrong use gives 2 with one line on standard error.
int RunCheckCommand(int argc, char** argv);

}  // namespace kr::repair
