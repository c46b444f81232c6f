// SPDX-License-Identifier: GPL-3.0-or-later
// The file-list dialog: picks the game executable (ViewMode false) or opens
// the documents of a patch directory in the editor (ViewMode true). Below the
// executables of the game directory the executable list shows the Quake
// engines installed on the system, under a caption of their own, and an entry
// that takes another engine by its full path.
#pragma once

#include "Dialog.h"
#include "Prompts.h"
#include "Outside.h"

#include <string>

class QListWidget;
class QPushButton;

class TTXTView : public kr::KDialog {
    Q_OBJECT
public:
    TTXTView(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent = nullptr);

    QListWidget* FileList;
    QPushButton* Button1;  // right: "Cancel" / "Exit"
    QPushButton* Button2;  // left: "Ok" / "View"

    bool ViewMode = false;  // false: pick the game executable; true: view patch documents
    // In the executable list: each showing selects a first choice, so that
    // Enter takes it (the first start): the first engine of the system, else
    // the folder's first program.
    bool ProposeFirst = false;

    // Points the list at a directory, which becomes the current directory, and reads it.
    void ApplyFilePath(const std::string& dir);
    // The caption above the engines of the system in the executable list.
    static constexpr const char* EnginesCaption = "Engines on this system:";
    // The last entry of the engines: Ok asks for another engine by its full path.
    static constexpr const char* OtherEngineEntry = "Other engine ...";

    // The selected entry's text, "" when none is selected; for an engine of
    // the system its command name.
    std::string GetSelectedName() const;

    void FormActivate();  // on every showing
    void FileListClick();
    void Button1Click();
    void Button2Click();  // also a double-click anywhere in the list

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReadDirectory();
    void AddEngines();
    bool OtherEngineSelected() const;

    kr::Prompts& prompts_;
    kr::OutsidePrograms& outside_;
    std::string directory_;
    std::string mask_ = "*.exe";
    std::string otherEngine_;  // the full path chosen through "Other engine ..."
};
