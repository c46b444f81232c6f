// The names of the launcher's settings tree, for both programs: the key path
// of the tree under HKEY_LOCAL_MACHINE, its two own values, and the values that
// every configuration (a subkey of the tree) holds.
#pragma once

#include <array>
#include <string>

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

// Every value of a configuration, in the order the repair tool walks them.
inline constexpr std::array<const char*, 19> ConfigurationValues = {
    ServerType,   NumOfPlayers, ServerName,   ServerIPAdress, PlayerName,           PlayerColor1,  PlayerColor2,
    MLook,        QuakeEXEFile, Resolution,   BitsPerPixel,   GameType,             PatchSubPath,  AdditionalParameters,
    MapsToInclude, NOSound,     NOCDAudio,    NOJoystick,     SoundQuality,
};

}  // namespace names

// The key path of the configuration with that (subkey) name.
inline std::string ConfigurationKeyPath(const std::string& name) { return RootKeyPath + "\\" + name; }

}  // namespace kr
