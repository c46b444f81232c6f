// SPDX-License-Identifier: GPL-3.0-or-later
// Launcher-wide state: one instance each for the whole run.
#pragma once

#include "Marquee.h"
#include "SettingsNames.h"

#include <string>

namespace kr {

struct LauncherState {
    std::string GameDir;        // the game directory on disk, no trailing '/' (except "/" itself)
    std::string GameExeName;    // the game executable: a file name inside GameDir, an engine of the
                                // system by its bare name, or another engine by its full path
    std::string ConfigKeyPath;  // RootKeyPath + "\\" + the selected configuration's name
    std::string CommandLine;    // the composed game command line
    bool SettingsReady = false; // start-up finished; the composer does nothing before
    FrameState Frame;           // the logo's and the marquee's; the composer switches the marquee
    // "QuakeDir" as the store holds it, and the directory on disk it was
    // resolved to: saved back unchanged while GameDir is still that directory.
    std::string StoredGameDir;
    std::string StoredGameDirOnDisk;
};

// The one instance. Windows read and write it; tests reset it between cases.
LauncherState& State();

// GameDir from "QuakeDir" of the store: resolved once to the directory on disk
// (each component matched as the file tests match it), which every use then
// takes (current directory, lists, script, launch).
void UseStoredGameDir(const std::string& stored);

// GameDir from the folder browser, resolved the same way.
void UseChosenGameDir(const std::string& chosen);

// The text "QuakeDir" is saved as: what the store held while GameDir is
// still the directory it named, GameDir otherwise.
std::string GameDirToSave();

}  // namespace kr

class TMainForm;
class TChooseDir;
class TAboutForm;
class TServerConfig;
class TClientForm;
class TMapChoose;
class TTXTView;
class TEditButtons;
class TPlayer;
class TEditConfig;
class TNormalGame;

namespace kr {

// The launcher's windows, created once at program start in this order (the
// main window first) and alive until the program ends.
struct LauncherForms {
    TMainForm* MainForm = nullptr;
    TChooseDir* ChooseDir = nullptr;
    TAboutForm* AboutForm = nullptr;
    TServerConfig* ServerConfig = nullptr;
    TClientForm* ClientForm = nullptr;
    TMapChoose* MapChoose = nullptr;
    TTXTView* TXTView = nullptr;
    TEditButtons* EditButtons = nullptr;
    TPlayer* Player = nullptr;
    TEditConfig* EditConfig = nullptr;
    TNormalGame* NormalGame = nullptr;
};

LauncherForms& Forms();

}  // namespace kr
