// SPDX-License-Identifier: GPL-3.0-or-later
// The names of the launcher's settings tree, for both programs: the key path
// of the tree under HKEY_LOCAL_MACHINE, its two own values, and the values that
// every configuration (a subkey of the tree) holds.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kr {

inline const std::string RootKeyPath = "SOFTWARE\\Ondrevik\\Kestrune";

namespace names {

// Values of RootKeyPath itself.
inline constexpr const char* QuakeDir = "QuakeDir";
inline constexpr const char* SelectedConfig = "SelectedConfig";

// Values of a configuration.
inline constexpr const char* ServerType = "ServerType";
inline constexpr const char* NumOfPlayers = "NumOfPlayers";
inline constexpr const char* ServerName = "ServerName";
inline constexpr const char* ServerIPAdress = "ServerIPAdress";
inline constexpr const char* PlayerName = "PlayerName";
inline constexpr const char* PlayerColor1 = "PlayerColor1";
inline constexpr const char* PlayerColor2 = "PlayerColor2";
inline constexpr const char* MLook = "MLook";
inline constexpr const char* QuakeEXEFile = "QuakeEXEFile";
inline constexpr const char* Resolution = "Resolution";
inline constexpr const char* BitsPerPixel = "BitsPerPixel";
inline constexpr const char* GameType = "GameType";
inline constexpr const char* PatchSubPath = "PatchSubPath";
inline constexpr const char* AdditionalParameters = "AdditionalParameters";
inline constexpr const char* MapsToInclude = "MapsToInclude";
inline constexpr const char* NOSound = "NOSound";
inline constexpr const char* NOCDAudio = "NOCDAudio";
inline constexpr const char* NOJoystick = "NOJoystick";
inline constexpr const char* SoundQuality = "SoundQuality";

}  // namespace names

// How a configuration value is stored: a list's position as decimal text
// ("-1" for none), "True"/"False" for a check box, or a text as typed.
enum class ValueType { Index, Flag, Text };

// Which piece of the launcher holds a value while it runs: the main window,
// or the client, server or player dialog.
enum class Holder { Main, Client, Server, Player };

// The order in which the launcher loads the pieces of a configuration.
inline constexpr std::array<Holder, 4> HolderLoadOrder = {Holder::Main, Holder::Client, Holder::Server,
                                                          Holder::Player};

struct ConfigValue {
    const char* name;
    ValueType type;
    Holder holder;
    const char* repairDefault;  // what the repair tool writes for a missing value ("" is a value too)
};

// The values every configuration holds, in the order the repair tool walks
// them: the one table of their names, types, holders and repair defaults.
inline constexpr std::array<ConfigValue, 19> ConfigValues = {{
    {names::ServerType, ValueType::Index, Holder::Server, "1"},
    {names::NumOfPlayers, ValueType::Index, Holder::Server, "5"},
    {names::ServerName, ValueType::Text, Holder::Server, ""},
    {names::ServerIPAdress, ValueType::Text, Holder::Client, "192.168.0.1:26000"},
    {names::PlayerName, ValueType::Text, Holder::Player, "Quaker"},
    {names::PlayerColor1, ValueType::Index, Holder::Player, "3"},
    {names::PlayerColor2, ValueType::Index, Holder::Player, "4"},
    {names::MLook, ValueType::Flag, Holder::Player, "False"},
    {names::QuakeEXEFile, ValueType::Text, Holder::Main, "QUAKE.EXE"},
    {names::Resolution, ValueType::Index, Holder::Main, "0"},
    {names::BitsPerPixel, ValueType::Index, Holder::Main, "0"},
    {names::GameType, ValueType::Index, Holder::Main, "0"},
    {names::PatchSubPath, ValueType::Text, Holder::Main, ""},
    {names::AdditionalParameters, ValueType::Text, Holder::Main, ""},
    {names::MapsToInclude, ValueType::Text, Holder::Main, ""},
    {names::NOSound, ValueType::Flag, Holder::Main, "False"},
    {names::NOCDAudio, ValueType::Flag, Holder::Main, "True"},
    {names::NOJoystick, ValueType::Flag, Holder::Main, "True"},
    {names::SoundQuality, ValueType::Index, Holder::Main, "2"},
}};

// True when value is the one of that name (one of names::).
inline bool IsValue(const ConfigValue& value, const char* name) { return std::string_view(value.name) == name; }

// The order in which the launcher loads a configuration: piece by piece in
// HolderLoadOrder, each piece's values in the table's order. A stored index that is no number stops the loading at its
// value, so whoever reads a configuration as the launcher does reads it in
// this order.
inline constexpr std::array<ConfigValue, 19> LoadOrder = [] {
    std::array<ConfigValue, 19> order{};
    std::size_t n = 0;
    for (Holder holder : HolderLoadOrder)
        for (const ConfigValue& value : ConfigValues)
            if (value.holder == holder) order[n++] = value;
    return order;
}();

// The key path of the configuration with that (subkey) name.
inline std::string ConfigurationKeyPath(const std::string& name) { return RootKeyPath + "\\" + name; }

}  // namespace kr
