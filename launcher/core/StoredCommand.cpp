#include "StoredCommand.h"

#include "ConfigChoices.h"
#include "SettingsNames.h"
#include "StoredValues.h"
#include "regunit.h"

namespace kr {

namespace {

std::string Text(const std::string& key, const char* name) { return ReadRegString(HKEY_LOCAL_MACHINE, key, name); }

bool Flag(const std::string& key, const char* name) { return ReadRegBool(HKEY_LOCAL_MACHINE, key, name); }

}  // namespace

CommandInputs StoredCommandInputs(const std::string& key) {
    namespace n = names;
    CommandInputs in;
    in.GameExeName = Text(key, n::QuakeEXEFile);
    in.ResSelect = choices::ItemText(choices::Resolution, StoredInt(key, n::Resolution));
    in.BPPSelect = choices::ItemText(choices::BitsPerPixel, StoredInt(key, n::BitsPerPixel));
    const int gameType = StoredInt(key, n::GameType);
    in.GameType = choices::ItemText(choices::GameType, gameType).empty() ? -1 : gameType;
    in.PatchPath = Text(key, n::PatchSubPath);
    in.Parameters = Text(key, n::AdditionalParameters);
    in.LevelEdit = Text(key, n::MapsToInclude);
    in.NOSound = Flag(key, n::NOSound);
    in.NoCD = Flag(key, n::NOCDAudio);
    in.NOJoy = Flag(key, n::NOJoystick);
    in.SndQuality = choices::ItemText(choices::SoundQuality, StoredInt(key, n::SoundQuality));
    in.IpEdit = Text(key, n::ServerIPAdress);
    in.ServerType = choices::ItemText(choices::ServerType, StoredInt(key, n::ServerType));
    in.NumOfPlayers = choices::ItemText(choices::NumOfPlayers, StoredInt(key, n::NumOfPlayers));
    // The player's colours take no part in the command line, but the window's
    // loading stops at one that is no number, so a launch would start nothing.
    StoredInt(key, n::PlayerColor1);
    StoredInt(key, n::PlayerColor2);
    return in;
}

std::string UnselectedValue(const CommandInputs& in) {
    if (!in.NOSound && in.SndQuality.empty()) return names::SoundQuality;
    if (in.ResSelect.empty()) return names::Resolution;
    if (in.BPPSelect.empty()) return names::BitsPerPixel;
    return {};
}

}  // namespace kr
