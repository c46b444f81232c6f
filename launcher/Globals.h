// SPDX-License-Identifier: GPL-3.0-or-later
// Launcher-wide state: one instance each for the whole run.
#pragma once

#include "Marquee.h"
#include "SettingsNames.h"
#include "platform/commandline.h"

#include <functional>
#include <string>

namespace kr {

struct LauncherState {
    std::string GameDir;              // the game directory on disk, no trailing '/' (except "/" itself);
                                      // read it through GameDir() below
    std::string GameExeName;          // the game executable: a file name inside GameDir, an engine of the
                                      // system by its bare name, or another engine by its full path
    std::string ConfigKeyPath;        // RootKeyPath + "\\" + the selected configuration's name
    std::string CommandLine;          // the composed game command line
    bool SettingsReady = false;       // start-up finished; the composer does nothing before
    platform::LaunchWrapper Wrapper;  // the composed launch's prefix and variables
    FrameState Frame;                 // the logo's and the marquee's; the composer switches the marquee
    // "QuakeDir" as the store holds it, and the directory on disk it was
    // resolved to: saved back unchanged while GameDir is still that directory.
    std::string StoredGameDir;
    std::string StoredGameDirOnDisk;
    // The demo chooser's choice for the next launch (a demo to play, or the
    // name to record it under); the launch clears it.
    std::string PlayDemo;
    std::string RecordDemo;
};

// The one instance. Windows read and write it; tests reset it between cases.
LauncherState& State();

// The game directory every use takes (lists, script, launch, patch tools):
// State().GameDir, which is the directory on disk. When it no longer names a
// directory (the folder was renamed in letter case while Kestrune runs) it is
// looked up again, each component in any case, and State().GameDir becomes
// what is found; a folder that is gone leaves it as it is.
const std::string& GameDir(LauncherState& state = State());

// The launch as the status bar shows it and "Copy command line" copies it: the
// wrapper's variables and words before CommandLine, or CommandLine alone.
std::string ShownCommandLine(const LauncherState& state = State());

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
class TDemoChoose;
class TTXTView;
class TEditButtons;
class TPlayer;
class TEditConfig;
class TNormalGame;
class TLaunchOptions;
class TGameOptions;
class TChooseGameFolder;
class TServerBrowser;

namespace kr {

// One of the launcher's dialogs, made the first time it is asked for (its
// first showing, or the first reading of its controls), so that the start
// shows the main window without building every dialog before. Read it as a
// pointer to the window; a window put in directly (as tests do) is used as is.
template <typename T>
class FormSlot {
public:
    FormSlot() = default;
    FormSlot(T* form) : form_(form) {}

    // How the window is made when it is first asked for, and what runs once
    // it is there.
    void MakeWith(std::function<T*()> make, std::function<void()> made = {}) {
        make_ = std::move(make);
        made_ = std::move(made);
    }

    T* get() const {
        if (!form_ && make_) {
            form_ = make_();
            if (made_) made_();
        }
        return form_;
    }
    // True once the window is there.
    bool Made() const { return form_ != nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); }

private:
    mutable T* form_ = nullptr;
    std::function<T*()> make_;
    std::function<void()> made_;
};

// The launcher's windows: the main window, made at program start, and its
// dialogs, each made when first needed; all alive until the program ends.
struct LauncherForms {
    TMainForm* MainForm = nullptr;
    FormSlot<TChooseDir> ChooseDir;
    FormSlot<TAboutForm> AboutForm;
    FormSlot<TServerConfig> ServerConfig;
    FormSlot<TClientForm> ClientForm;
    FormSlot<TMapChoose> MapChoose;
    FormSlot<TDemoChoose> DemoChoose;
    FormSlot<TTXTView> TXTView;
    FormSlot<TEditButtons> EditButtons;
    FormSlot<TPlayer> Player;
    FormSlot<TEditConfig> EditConfig;
    FormSlot<TNormalGame> NormalGame;
    FormSlot<TLaunchOptions> LaunchOptions;
    FormSlot<TGameOptions> GameOptions;
    FormSlot<TChooseGameFolder> ChooseGameFolder;
    FormSlot<TServerBrowser> ServerBrowser;
};

LauncherForms& Forms();

}  // namespace kr
