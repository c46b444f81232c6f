// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoredCommand.h"

#include "ConfigChoices.h"
#include "SettingsNames.h"
#include "StoredValues.h"

#include <map>
#include <string_view>

namespace kr {

CommandInputs StoredCommandInputs(const std::string& key) {
    // Read as the window loads them: a stored index that is no number stops
    // the reading at the same value. The player's colours take no part in the
    // command line, but such a colour stops the window's loading, so a launch
    // would start nothing.
    std::map<std::string_view, int> index;
    std::map<std::string_view, std::string> text;
    std::map<std::string_view, bool> flag;
    ReadAllValues(key, {[&](const ConfigValue& v, int i) { index[v.name] = i; },
                        [&](const ConfigValue& v, const std::string& t) { text[v.name] = t; },
                        [&](const ConfigValue& v, bool f) { flag[v.name] = f; }});
    namespace n = names;
    CommandInputs in;
    in.GameExeName = text[n::QuakeEXEFile];
    in.ResSelect = choices::ItemText(choices::Resolution, index[n::Resolution]);
    in.BPPSelect = choices::ItemText(choices::BitsPerPixel, index[n::BitsPerPixel]);
    const int gameType = index[n::GameType];
    in.GameType = choices::ItemText(choices::GameType, gameType).empty() ? -1 : gameType;
    in.PatchPath = text[n::PatchSubPath];
    in.Parameters = text[n::AdditionalParameters];
    in.LevelEdit = text[n::MapsToInclude];
    in.NOSound = flag[n::NOSound];
    in.NoCD = flag[n::NOCDAudio];
    in.NOJoy = flag[n::NOJoystick];
    in.SndQuality = choices::ItemText(choices::SoundQuality, index[n::SoundQuality]);
    in.IpEdit = text[n::ServerIPAdress];
    in.ServerType = choices::ItemText(choices::ServerType, index[n::ServerType]);
    in.NumOfPlayers = choices::ItemText(choices::NumOfPlayers, index[n::NumOfPlayers]);
    return in;
}

std::string UnselectedValue(const CommandInputs& in) {
    if (!in.NOSound && in.SndQuality.empty()) return names::SoundQuality;
    if (in.ResSelect.empty()) return names::Resolution;
    if (in.BPPSelect.empty()) return names::BitsPerPixel;
    return {};
}

}  // namespace kr
