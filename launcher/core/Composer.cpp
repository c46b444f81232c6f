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

namespace {

// An IPv6 address written without brackets: more than one colon, hexadecimal
// digits, colons and dots only (a zone after '%' aside), and no dot before the
// first colon, where a host name and its port would have one.
bool IsBareIpv6(const std::string& text) {
    const std::string address = text.substr(0, text.find('%'));
    const std::size_t colon = address.find(':');
    if (colon == std::string::npos || address.find(':', colon + 1) == std::string::npos) return false;
    if (address.find('.') < colon) return false;
    return address.find_first_not_of("0123456789abcdefABCDEF:.") == std::string::npos;
}

}  // namespace

ScreenSize ResolutionOf(const std::string& item, ScreenSize desktop) {
    if (item == choices::DesktopSize) return desktop;
    const std::size_t by = item.find(" x ");
    if (by == std::string::npos) return {StrToInt(item), StrToInt("")};
    return {StrToInt(item.substr(0, by)), StrToInt(item.substr(by + 3))};
}

ClientAddress ClientAddressOf(const std::string& ipEdit) {
    ClientAddress address;
    const std::size_t close = ipEdit.find(']');
    if (ipEdit.starts_with('[') && close != std::string::npos) {
        address.host = ipEdit.substr(0, close + 1);
        if (ipEdit.compare(close + 1, 1, ":") == 0) address.port = Copy(ipEdit, static_cast<int>(close) + 3, 5);
    } else if (IsBareIpv6(ipEdit)) {
        address.host = "[" + ipEdit + "]";
    } else {
        const std::size_t colon = ipEdit.find(':');
        address.host = ipEdit.substr(0, colon);
        if (colon != std::string::npos) address.port = Copy(ipEdit, static_cast<int>(colon) + 2, 5);
    }
    return address;
}

std::string ClientOptions(const std::string& ipEdit) {
    const ClientAddress address = ClientAddressOf(ipEdit);
    std::string options = " +connect " + address.host;
    if (!address.port.empty()) options += " -udpport " + address.port;
    return options;
}

bool CanRecordDemo(const CommandInputs& in) {
    return in.GameType != 1 && in.SavedGame.empty() && !in.LevelEdit.empty() && in.LevelEdit.front() != ' ';
}

std::string CommandLineArgument(const std::string& value) {
    std::string word;
    for (const char c : value)
        if (c != '"') word += c;
    return word.find_first_of(" \t") == std::string::npos ? word : "\"" + word + "\"";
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
    if (!in.PatchPath.empty()) out += " -game " + CommandLineArgument(in.PatchPath);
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
    // out, as "load" after "map" would only load the map in vain. A client
    // plays the server's map: either would start a game of its own. A demo
    // chosen to play is played.
    const bool client = in.GameType == 1;
    if (!in.PlayDemo.empty()) {
        out += " +playdemo " + in.PlayDemo;
    } else if (!client && !in.SavedGame.empty()) {
        out += " +load " + in.SavedGame;
    } else if (!in.RecordDemo.empty() && CanRecordDemo(in)) {
        // "record" starts the map itself: the first map named.
        out += " +record " + in.RecordDemo + " " + in.LevelEdit.substr(0, in.LevelEdit.find(' '));
    } else if (!client && !in.LevelEdit.empty()) {
        out += " +map " + in.LevelEdit;
    }
    if (!in.Parameters.empty()) out += " " + in.Parameters;
}

}  // namespace kr
