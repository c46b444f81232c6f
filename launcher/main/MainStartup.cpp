// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: start-up, the game directory and executable, and the launch.
#include "MainFormular.h"

#include "BrowseFolder.h"
#include "ChooseGameFolder.h"
#include "Composer.h"
#include "ConfigNames.h"
#include "ControlRules.h"
#include "GameExecFile.h"
#include "GameLaunch.h"
#include "PatchTools.h"
#include "Globals.h"
#include "PlayerSetup.h"
#include "StoredCommand.h"
#include "TextConversion.h"
#include "ViewTXTFile.h"
#include "platform/engines.h"
#include "platform/files.h"
#include "platform/flatpak.h"
#include "platform/installations.h"
#include "platform/lowercase.h"
#include "platform/process.h"
#include "regunit.h"
#include "text.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QStringList>
#include <QTimer>
#include <filesystem>

namespace {

// The later starts' test of the game directory, with the engine chosen by its
// full path.
bool PassesLaterStartCheck(const std::string& dir) { return kr::PassesGameDirCheck(dir, kr::State().GameExeName); }

// Why a chosen folder is refused, in the words of what it lacks.
std::string RefusalOf(const std::string& dir) {
    if (dir.empty() || !kr::platform::IsDirectory(dir)) return "The folder \"" + dir + "\" does not exist.";
    if (!kr::platform::HoldsGameData(dir))
        return "The folder \"" + dir + "\" holds no id1 folder, so it is no Quake directory.";
    return "The folder \"" + dir +
           "\" holds the game's id1 folder, but no engine found: none in the folder and none "
           "installed on the system (such as quakespasm).";
}

// The installations of this system, with the game folder in use among them
// while it passes.
std::vector<kr::platform::Installation> FoundInstallations() {
    std::vector<std::string> added;
    if (PassesLaterStartCheck(kr::State().GameDir)) added.push_back(kr::State().GameDir);
    return kr::platform::FindInstallations(kr::platform::SystemInstallationPlaces(added));
}

}  // namespace

void TMainForm::FormActivate() {
    kr::LauncherState& state = kr::State();
    if (RegValueExists(HKEY_LOCAL_MACHINE, kr::RootKeyPath, kr::names::QuakeDir)) {
        kr::UseStoredGameDir(ReadRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, kr::names::QuakeDir));
        ConfigSelect->clear();
        // All names at once: the box takes thousands in one insertion, not one at a time.
        QStringList names;
        for (const std::string& name : kr::ConfigurationNames()) names.append(kr::FromLocal(name));
        ConfigSelect->addItems(names);
        // The first item added became selected; until the stored position is
        // read, none is (a bad one leaves none).
        kr::SetItemIndex(ConfigSelect, -1);
        kr::ReadRegIndex(ConfigSelect, kr::RootKeyPath, kr::names::SelectedConfig);
        state.ConfigKeyPath = kr::ConfigurationKeyPath(kr::Text(ConfigSelect));
        LoadConfiguration();
        if (!CheckGameDir()) return;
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
        const GameDirAnswer answer =
            AskForGameDir("You must spezify your Quake directory now.", kr::platform::IsGameDir);
        if (answer == GameDirAnswer::Quit) return;
        TTXTView& list = *kr::Forms().TXTView;
        list.ViewMode = false;
        list.ApplyFilePath(state.GameDir);
        if (answer == GameDirAnswer::FolderAndEngine) {
            list.FileList->clearSelection();  // the engine chosen by its path stands
        } else {
            list.ProposeFirst = true;  // Enter takes an engine
            do {
                Inform("Now you must spezify your Quake executable file.");
            } while (prompts_.ShowModal(list) != kr::mrOk);
            list.ProposeFirst = false;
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
    if (PassesLaterStartCheck(kr::GameDir())) return true;
    return AskForGameDir("Your Quake directory does not exist or does not include .EXE files. Please choose a "
                         "different directory.",
                         PassesLaterStartCheck) != GameDirAnswer::Quit;
}

// After the message, the installations found (ChooseGameFolder) or, with
// none or for "Other folder ...", the folder browser, until a folder passes;
// a refused one is said with what it lacks. Cancel asks whether to quit, so
// a player without the game can leave; a folder with the game's data but no
// engine offers to pick the engine's program by its path.
TMainForm::GameDirAnswer TMainForm::AskForGameDir(const std::string& message, bool (*passes)(const std::string&)) {
    kr::LauncherState& state = kr::State();
    for (;;) {
        Inform(message);
        const std::string chosen = ChooseGameFolder(kr::GameDir());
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
        Inform(RefusalOf(state.GameDir));
    }
}

std::string TMainForm::ChooseGameFolder(const std::string& proposed) {
    const std::vector<kr::platform::Installation> found = FoundInstallations();
    if (found.empty()) return BrowseGameDir(prompts_, proposed);
    TChooseGameFolder& chooser = *kr::Forms().ChooseGameFolder;
    chooser.SetInstallations(found, proposed);
    if (prompts_.ShowModal(chooser) != kr::mrOk) return {};
    const std::string folder = chooser.GetSelectedFolder();
    return folder.empty() ? BrowseGameDir(prompts_, proposed) : folder;
}

// The engine starts in the game folder's view of lower-case names when its
// names need one; the player hears of it once, at the launch that first
// makes it, before the game starts.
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
    list.ApplyFilePath(kr::GameDir());
    if (kr::PassesGameExeCheck(state.GameDir, state.GameExeName)) return;
    do {
        Inform("Your Quake executable file could not be found in your Quake directory. Please select a different "
               "Quake EXE file.");
        if (prompts_.ShowModal(list) == kr::mrOk) state.GameExeName = list.GetSelectedName();
    } while (!kr::PassesGameExeCheck(state.GameDir, state.GameExeName));
}

void TMainForm::ConfigClick() {
    kr::LauncherState& state = kr::State();
    TTXTView& list = *kr::Forms().TXTView;
    list.ViewMode = false;
    list.ApplyFilePath(kr::GameDir());
    if (prompts_.ShowModal(list) == kr::mrOk) state.GameExeName = list.GetSelectedName();
    ComposeCommandLine();
}

void TMainForm::Button6Click() {
    const std::string path = ChooseGameFolder(kr::GameDir());
    if (path.empty()) return;
    kr::UseChosenGameDir(path);
    if (!CheckGameDir()) return;
    CheckGameExe();
}

// ---------------------------------------------------------------------------
// Launch

// The game starts first; then the launcher minimises and goes to the tray,
// which costs the window system's round trips the game need not wait for.
void TMainForm::LaunchClick() {
    SaveMainSettingsIfLoaded();
    ComposeCommandLine();
    // A value that would start, end or split a console command of the game
    // (a folder, map or demo named so outside) starts nothing.
    kr::CommandInputs in = CommandInputsFromControls();
    in.PlayDemo = kr::State().PlayDemo;
    in.RecordDemo = kr::State().RecordDemo;
    if (const auto unpassable = kr::UnpassableValue(in))
        throw kr::Error(kr::UnpassableText(*unpassable) + ". Nothing was started");
    // A problem of the directory or the executable starts nothing and shows
    // nothing: start-up has checked them with its prompts already. The
    // launch options' problems are said: no check has seen them before; and
    // so is a start that the system refused. The console script is written
    // from the values the controls hold, those of the configuration launched.
    const kr::LauncherState& state = kr::State();
    kr::UnpassableInput unpassable;
    const kr::LaunchProblem problem =
        kr::LaunchGame(kr::GameDir(), state.GameExeName, state.CommandLine, state.Wrapper,
                       {kr::platform::ChangeDirectory,
                        [this](const std::string& commandLine, const kr::platform::LaunchWrapper& wrapper) {
                            return outside_.WinExec(commandLine, wrapper);
                        },
                        kr::platform::FindsProgramToStart,
                        [this](const std::string& dir) {
                            return kr::platform::EngineBaseFolder(dir, [this](const std::string& m) { Inform(m); });
                        },
                        [this] {
                            const std::string script = kr::Forms().Player->GameExecFileToWrite();
                            kr::WriteLaunchScript(script, ValuesOfControls(), kr::GameDir());
                        },
                        kr::platform::WrappedProgramWord},
                       &unpassable);
    if (problem == kr::LaunchProblem::NoPrefixProgram)
        throw kr::Error("The program \"" + state.Wrapper.prefix.front() +
                        "\" that \"Advanced ...\" starts the game through is not installed");
    if (problem == kr::LaunchProblem::BadEnvironment)
        throw kr::Error("The environment variable \"" + *kr::platform::BadEnvironmentWord(state.Wrapper) +
                        "\" of \"Advanced ...\" is no NAME=value");
    if (problem == kr::LaunchProblem::UnpassableProgram)
        throw kr::Error(kr::UnpassableText(unpassable) +
                        " (the launch prefix of \"Advanced ...\" gives the game its whole path). Nothing was started");
    if (problem == kr::LaunchProblem::NotStarted)
        throw kr::Error("The game could not be started: " + state.CommandLine);
    // The demo chooser's choice was for this launch alone.
    kr::LauncherState& after = kr::State();
    if (!after.PlayDemo.empty() || !after.RecordDemo.empty()) {
        after.PlayDemo.clear();
        after.RecordDemo.clear();
        ComposeCommandLine();
    }
    // Straight to the tray, not minimised first: a minimise asked of the
    // window manager marks the window to map minimised, and the window
    // withdrawn at once keeps that mark, so the tray's click brought it back
    // minimised (and so to the tray again) whenever the window manager read
    // the mark before the restore cleared it. Without a tray it minimises.
    if (isVisible() && !HideToTray()) showMinimized();
}
