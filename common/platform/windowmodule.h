// SPDX-License-Identifier: GPL-3.0-or-later
// The windows of a program as a library of their own, loaded only when a
// window opens: the program's commands then run with Qt Core alone, without
// the libraries of the windows (Qt Gui and Widgets, GL, X11).
#pragma once

#include <string>

// The entry of a window library, the one symbol it exports (on Windows, a
// library with one marked export exports nothing else).
#ifdef _WIN32
#define KR_WINDOW_ENTRY extern "C" __declspec(dllexport)
#else
#define KR_WINDOW_ENTRY extern "C" __attribute__((visibility("default")))
#endif
#include <vector>

namespace kr::platform {

// Where a window library named fileName is looked for: beside the running
// executable (the build tree), then in the folder relativeDir (relative to
// the executable's folder, where the installation puts it).
std::vector<std::string> WindowModulePlaces(const std::string& fileName, const std::string& relativeDir);

// Loads the first library of places that loads and runs its function entry,
// int entry(int argc, char** argv); its result. When none loads, says why on
// standard error, as "program: ...", and gives 1.
// On Windows, where the programs are built for the window subsystem and so get
// no console of their own: when started from a console and no output is
// redirected, their standard output and error go to that console; wherever
// the output has a place, --help and the commands' errors are written there,
// not shown in a message box. Elsewhere nothing.
void UseParentConsole();

int RunWindowModule(const std::vector<std::string>& places, const char* entry, const char* program, int argc,
                    char** argv);

}  // namespace kr::platform
