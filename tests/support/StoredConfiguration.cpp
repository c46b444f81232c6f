// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoredConfiguration.h"

#include "SettingsNames.h"
#include "regunit.h"

namespace kr::test {

// Supplies configuration values for tests and stores them through the registry functions. A test
// typically starts from FirstStartValues, adjusts the result using With and hands it to
// WriteConfig.
ConfigValues FirstStartValues() {
    return {{"ServerType", "1"},        {"NumOfPlayers", "3"},
            {"ServerName", ""},         {"ServerIPAdress", "192.168.0.1:26000"},
            {"PlayerName", "Quaker"},   {"PlayerColor1", "0"},
            {"PlayerColor2", "0"},      {"MLook", "False"},
            {"QuakeEXEFile", "quake"},  {"Resolution", "0"},
            {"BitsPerPixel", "0"},      {"GameType", "0"},
            {"PatchSubPath", ""},       {"AdditionalParameters", ""},
            {"MapsToInclude", "start"}, {"NOSound", "False"},
            {"NOCDAudio", "False"},     {"NOJoystick", "False"},
            {"SoundQuality", "1"}};
}

// Works on its own copy, so the caller's map stays as it was; a name not yet present is added.
ConfigValues With(ConfigValues values, const ConfigValues& changes) {
    for (const auto& [name, text] : changes) values[name] = text;
    return values;
}

void WriteConfig(const std::string& name, const ConfigValues& values) {
    // Numbers and booleans are written as strings too, such as "False".
    for (const auto& [value, text] : values)
        WriteRegString(HKEY_LOCAL_MACHINE, kr::ConfigurationKeyPath(name), value, text);
}

}  // namespace kr::test
