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

#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <filesystem>

namespace {

// The test of a game directory at later starts: it holds executables, or it
// holds the game data and an engine runs it (one of the system, or the
// program chosen by its full path). A cancelled folder browser gives the
// empty text, which never passes (it would otherwise test the root directory).
bool PassesGameDirCheck(const std::string& dir) {
    if (dir.empty()) return false;
    if (kr::platform::FileTest(kr::platform::JoinPath(dir, "*.exe"))) return true;
    if (!kr::platform::HoldsGameData(dir)) return false;
    const std::string& exeName = kr::State().GameExeName;
    const bool engineByPath = !exeName.empty() && exeName.front() == '/' && kr::platform::IsExecutableFile(exeName);
    return engineByPath || !kr::platform::InstalledEngines().empty();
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
        if (!CheckGameDir()) return;
        CheckGameExe();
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
        const GameDirAnswer answer =
            AskForGameDir("You must spezify your Quake directory now.", kr::platform::IsGameDir);
        if (answer == GameDirAnswer::Quit) return;
        TTXTView& list = *kr::Forms().TXTView;
        list.ViewMode = false;
        list.ApplyFilePath(state.GameDir);
        if (answer == GameDirAnswer::FolderAndEngine) {
            list.FileList->clearSelection();  // the engine chosen by its path stands
        } else {
            do {
                Inform("Now you must spezify your Quake executable file.");
            } while (prompts_.ShowModal(list) != kr::mrOk);
            state.GameExeName = list.GetSelectedName();
        }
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

bool TMainForm::CheckGameDir() {
    if (PassesGameDirCheck(kr::State().GameDir)) return true;
    return AskForGameDir("Your Quake directory does not exist or does not include .EXE files. Please choose a "
                         "different directory.",
                         PassesGameDirCheck) != GameDirAnswer::Quit;
}

// The folder browser, after the message, until a folder passes. Cancel asks
// whether to quit, so a player without the game can leave; a folder with the
// game's data but no engine offers to pick the engine's program by its path.
TMainForm::GameDirAnswer TMainForm::AskForGameDir(const std::string& message,
                                                  bool (*passes)(const std::string&)) {
    kr::LauncherState& state = kr::State();
    for (;;) {
        Inform(message);
        const std::string chosen = BrowseGameDir(prompts_, state.GameDir);
        if (chosen.empty()) {
            if (prompts_.MessageDlg(QuitQuestion, kr::MsgKind::Confirmation, kr::MsgButtons::YesNo) == kr::mrYes) {
                QCoreApplication::exit(0);  // nothing more is written
                return GameDirAnswer::Quit;
            }
            continue;
        }
        kr::UseChosenGameDir(chosen);
        if (passes(state.GameDir)) return GameDirAnswer::Folder;
        if (kr::platform::HoldsGameData(state.GameDir) && ChooseEngineProgram()) return GameDirAnswer::FolderAndEngine;
    }
}

// The game's data without an engine to run it: the engine's program by its
// full path, as "Other engine ..." of the executable list picks it.
bool TMainForm::ChooseEngineProgram() {
    if (prompts_.MessageDlg(NoEngineQuestion, kr::MsgKind::Confirmation, kr::MsgButtons::YesNo) != kr::mrYes)
        return false;
    const std::string program = prompts_.OpenFile("Select a Quake engine", "", kr::platform::SystemGamesDirectory);
    if (program.empty() || !kr::platform::IsExecutableFile(program)) return false;
    kr::State().GameExeName = program;
    return true;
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
    const std::string path = BrowseGameDir(prompts_, kr::State().GameDir);
    if (path.empty()) return;
    kr::UseChosenGameDir(path);
    if (!CheckGameDir()) return;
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
