// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the patch directory tools. Choosing the patch directory
// and the maps, the patch's documents, its AUTOEXEC.CFG and config.cfg in the
// desktop's editor, and the patch folder in the file manager.
//
// The patch directory is the game directory (kr::GameDir()) joined with the
// text of PatchPath. A text
// that leaves the game directory (absolute, or ".." above it) or names no
// directory is reported as an error; nothing outside the game directory is
// ever opened or created.
#include "MainFormular.h"

#include "ChooseMaps.h"
#include "Composer.h"
#include "ConsoleWords.h"
#include "ControlRules.h"
#include "DirChoose.h"
#include "Globals.h"
#include "GameMaps.h"
#include "Guard.h"
#include "PatchTools.h"
#include "ViewTXTFile.h"
#include "platform/files.h"
#include "text.h"

#include <QLineEdit>
#include <QToolButton>

#include <optional>

namespace {

// The existing regular file that path names, each component in any case.
std::optional<std::string> ExistingFile(const std::string& path) {
    if (!kr::platform::FileTest(path)) return std::nullopt;
    return kr::platform::FindPath(path);
}

// The patch directory that a sub-path names below the game directory, as
// found on disk; an error when it leaves the game directory or names no
// directory.
std::string PatchDirectoryOnDisk(const std::string& gameDir, const std::string& subPath) {
    const auto named = kr::PatchDirectory(gameDir, subPath);
    if (!named)
        throw kr::Error("The patch directory \"" + subPath + "\" is not inside the game directory \"" + gameDir + "\"");
    const auto found = kr::platform::FindPath(*named);
    if (!found || !kr::platform::IsDirectory(*found))
        throw kr::Error("The patch directory \"" + *named + "\" does not exist");
    return *found;
}

// The "notepad.exe " + path command: the desktop's opener for the file.
void OpenInNotepad(kr::OutsidePrograms& outside, const std::string& path) {
    outside.OpenInEditor(kr::CheckedSystemPath(path));
}

// A Yes/No confirmation: true for Yes.
bool Confirm(kr::Prompts& prompts, const std::string& text) {
    return prompts.MessageDlg(text, kr::MsgKind::Confirmation, kr::MsgButtons::YesNo) == kr::mrYes;
}

}  // namespace

void TMainForm::ConnectPatchTools() {
    kr::OnClick(prompts_, SpeedButton5, this, &TMainForm::SpeedButton5Click);
    kr::OnClick(prompts_, SpeedButton6, this, &TMainForm::SpeedButton6Click);
    kr::OnClick(prompts_, SpeedButton7, this, &TMainForm::SpeedButton7Click);
    kr::OnClick(prompts_, SpeedButton8, this, &TMainForm::SpeedButton8Click);
    kr::OnClick(prompts_, SpeedButton9, this, &TMainForm::SpeedButton9Click);
    kr::OnClick(prompts_, SpeedButton10, this, &TMainForm::SpeedButton10Click);
}

// Maps: the maps of the game that the launch starts, id1's and the patch's.
std::optional<std::string> TMainForm::PatchFolderForLists() {
    const std::string gameDir = kr::GameDir();
    const std::string subPath = kr::Text(PatchPath);
    if (subPath.empty()) return std::nullopt;
    const auto named = kr::PatchDirectory(gameDir, subPath);
    if (!named)
        throw kr::Error("The patch directory \"" + subPath + "\" is not inside the game directory \"" + gameDir + "\"");
    return kr::platform::FindPath(*named).value_or(*named);
}

void TMainForm::SpeedButton5Click() {
    TMapChoose& maps = *kr::Forms().MapChoose;
    const std::string gameDir = kr::GameDir();
    const std::optional<std::string> patchDir = PatchFolderForLists();
    if (!maps.ApplyGame(gameDir, patchDir)) {
        prompts_.MessageDlg(maps.NoMapsText(), kr::MsgKind::Information, kr::MsgButtons::Ok);
        return;
    }
    if (prompts_.ShowModal(maps) != kr::mrOk) return;
    // A map whose name would start, end or cut a console command of this
    // engine is not put into the field.
    const kr::CommandLineRule rule = kr::CommandLineRuleOf(kr::State().GameExeName);
    for (const std::string& name : maps.SelectedMapNames()) {
        const std::string fault = kr::WordFault(name, kr::WordPlace::CommandArgument, rule);
        if (!fault.empty())
            throw kr::Error(kr::WordFaultText("map", name, fault) +
                            ". The command line cannot start it: rename its file or start it from the console");
    }
    kr::SetText(LevelEdit, maps.GetSelectedMaps(), [this] { PatchPathChange(); });
}

// The patch directory: the directory last opened in the chooser, relative to
// the game directory.
void TMainForm::SpeedButton6Click() {
    TChooseDir& chooser = *kr::Forms().ChooseDir;
    const std::string gameDir = kr::GameDir();
    chooser.OpenAt(gameDir);
    if (prompts_.ShowModal(chooser) != kr::mrOk) return;
    const std::string subPath = kr::PatchSubPath(chooser.DirList->Directory(), gameDir);
    const std::string fault =
        kr::WordFault(subPath, kr::WordPlace::Option, kr::CommandLineRuleOf(kr::State().GameExeName));
    if (!fault.empty()) throw kr::Error(kr::UnpassablePatchText(subPath, fault));
    kr::SetText(PatchPath, subPath, [this] { PatchPathChange(); });
}

// The patch's documents, in the file list's document mode.
void TMainForm::SpeedButton7Click() {
    const std::string dir = PatchDirectoryOnDisk(kr::GameDir(), kr::Text(PatchPath));
    TTXTView& list = *kr::Forms().TXTView;
    list.ApplyFilePath(dir);
    list.ViewMode = true;
    prompts_.ShowModal(list);
}

// The patch's AUTOEXEC.CFG, else the one of ID1, else a new empty one.
void TMainForm::SpeedButton8Click() {
    const std::string gameDir = kr::GameDir();
    const std::string patch = kr::Text(PatchPath);
    const std::string dir = PatchDirectoryOnDisk(gameDir, patch);
    const std::string file = dir + "/AUTOEXEC.CFG";
    if (const auto found = ExistingFile(file)) {
        OpenInNotepad(outside_, *found);
        return;
    }
    if (Confirm(prompts_, "The file " + file + " of the Patch " + patch + " does not " +
                              "exist. Do you want to use AUTOEXEC.CFG from the ID1 dir instead?")) {
        if (const auto id1 = ExistingFile(kr::platform::JoinPath(gameDir, "ID1/AUTOEXEC.CFG")))
            OpenInNotepad(outside_, *id1);
        else prompts_.MessageDlg("This file doesn't exist, too !!", kr::MsgKind::Error, kr::MsgButtons::Ok);
        return;
    }
    // Quake ports on Linux look the file up in lowercase.
    const std::string created = kr::CheckedSystemPath(dir + "/autoexec.cfg");
    if (!Confirm(prompts_, "Do you want to create a new AUTOEXEC.CFG file for the Patch " + patch + "?")) return;
    kr::platform::CreateEmptyFileInside(created, gameDir);
    OpenInNotepad(outside_, created);
}

// The patch's config.cfg, else a new empty one.
void TMainForm::SpeedButton9Click() {
    const std::string gameDir = kr::GameDir();
    const std::string dir = PatchDirectoryOnDisk(gameDir, kr::Text(PatchPath));
    const std::string file = dir + "/config.cfg";
    if (const auto found = ExistingFile(file)) {
        OpenInNotepad(outside_, *found);
        return;
    }
    kr::CheckedSystemPath(file);  // refused before it is offered
    if (!Confirm(prompts_, "The file " + file + " of the Patch " + kr::Text(PatchPath) + " does not " +
                               "exist. Do you want to create a new one?"))
        return;
    kr::platform::CreateEmptyFileInside(file, gameDir);
    OpenInNotepad(outside_, file);
}

// The patch folder in the desktop's file manager.
void TMainForm::SpeedButton10Click() {
    outside_.OpenFolder(kr::CheckedSystemPath(PatchDirectoryOnDisk(kr::GameDir(), kr::Text(PatchPath))));
}

std::map<std::string, std::string> TMainForm::InstalledMapTitles() {
    const std::string gameDir = kr::GameDir();
    std::optional<std::string> patchDir;
    if (const std::string subPath = kr::Text(PatchPath); !subPath.empty())
        if (const auto named = kr::PatchDirectory(gameDir, subPath))
            patchDir = kr::platform::FindPath(*named).value_or(*named);
    std::map<std::string, std::string> titles;
    for (const kr::GameMap& map : kr::ListGameMaps(gameDir, patchDir).maps) {
        std::string name = map.name;
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        titles[name] = map.title;
    }
    return titles;
}
