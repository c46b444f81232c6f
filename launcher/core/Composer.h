// SPDX-License-Identifier: GPL-3.0-or-later
// The game's command line, composed from the values of the controls.
#pragma once

#include <string>

namespace kr {

// A screen's size in pixels; 0 x 0 when it is not known.
struct ScreenSize {
    int width = 0;
    int height = 0;
    bool operator==(const ScreenSize&) const = default;
};

struct CommandInputs {
    std::string GameExeName;
    bool NoCD = false;
    bool NOJoy = false;
    bool NOSound = false;
    std::string SndQuality;  // displayed texts of the combo boxes ("" without selection)
    std::string ResSelect;
    std::string BPPSelect;
    int DisplayMode = -1;   // 1 fullscreen, 2 a window; 0 or -1 the engine's own choice
    ScreenSize Desktop;     // the screen's size for the item "Desktop size"; unknown without a screen
    std::string PatchPath;  // edit texts
    std::string LevelEdit;
    std::string Parameters;
    int GameType = -1;       // 0 normal, 1 client, 2 server, -1 none
    std::string IpEdit;      // client dialog
    std::string ServerType;  // server dialog, displayed texts
    std::string NumOfPlayers;
    std::string LaunchPrefix;  // the launch options: words before the engine, NAME=value words
    std::string Environment;
    int Skill = -1;         // game options dialog: 0 to 3, -1 none
    std::string SavedGame;  // the save "load" takes, "" none
    // One launch's choices of the demo chooser, never stored: a demo to play
    // ("playdemo" in place of the map), or the name to record the launch's
    // map under ("record NAME MAP" in place of "map MAP").
    std::string PlayDemo;
    std::string RecordDemo;
};

// Whether a launch of in can be recorded: "record" from the command line
// needs the map to start (a saved game or a client game has none of its own).
bool CanRecordDemo(const CommandInputs& in);

// Builds the command line into out, step by step. A number that does not
// convert (a combo box without selection) throws kr::Error and leaves out
// holding what was appended before that step. The patch directory is one word
// (CommandLineArgument); a client game starts no map and loads no saved game,
// which would leave the server for a game of its own.
void BuildCommandLine(const CommandInputs& in, std::string& out);

// The size an item of the resolution list gives: "W x H" its two numbers
// ("0320 x 200" gives 320 x 200, "1920 x 1080" 1920 x 1080), the desktop's
// item the desktop's size. A text that holds no such numbers (the empty text
// of a list without selection) throws kr::Error.
ScreenSize ResolutionOf(const std::string& item, ScreenSize desktop);

// The client options for an address "host[:port]": " +connect " and the host
// whole, then " -udpport " and the port (at most 5 characters after the first
// colon) when there is one. An IPv6 address is given in brackets
// ("[::1]:26000"); one without them (more than one colon, hexadecimal digits,
// colons and dots, no dot before the first colon) is put in brackets and has
// no port.
std::string ClientOptions(const std::string& ipEdit);

// The host and the port that ClientOptions gives for an address.
struct ClientAddress {
    std::string host;
    std::string port;  // "" without one
};
ClientAddress ClientAddressOf(const std::string& ipEdit);

// A value as one word of the command line as the launch splits it
// (platform::CommandLineWords): in double quotes when it holds a blank or a
// tab. The splitting has no escape for a double quote: one in the value is
// dropped (WordFault refuses it beforehand).
std::string CommandLineArgument(const std::string& value);

// Command lines of this many characters or more scroll in the status bar.
inline constexpr std::size_t MarqueeThreshold = 64;

}  // namespace kr
