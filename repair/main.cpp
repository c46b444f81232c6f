// SPDX-License-Identifier: GPL-3.0-or-later
// Tamblor: checks the launcher's settings tree and repairs it. With options a
// command that needs Qt Core alone; without, its window, loaded from its own
// library.
#include "CheckCommand.h"
#include "ProgramArguments.h"
#include "platform/windowmodule.h"

int main(int argc, char* argv[]) {
    if (kr::WantsCommandMode(argc, argv)) return kr::repair::RunCheckCommand(argc, argv);
    return kr::platform::RunWindowModule(kr::platform::WindowModulePlaces(KR_WINDOW_MODULE, KR_WINDOW_MODULE_DIR),
                                         "TamblorWindows", "tamblor", argc, argv);
}
