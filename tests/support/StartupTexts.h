// SPDX-License-Identifier: GPL-3.0-or-later
// The launcher's start-up messages, written out here as the tests expect them.
#pragma once

namespace kr::test {

inline const char* const NoSettings = "No Settings found in registry. Default settings will be set.";
inline const char* const AskDir = "You must spezify your Quake directory now.";
inline const char* const AskExe = "Now you must spezify your Quake executable file.";
inline const char* const BadDir =
    "Your Quake directory does not exist or does not include .EXE files. Please choose a different directory.";
inline const char* const BadExe =
    "Your Quake executable file could not be found in your Quake directory. Please select a different Quake EXE file.";

}  // namespace kr::test
