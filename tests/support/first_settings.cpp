// SPDX-License-Identifier: GPL-3.0-or-later
// Settings as Kestrune's first start leaves them, in the registry of the
// Windows (or Wine prefix) it runs in: the game directory given and one
// configuration "Quake" of a new configuration's values, selected. The
// Windows tests run the zip's own programs on them.
#include "Configuration.h"
#include "SettingsNames.h"
#include "regunit.h"

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: first_settings GAME_DIR\n";
        return 2;
    }
    try {
        WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, kr::names::QuakeDir, argv[1]);
        const kr::Configuration config = kr::WithNewDefaults(kr::Configuration());
        for (kr::Holder holder : kr::HolderLoadOrder)
            kr::WriteConfiguration(kr::ConfigurationKeyPath("Quake"), holder, config);
        WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, kr::names::SelectedConfig, "0");
    } catch (const std::exception& e) {
        std::cerr << "first_settings: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
