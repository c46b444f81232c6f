// SPDX-License-Identifier: GPL-3.0-or-later
// The arguments a program of ours was started with: its own options make it a
// command that opens no window; Qt's own window options (-style fusion,
// -platform xcb, ...) are left to Qt and the window opens.
#pragma once

#include <string>

namespace kr {

// True when some argument is not one of Qt's window options (nor the value
// such an option takes): the program then runs as a command, and its option
// parser accepts or refuses the arguments. Qt's options are taken with one or
// two dashes, their value as the next argument or after '='.
bool WantsCommandMode(int argc, const char* const* argv);

// True when the window has no display to open on: on Linux neither DISPLAY
// nor WAYLAND_DISPLAY is set, and no platform is chosen (QT_QPA_PLATFORM or
// Qt's -platform option, such as offscreen or vnc). Never on Windows.
bool LacksDisplay(int argc, const char* const* argv);

// What a program says when it lacks one, before what its command answers
// (program "kestrune", title "Kestrune", command "--list").
std::string NoDisplayText(const std::string& program, const std::string& title, const std::string& command);

// The file a desktop's "Open with" hands over: the one argument after Qt's
// window options, when it is no option and names a file Kestrune installs
// (".zip", ".pk3", ".pak" or ".bsp", any letter case). The window opens and
// installs it. Empty otherwise.
std::string PackFileArgument(int argc, const char* const* argv);

}  // namespace kr
