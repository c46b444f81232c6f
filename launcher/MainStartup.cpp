// The main window: start-up, the game directory and executable, and the launch.
#include "MainFormular.h"

#include "BrowseFolder.h"
#include "ControlRules.h"
#include "Globals.h"
#include "TextConversion.h"
#include "ViewTXTFile.h"
#include "platform/files.h"
#include "platform/process.h"
#include "regunit.h"
#include "text.h"

#include <QComboBox>

namespace {

// The test of a game directory at later starts. A cancelled folder browser
// gives the empty text, which never passes (it would otherwise test the root
// directory).
bool HoldsExecutables(const std::string& dir) {
    return !dir.empty() && kr::platform::FileTest(kr::platform::JoinPath(dir, "*.exe"));
}

}  // namespace

void TMainForm::FormActivate() {
    kr::LauncherState& state = kr::State();
    if (RegValueExists(HKEY_LOCAL_MACHINE, kr::RootKeyPath, kr::names::QuakeDir)) {
        state.GameDir = ReadRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, kr::names::QuakeDir);
        ConfigSelect->clear();
        for (int index = 0;; ++index) {
            const std::string name = GetSubKeyName(HKEY_LOCAL_MACHINE, kr::RootKeyPath, index);
            if (name.empty()) break;
            ConfigSelect->addItem(kr::FromLocal(name));
        }
        kr::ReadRegIndex(ConfigSelect, kr::RootKeyPath, kr::names::SelectedConfig);
        state.ConfigKeyPath = kr::ConfigurationKeyPath(kr::Text(ConfigSelect));
        LoadConfiguration();
        CheckGameDir();
        CheckGameExe();
    } else {
        Inform("No Settings found in registry. Default settings will be set.");
        state.ConfigKeyPath = kr::ConfigurationKeyPath("Default settings");
        SetDefaultSettings();
        do {
            Inform("You must spezify your Quake directory now.");
            state.GameDir = BrowseGameDir(prompts_);
        } while (state.GameDir.empty() || !kr::platform::IsGameDir(state.GameDir));
        TTXTView& list = *kr::Forms().TXTView;
        list.ViewMode = false;
        list.ApplyFilePath(state.GameDir);
        do {
            Inform("Now you must spezify your Quake executable file.");
        } while (prompts_.ShowModal(list) != kr::mrOk);
        state.GameExeName = list.GetSelectedName();
        SaveMainSettings();
        ConfigSelect->clear();
        ConfigSelect->addItem("Default settings");
        kr::SetItemIndex(ConfigSelect, 0);
        StoreSelectedConfig();
        ComposeCommandLine();  // does nothing yet: SettingsReady is still false
    }
    state.SettingsReady = true;
    PatchPathChange();
}


// ---------------------------------------------------------------------------
// Game directory and executable

void TMainForm::CheckGameDir() {
    kr::LauncherState& state = kr::State();
    if (HoldsExecutables(state.GameDir)) return;
    do {
        Inform("Your Quake directory does not exist or does not include .EXE files. Please choose a different "
               "directory.");
        state.GameDir = BrowseGameDir(prompts_);
    } while (!HoldsExecutables(state.GameDir));
}

void TMainForm::CheckGameExe() {
    kr::LauncherState& state = kr::State();
    TTXTView& list = *kr::Forms().TXTView;
    list.ViewMode = false;
    list.ApplyFilePath(state.GameDir);
    if (kr::platform::FileTest(kr::platform::JoinPath(state.GameDir, state.GameExeName))) return;
    do {
        Inform("Your Quake executable file could not be found in your Quake directory. Please select a different "
               "Quake EXE file.");
        if (prompts_.ShowModal(list) == kr::mrOk) state.GameExeName = list.GetSelectedName();
    } while (!kr::platform::FileTest(kr::platform::JoinPath(state.GameDir, state.GameExeName)));
}

void TMainForm::ConfigClick() {
    kr::LauncherState& state = kr::State();
    TTXTView& list = *kr::Forms().TXTView;
    list.ViewMode = false;
    list.ApplyFilePath(state.GameDir);
    if (prompts_.ShowModal(list) == kr::mrOk) state.GameExeName = list.GetSelectedName();
    ComposeCommandLine();
}

void TMainForm::Button6Click() {
    const std::string path = BrowseGameDir(prompts_);
    if (path.empty()) return;
    kr::State().GameDir = path;
    CheckGameDir();
    CheckGameExe();
}

// ---------------------------------------------------------------------------
// Launch

void TMainForm::LaunchClick() {
    SaveMainSettingsIfLoaded();
    ComposeCommandLine();
    if (isVisible()) {
        showMinimized();
        HideToTray();
    }
    const kr::LauncherState& state = kr::State();
    if (state.CommandLine.empty()) return;  // start-up never finished: nothing to start
    // A directory name longer than the system's buffer would name another
    // directory when cut, so such a GameDir starts nothing, as a missing one.
    if (state.GameDir.size() > kr::MaxSystemText) return;
    if (!kr::platform::ChangeDirectory(state.GameDir)) return;
    outside_.WinExec(kr::CutBytes(state.CommandLine, kr::MaxSystemText));
}
