// SPDX-License-Identifier: GPL-3.0-or-later
// A configuration's own values for the repair tool's tests, written out here:
// each is one the launcher loads and none is Tamblor's default, so a value
// that a repair rewrote shows.
#pragma once

#include <map>
#include <string>

namespace kr::test {

// The value's own text: another position of its list, the flag Tamblor's
// default is not, or "own NAME" for a text.
inline std::string OwnValue(const std::string& name) {
    static const std::map<std::string, std::string> kept = {
        {"ServerType", "0"}, {"NumOfPlayers", "14"}, {"PlayerColor1", "13"},  {"PlayerColor2", "1"},
        {"MLook", "True"},   {"Resolution", "7"},    {"BitsPerPixel", "2"},   {"GameType", "1"},
        {"NOSound", "True"}, {"NOCDAudio", "False"}, {"NOJoystick", "False"}, {"SoundQuality", "3"},
    };
    const auto it = kept.find(name);
    return it != kept.end() ? it->second : "own " + name;
}

}  // namespace kr::test
