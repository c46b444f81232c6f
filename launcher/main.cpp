// SPDX-License-Identifier: GPL-3.0-or-later
// Kestrune: with options a command that needs Qt Core alone; without, the
// launcher, whose windows are loaded from their own library.
#include "CommandLine.h"
#include "ProgramArguments.h"
#include "platform/windowmodule.h"

#include <iostream>

int main(int argc, char* argv[]) {
    kr::platform::UseParentConsole();
    // A map pack handed over by the desktop ("Open with Kestrune") opens the window, which installs it.
    if (kr::WantsCommandMode(argc, argv) && kr::PackFileArgument(argc, argv).empty())
        return kr::RunCommandLine(argc, argv);
    // Without a display Qt would end the program with its own abort: say so,
    // and what the program answers without one.
    if (kr::LacksDisplay(argc, argv)) {
        std::cerr << kr::NoDisplayText("kestrune", "Kestrune", "--list") << std::flush;
        char option[] = "--list";
        char* command[] = {argv[0], option, nullptr};
        kr::RunCommandLine(2, command);
        return 1;
    }
    return kr::platform::RunWindowModule(kr::platform::WindowModulePlaces(KR_WINDOW_MODULE, KR_WINDOW_MODULE_DIR),
                                         "KestruneWindows", "kestrune", argc, argv);
}
