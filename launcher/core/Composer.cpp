// SPDX-License-Identifier: GPL-3.0-or-later
#include "Composer.h"

#include "ConfigChoices.h"
#include "text.h"

namespace kr {

namespace {

// The decimal text of a number held in a text: "08000" -> "8000".
// An empty or non-numeric text throws kr::Error.
std::string Number(const std::string& text) { return IntToStr(StrToInt(text)); }

}  // namespace

ScreenSize ResolutionOf(const std::string& item, ScreenSize desktop) {
    if (item == choices::DesktopSize) return desktop;
    const std::size_t by = item.find(" x ");
    if (by == std::string::npos) return {StrToInt(item), StrToInt("")};
    return {StrToInt(item.substr(0, by)), StrToInt(item.substr(by + 3))};
}

std::string ClientOptions(const std::string& ipEdit) {
    std::string host = " ";
    std::string port;
    const std::size_t colon = ipEdit.find(':');
    if (colon != std::string::npos) {
        const int p = static_cast<int>(colon) + 1;  // 1-based position of the colon
        host = CutBytes(" " + Copy(ipEdit, 1, p - 1), 20);
        port = CutBytes(Copy(ipEdit, p + 1, 5), 20);
    } else {
        host = CutBytes(" " + ipEdit, 20);
    }
    // The dot test looks at the cut host, leading blank included.
    if (host.find('.') == std::string::npos) host = " ";
    std::string options = " +connect" + host;
    if (!port.empty()) options += " -udpport " + port;
    return options;
}

bool CanRecordDemo(const CommandInputs& in) {
    return in.GameType != 1 && in.SavedGame.empty() && !in.LevelEdit.empty() && in.LevelEdit.front() != ' ';
}

void BuildCommandLine(const CommandInputs& in, std::string& out) {
    out = in.GameExeName;
    if (in.NoCD) out += " -nocdaudio";
    if (in.NOJoy) out += " -nojoy";
    if (in.NOSound) {
        out += " -nosound";
    } else {
        out += " -sspeed " + Number(in.SndQuality);
    }
    if (!in.PatchPath.empty()) out += " -game " + in.PatchPath;
    // The desktop's size where no screen could be asked: the engine keeps
    // the size it is set to.
    const ScreenSize size = ResolutionOf(in.ResSelect, in.Desktop);
    if (size.width > 0 && size.height > 0) {
        out += " -width " + IntToStr(size.width);
        out += " -height " + IntToStr(size.height);
    }
    out += " -bpp " + Number(Copy(in.BPPSelect, 1, 2));
    if (in.DisplayMode == 1) out += " -fullscreen";
    if (in.DisplayMode == 2) out += " -window";
    if (in.GameType == 1) {
        out += ClientOptions(in.IpEdit);
    } else if (in.GameType == 2) {
        out += " -" + in.ServerType + " " + in.NumOfPlayers;
    }
    out += " +exec kr.cfg";
    if (in.Skill >= 0) out += " +skill " + IntToStr(in.Skill);
    // A saved game brings its own map: with one chosen, the maps are left
    // out, as "load" after "map" would only load the map in vain.
    if (!in.PlayDemo.empty()) {
        out += " +playdemo " + in.PlayDemo;
    } else if (!in.SavedGame.empty()) {
        out += " +load " + in.SavedGame;
    } else if (!in.RecordDemo.empty() && CanRecordDemo(in)) {
        // "record" starts the map itself: the first map named.
        out += " +record " + in.RecordDemo + " " + in.LevelEdit.substr(0, in.LevelEdit.find(' '));
    } else if (!in.LevelEdit.empty()) {
        out += " +map " + in.LevelEdit;
    }
    if (!in.Parameters.empty()) out += " " + in.Parameters;
}

}  // namespace kr
