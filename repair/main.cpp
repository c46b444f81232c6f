// SPDX-License-Identifier: GPL-3.0-or-later
// Tamblor: checks the launcher's settings tree and repairs it. With options a
// command that needs Qt Core alone; without, its window, loaded from its own
// library.
#include "CheckCommand.h"
#include "ProgramArguments.h"
#include "platform/windowmodule.h"

#include <iostream>

int main(int argc, char* argv[]) {
    kr::platform::UseParentConsole();
    if (kr::WantsCommandMode(argc, argv)) return kr::repair::RunCheckCommand(argc, argv);
    // Without a display Qt would end the program with its own abort: say so,
    // and what the program answers without one.
    if (kr::LacksDisplay(argc, argv)) {
        std::cerr << kr::NoDisplayText("tamblor", "Tamblor", "--check") << std::flush;
        char option[] = "--check";
        char* command[] = {argv[0], option, nullptr};
        kr::repair::RunCheckCommand(2, command);
        return 1;
    }
    return kr::platform::RunWindowModule(kr::platform::WindowModulePlaces(KR_WINDOW_MODULE, KR_WINDOW_MODULE_DIR),
                                         "TamblorWindows", "tamblor", argc, argv);
}
