// SPDX-License-Identifier: GPL-3.0-or-later
// The configuration model: every value a configuration holds, in one table
// (name, how it is stored, which window holds it, its control and list items,
// the repair tool's default and a new configuration's), a value type holding
// one configuration's typed values, and the one read and the one write of a
// configuration in the settings tree.
//
// A new value is a new enumerator of Value and a row of ConfigValues; the
// launcher's control binding (a switch over Value) and the composer then say
// what is missing.
#pragma once

#include "ConfigChoices.h"
#include "SettingsNames.h"

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <variant>

namespace kr {

// The values of a configuration, in the order of the repair tool's table.
enum class Value {
    ServerType,
    NumOfPlayers,
    ServerName,
    ServerIPAdress,
    PlayerName,
    PlayerColor1,
    PlayerColor2,
    MLook,
    QuakeEXEFile,
    Resolution,
    BitsPerPixel,
    GameType,
    PatchSubPath,
    AdditionalParameters,
    MapsToInclude,
    NOSound,
    NOCDAudio,
    NOJoystick,
    SoundQuality,
    LaunchPrefix,
    Environment,
    Skill,
    SavedGame,
    DisplayMode,
    Count  // not a value: the number of them
};

inline constexpr std::size_t ValueCount = static_cast<std::size_t>(Value::Count);

// How a configuration value is stored: a list's position as decimal text
// ("-1" for none), "True"/"False" for a check box, or a text as typed.
enum class ValueType { Index, Flag, Text };

// Whether every configuration must hold a value (the repair tool adds a
// missing one), or whether one written before the value existed goes without
// it and reads it as empty: -1, false or "".
enum class Presence { Required, Optional };

// Which piece of the launcher holds a value while it runs: the main window,
// or the client, server, player, game options or launch options dialog.
enum class Holder { Main, Client, Server, Player, Game, Launch };

// The order in which the launcher loads the pieces of a configuration.
inline constexpr auto HolderLoadOrder =
    std::to_array<Holder>({Holder::Main, Holder::Client, Holder::Server, Holder::Player, Holder::Game, Holder::Launch});

struct ConfigValue {
    Value id;
    const char* name;  // the value's name in the configuration's key
    ValueType type;
    Holder holder;
    const char* control;                 // the object name of the control holding it; "" for a global
    std::span<const char* const> items;  // an index's list items
    const char* repairDefault;           // what the repair tool writes for a missing value ("" is a value too)
    const char* newDefault;              // what a new configuration starts with; nullptr: what the window holds
    Presence presence = Presence::Required;
};

// The one table of a configuration's values, in Value's order: the value, its
// name, type, holder, control, items, the repair tool's default, a new
// configuration's default (and Presence::Optional for a value that may be
// missing).
// clang-format off
inline constexpr std::array<ConfigValue, ValueCount> ConfigValues = {{
    {Value::ServerType, "ServerType", ValueType::Index, Holder::Server, "ServerType", choices::ServerType, "1", "1"},
    {Value::NumOfPlayers, "NumOfPlayers", ValueType::Index, Holder::Server, "NumOfPlayers", choices::NumOfPlayers,
     "5", "3"},
    {Value::ServerName, "ServerName", ValueType::Text, Holder::Server, "Servername", {}, "", nullptr},
    {Value::ServerIPAdress, "ServerIPAdress", ValueType::Text, Holder::Client, "IpEdit", {}, "192.168.0.1:26000",
     "192.168.0.1:26000"},
    {Value::PlayerName, "PlayerName", ValueType::Text, Holder::Player, "Playername", {}, "Quaker", "Quaker"},
    {Value::PlayerColor1, "PlayerColor1", ValueType::Index, Holder::Player, "PlayerColor1", choices::PlayerColor,
     "3", "0"},
    {Value::PlayerColor2, "PlayerColor2", ValueType::Index, Holder::Player, "PlayerColor2", choices::PlayerColor,
     "4", "0"},
    {Value::MLook, "MLook", ValueType::Flag, Holder::Player, "MLook", {}, "False", "False"},
    {Value::QuakeEXEFile, "QuakeEXEFile", ValueType::Text, Holder::Main, "", {}, "QUAKE.EXE", nullptr},
    {Value::Resolution, "Resolution", ValueType::Index, Holder::Main, "ResSelect", choices::Resolution, "0", "0"},
    {Value::BitsPerPixel, "BitsPerPixel", ValueType::Index, Holder::Main, "BPPSelect", choices::BitsPerPixel, "0",
     "0"},
    {Value::GameType, "GameType", ValueType::Index, Holder::Main, "GameType", choices::GameType, "0", "0"},
    {Value::PatchSubPath, "PatchSubPath", ValueType::Text, Holder::Main, "PatchPath", {}, "", nullptr},
    {Value::AdditionalParameters, "AdditionalParameters", ValueType::Text, Holder::Main, "Parameters", {}, "",
     nullptr},
    {Value::MapsToInclude, "MapsToInclude", ValueType::Text, Holder::Main, "LevelEdit", {}, "", "start"},
    {Value::NOSound, "NOSound", ValueType::Flag, Holder::Main, "NOSound", {}, "False", nullptr},
    {Value::NOCDAudio, "NOCDAudio", ValueType::Flag, Holder::Main, "NoCD", {}, "True", nullptr},
    {Value::NOJoystick, "NOJoystick", ValueType::Flag, Holder::Main, "NOJoy", {}, "True", nullptr},
    {Value::SoundQuality, "SoundQuality", ValueType::Index, Holder::Main, "SndQuality", choices::SoundQuality, "2",
     "1"},
    {Value::LaunchPrefix, "LaunchPrefix", ValueType::Text, Holder::Launch, "PrefixEdit", {}, "", nullptr,
     Presence::Optional},
    {Value::Environment, "Environment", ValueType::Text, Holder::Launch, "EnvironmentEdit", {}, "", nullptr,
     Presence::Optional},
    {Value::Skill, "Skill", ValueType::Index, Holder::Game, "Skill", choices::Skill, "-1", "-1", Presence::Optional},
    {Value::SavedGame, "SavedGame", ValueType::Text, Holder::Game, "SavedGame", {}, "", "", Presence::Optional},
    {Value::DisplayMode, "DisplayMode", ValueType::Index, Holder::Game, "DisplayMode", choices::DisplayMode, "-1",
     "-1", Presence::Optional},
}};
// clang-format on

// A row left out or out of place (the array's missing rows would read as
// ServerType) does not compile.
static_assert([] {
    for (std::size_t i = 0; i < ConfigValues.size(); ++i)
        if (static_cast<std::size_t>(ConfigValues[i].id) != i || ConfigValues[i].name == nullptr) return false;
    return true;
}());

// How many values every configuration must hold.
inline constexpr std::size_t RequiredValueCount = [] {
    std::size_t n = 0;
    for (const ConfigValue& row : ConfigValues) n += row.presence == Presence::Required;
    return n;
}();

// The row of a value.
constexpr const ConfigValue& Row(Value value) { return ConfigValues[static_cast<std::size_t>(value)]; }
constexpr const char* NameOf(Value value) { return Row(value).name; }

// An index as the value's list shows it: -1 (no selection) outside its items.
constexpr int ShownIndex(Value value, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < Row(value).items.size() ? index : -1;
}

// What keeps the launcher from taking a stored text as the value it stands
// for. A text that is no number where an index is kept stops the loading; an
// index outside its list loads as no selection and a flag other than "True"
// and "False" as unset, so that both are lost at the next save. -1 is an
// index of every list: no selection, which the launcher writes itself.
enum class StoredFault { None, NoNumber, OutsideList, NoFlag };

// The one rule of what the launcher loads, for the value's type and, for an
// index, its list in ConfigValues: the launcher's reading and the repair
// tool's check both ask it.
StoredFault FaultOfStored(Value value, const std::string& text);

// The order in which the launcher loads a configuration: piece by piece in
// HolderLoadOrder, each piece's values in the table's order. A stored index
// that is no number stops the loading at its value, so whoever reads a
// configuration as the launcher does reads it in this order.
inline constexpr std::array<Value, ValueCount> LoadOrder = [] {
    std::array<Value, ValueCount> order{};
    std::size_t n = 0;
    for (Holder holder : HolderLoadOrder)
        for (const ConfigValue& row : ConfigValues)
            if (row.holder == holder) order[n++] = row.id;
    return order;
}();

// The order in which a new configuration takes the values that have a
// newDefault: the map first, then the display and the game type (whose change
// runs), the client's address, the player, the sound, the server and the game
// options (no skill, no saved game, the engine's choice of fullscreen or a
// window).
inline constexpr auto NewDefaultOrder = std::to_array<Value>(
    {Value::MapsToInclude, Value::Resolution, Value::BitsPerPixel, Value::GameType, Value::ServerIPAdress,
     Value::PlayerName, Value::PlayerColor1, Value::PlayerColor2, Value::MLook, Value::SoundQuality, Value::ServerType,
     Value::NumOfPlayers, Value::Skill, Value::SavedGame, Value::DisplayMode});

// Every value with a newDefault is in that order once, and no other.
static_assert([] {
    for (const ConfigValue& row : ConfigValues) {
        std::size_t times = 0;
        for (Value value : NewDefaultOrder) times += value == row.id;
        if (times != (row.newDefault != nullptr ? 1u : 0u)) return false;
    }
    return true;
}());

// One configuration's values, each of its row's type: an index (-1 for no
// selection), a flag or a text. A fresh one holds -1, false and "".
class Configuration {
public:
    Configuration();

    int Index(Value value) const;
    bool Flag(Value value) const;
    const std::string& Text(Value value) const;

    void SetIndex(Value value, int index);
    void SetFlag(Value value, bool flag);
    void SetText(Value value, std::string text);
    // The value as other holds it.
    void Take(Value value, const Configuration& other);

    // The value as the settings tree stores it: the index in decimal, "True"
    // or "False", the text.
    std::string Stored(Value value) const;
    // The value from its stored text: an index by strict integer conversion
    // (a text that is no number, FaultOfStored's NoNumber, throws kr::Error
    // naming the value and the key), a flag true only for exactly "True", a
    // text as it is.
    void SetStored(Value value, const std::string& text, const std::string& keyPath);

    bool operator==(const Configuration&) const = default;

private:
    std::array<std::variant<int, bool, std::string>, ValueCount> values_;
};

// A configuration with the values that a new one starts with; the others as
// given.
Configuration WithNewDefaults(Configuration values);

// Reads the values of holder from the configuration at keyPath into config,
// in LoadOrder, and calls loaded with each value once it is in config. A
// stored index that is no number (also a missing one that is required)
// throws kr::Error there: the values before it are read and handed on, the
// ones after it are not. A missing optional value reads as empty.
void ReadConfiguration(const std::string& keyPath, Holder holder, Configuration& config,
                       const std::function<void(Value)>& loaded = {});

// All values of the configuration, in LoadOrder, the same way.
Configuration ReadConfiguration(const std::string& keyPath);

// Writes the values of holder into keyPath, in the table's order.
void WriteConfiguration(const std::string& keyPath, Holder holder, const Configuration& config);

}  // namespace kr
