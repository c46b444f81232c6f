// SPDX-License-Identifier: GPL-3.0-or-later
// The game's command line, composed from the values of the controls.
#pragma once

#include <string>

namespace kr {

struct CommandInputs {
    std::string GameExeName;
    bool NoCD = false;
    bool NOJoy = false;
    bool NOSound = false;
    std::string SndQuality;  // displayed texts of the combo boxes ("" without selection)
    std::string ResSelect;
    std::string BPPSelect;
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
// holding what was appended before that step.
void BuildCommandLine(const CommandInputs& in, std::string& out);

// The client options for an address "host[:port]": " +connect" and the host
// (dropped when it has no dot), then " -udpport " and the port when there is one.
std::string ClientOptions(const std::string& ipEdit);

// Command lines of this many characters or more scroll in the status bar.
inline constexpr std::size_t MarqueeThreshold = 64;

}  // namespace kr
