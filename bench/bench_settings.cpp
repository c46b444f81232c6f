// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a finished set-up into the settings store of $XDG_CONFIG_HOME, so
// Kestrune starts without its first-start dialogue: the game directory given
// as the argument and one configuration, "Default settings", with the
// first-start values and the executable "quake".
#include "SettingsNames.h"
#include "regunit.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s GAME_DIRECTORY [CONFIGURATION...]\n", argv[0]);
        return 2;
    }
    const RegRoot hklm = HKEY_LOCAL_MACHINE;
    kr::StoreTransaction scope(kr::StoreTransaction::Writing);  // thousands of configurations at once
    WriteRegString(hklm, kr::RootKeyPath, kr::names::QuakeDir, argv[1]);
    WriteRegString(hklm, kr::RootKeyPath, kr::names::SelectedConfig, "0");
    const std::pair<const char*, const char*> values[] = {
        {"ServerType", "1"},        {"NumOfPlayers", "3"},
        {"ServerName", ""},         {"ServerIPAdress", "192.168.0.1:26000"},
        {"PlayerName", "Quaker"},   {"PlayerColor1", "0"},
        {"PlayerColor2", "0"},      {"MLook", "False"},
        {"QuakeEXEFile", "quake"},  {"Resolution", "0"},
        {"BitsPerPixel", "0"},      {"GameType", "0"},
        {"PatchSubPath", ""},       {"AdditionalParameters", ""},
        {"MapsToInclude", "start"}, {"NOSound", "False"},
        {"NOCDAudio", "False"},     {"NOJoystick", "False"},
        {"SoundQuality", "1"}};
    std::vector<std::string> names;
    for (int i = 2; i < argc; ++i) names.push_back(argv[i]);
    if (names.empty()) names.push_back("Default settings");
    for (const std::string& name : names)
        for (const auto& [value, data] : values) WriteRegString(hklm, kr::ConfigurationKeyPath(name), value, data);
    return scope.Commit() ? 0 : 1;
}
