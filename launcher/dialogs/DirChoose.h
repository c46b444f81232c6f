// SPDX-License-Identifier: GPL-3.0-or-later
// The patch-directory chooser (no caption): the game folder's mods, a
// directory list in the classic style, kept inside the game directory, and
// the one drive it may show.
#pragma once

#include "Dialog.h"
#include "Prompts.h"
#include "Outside.h"

#include <QListWidget>
#include <string>

class QComboBox;
class QPushButton;

namespace kr {

// A list whose entries a person opens by a double-click or Enter (Opened);
// a single click only highlights. Enter without a current entry goes on to
// the dialog, which presses its Ok.
class OpeningList : public QListWidget {
    Q_OBJECT
public:
    explicit OpeningList(QWidget* parent) : QListWidget(parent) {}

signals:
    // The person opened an entry (double-click or Enter).
    void Opened(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

// A directory list in the classic style: the path from the root down to the
// current directory (open folders), then the current directory's
// sub-directories (closed folders), each indented one step below its parent.
// A directory is opened by a double-click or Enter, not by a single click.
class DirectoryList : public OpeningList {
    Q_OBJECT
public:
    explicit DirectoryList(QWidget* parent);

    // Makes dir (absolute) the list's directory and the process's current
    // directory and shows it. An error names a directory that cannot be read;
    // the list then stays as it was.
    void SetDirectory(const std::string& dir);
    const std::string& Directory() const { return directory_; }
    // The directory of an entry.
    std::string PathAt(int row) const;

private:
    std::string directory_;
};

}  // namespace kr

class TChooseDir : public kr::KDialog {
    Q_OBJECT
public:
    TChooseDir(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent = nullptr);

    QComboBox* Drives;
    // The game folder's mods, "title (folder)": a click opens the mod's folder
    // in DirList, a double-click or Enter opens it and closes with Ok.
    kr::OpeningList* ModList;
    kr::DirectoryList* DirList;
    QPushButton* Button1;  // "Ok"
    QPushButton* Button2;  // "Cancel"

    // The window's title: the task of the speed button that opens it.
    static constexpr const char* WindowTitle = "Choose Path of Patch to include";

    // Lists the game directory's mods and opens the directory list at the
    // game directory, the one its choice is kept inside.
    void OpenAt(const std::string& gameDir);

    // A change of the list's directory: it moves there, then DirListChange.
    void ChangeDirectory(const std::string& dir);

    void FormActivate();
    void ModListClick(int row);
    void ModListDblClick(int row);
    void DirListChange();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The folder of a mod in ModList.
    std::string ModPath(int row) const;

    kr::Prompts& prompts_;
    kr::OutsidePrograms& outside_;
    std::string gameDir_;
};
