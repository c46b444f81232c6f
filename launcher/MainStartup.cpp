// The main window: start-up, the game directory and executable, and the launch.
#include "MainFormular.h"

#include "BrowseFolder.h"
#include "ConfigNames.h"
#include "ControlRules.h"
#include "Globals.h"
#include "TextConversion.h"
#include "ViewTXTFile.h"
#include "platform/engines.h"
#include "platform/files.h"
#include "platform/process.h"
#include "regunit.h"
#include "text.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <filesystem>

namespace {

// The test of a game directory at later starts: it holds executables, or it
// holds the game data and an engine of the system runs it. A cancelled folder
// browser gives the empty text, which never passes (it would otherwise test
// the root directory).
bool PassesGameDirCheck(const std::string& dir) {
    if (dir.empty()) return false;
    if (kr::platform::FileTest(kr::platform::JoinPath(dir, "*.exe"))) return true;
    return kr::platform::HoldsGameData(dir) && !kr::platform::InstalledEngines().empty();
}

// The test of the game executable: a file of the game directory, an engine
// installed on the system (a bare command name), or a program given by its
// full path.
bool PassesGameExeCheck(const std::string& dir, const std::string& exeName) {
    if (exeName.empty()) return false;
    if (exeName.front() == '/') return kr::platform::IsExecutableFile(exeName);
    return kr::platform::FileTest(kr::platform::JoinPath(dir, exeName)) || kr::platform::IsInstalledEngine(exeName);
}

}  // namespace

void TMainForm::FormActivate() {
    kr::LauncherState& state = kr::State();
    if (RegValueExists(HKEY_LOCAL_MACHINE, kr::RootKeyPath, kr::names::QuakeDir)) {
        kr::UseStoredGameDir(ReadRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, kr::names::QuakeDir));
        ConfigSelect->clear();
        for (const std::string& name : kr::ConfigurationNames()) ConfigSelect->addItem(kr::FromLocal(name));
        // The first item added became selected; until the stored position is
        // read, none is (a bad one leaves none).
        kr::SetItemIndex(ConfigSelect, -1);
        kr::ReadRegIndex(ConfigSelect, kr::RootKeyPath, kr::names::SelectedConfig);
        state.ConfigKeyPath = kr::ConfigurationKeyPath(kr::Text(ConfigSelect));
        LoadConfiguration();
        CheckGameDir();
        CheckGameExe();
    } else if (kr::LastStoreOperationFailed()) {
        // A store that is there but cannot be read now (held locked by another
        // program, a full disk) is no first start: its defaults would replace
        // the player's settings. The store has said why; nothing is written.
        Inform("The settings cannot be read now, so Kestrune ends without changing them. Please start it "
               "again later.");
        close();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return;
    } else {
        Inform("No Settings found in registry. Default settings will be set.");
        state.ConfigKeyPath = kr::ConfigurationKeyPath("Default settings");
        try {
            SetDefaultSettings();
        } catch (const kr::Error&) {
            // Only its last step, the buttons file, can fail here. That file
            // lives in the settings folder: when the folder cannot be made,
            // the store has already said so, once, and the first start goes
            // on; this run keeps its settings in the windows only.
            std::error_code ec;
            if (std::filesystem::is_directory(kr::platform::LauncherDirectory(), ec)) throw;
        }
        do {
            Inform("You must spezify your Quake directory now.");
            kr::UseChosenGameDir(BrowseGameDir(prompts_));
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
    if (PassesGameDirCheck(state.GameDir)) return;
    do {
        Inform("Your Quake directory does not exist or does not include .EXE files. Please choose a different "
               "directory.");
        kr::UseChosenGameDir(BrowseGameDir(prompts_));
    } while (!PassesGameDirCheck(state.GameDir));
}

void TMainForm::CheckGameExe() {
    kr::LauncherState& state = kr::State();
    TTXTView& list = *kr::Forms().TXTView;
    list.ViewMode = false;
    list.ApplyFilePath(state.GameDir);
    if (PassesGameExeCheck(state.GameDir, state.GameExeName)) return;
    do {
        Inform("Your Quake executable file could not be found in your Quake directory. Please select a different "
               "Quake EXE file.");
        if (prompts_.ShowModal(list) == kr::mrOk) state.GameExeName = list.GetSelectedName();
    } while (!PassesGameExeCheck(state.GameDir, state.GameExeName));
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
    kr::UseChosenGameDir(path);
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
