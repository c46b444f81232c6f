// SPDX-License-Identifier: GPL-3.0-or-later
#include "ViewTXTFile.h"

#include "ControlRules.h"
#include "Factories.h"
#include "Guard.h"
#include "PatchTools.h"
#include "TextConversion.h"
#include "platform/engines.h"
#include "platform/files.h"
#include "platform/process.h"

#include <QEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Shows one list in two modes: a directory's documents, opened one after another in the editor, or
// its executables plus the installed engines, of which one is picked. Each showing runs
// FormActivate, which takes captions and mask from ViewMode and reads the directory again, so
// ViewMode, ProposeFirst and the directory have to be set before the dialog is shown. The left
// button and a double-click both end in Button2Click. After mrOk the caller fetches the choice
// through GetSelectedName, which reads the selection still standing in the list.
constexpr int OtherEngineRole = Qt::UserRole + 1;

struct ModeTexts {
    const char* caption;
    const char* button2;
    const char* button1;
    const char* mask;
};

ModeTexts TextsFor(bool viewMode) {
    if (viewMode) return {"View a Patch file", "View", "Exit", "*.txt;*.diz;*.doc"};
    return {"Select Quake EXE", "Ok", "Cancel", "*.exe"};
}

}  // namespace

TTXTView::TTXTView(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent)
    : KDialog("View a Patch file ...", 212, 188, parent), prompts_(prompts), outside_(outside) {
    setObjectName("TXTView");

    FileList = kr::Place(new QListWidget(this), 4, 4, 205, 153);
    FileList->setObjectName("FileList");
    FileList->setSelectionMode(QAbstractItemView::SingleSelection);
    FileList->setUniformItemSizes(true);
    // The filter sits on the viewport because an item view receives its mouse events there, not on
    // the list widget itself.
    FileList->viewport()->installEventFilter(this);

    Button2 = kr::MakeButton(this, "Button2", "Ok", 4, 160, 100, 25);
    Button1 = kr::MakeButton(this, "Button1", "Cancel", 108, 160, 100, 25);
    SetDialogButtons(Button2, Button1);

    connect(FileList, &QListWidget::itemSelectionChanged, this,
            [this] { kr::Guarded(prompts_, [this] { FileListClick(); }); });
    kr::OnClick(prompts_, Button1, this, &TTXTView::Button1Click);
    kr::OnClick(prompts_, Button2, this, &TTXTView::Button2Click);
}

// This read still uses the mask of the last showing, or "*.exe" before the first; FormActivate
// reads again with the right one.
void TTXTView::ApplyFilePath(const std::string& dir) {
    directory_ = dir;
    kr::platform::ChangeDirectory(dir);
    ReadDirectory();
}

void TTXTView::ReadDirectory() {
    // Clearing and refilling must not reach FileListClick, which enables the left button without
    // looking at the selection.
    QSignalBlocker block(FileList);
    FileList->clear();
    if (directory_.empty()) return;
    for (const std::string& name : kr::platform::ListFiles(directory_, mask_)) FileList->addItem(kr::FromLocal(name));
    if (!ViewMode) AddEngines();
}

// With no engine installed, neither the caption nor the entry for another engine appears.
void TTXTView::AddEngines() {
    const std::vector<kr::platform::Engine> engines = kr::platform::InstalledEngines();
    if (engines.empty()) return;
    auto* caption = new QListWidgetItem(EnginesCaption, FileList);
    caption->setFlags(Qt::ItemIsEnabled);  // a caption: never selected
    QFont bold = FileList->font();
    bold.setBold(true);
    caption->setFont(bold);
    caption->setBackground(FileList->palette().window());
    for (const kr::platform::Engine& engine : engines) {
        auto* item = new QListWidgetItem(kr::FromLocal(engine.name + "  (" + engine.dir + ")"), FileList);
        // The shown text also carries the directory, so the bare command name is kept here for
        // GetSelectedName. Folder files have no such data, which is how FormActivate tells them
        // from engines.
        item->setData(Qt::UserRole, kr::FromLocal(engine.name));
        item->setToolTip(kr::FromLocal(kr::platform::EngineFile(engine)));
    }
    auto* other = new QListWidgetItem(OtherEngineEntry, FileList);
    other->setData(OtherEngineRole, true);
}

// An entry without this role yields an invalid QVariant, which toBool turns into false.
bool TTXTView::OtherEngineSelected() const {
    const QList<QListWidgetItem*> selected = FileList->selectedItems();
    return !selected.isEmpty() && selected.front()->data(OtherEngineRole).toBool();
}

std::string TTXTView::GetSelectedName() const {
    const QList<QListWidgetItem*> selected = FileList->selectedItems();
    if (selected.isEmpty()) return {};
    // Tested before the command name, since this entry has none and its label would be returned as
    // a file name.
    if (OtherEngineSelected()) return otherEngine_;
    // An engine of the system is stored by its command name alone.
    const QVariant command = selected.front()->data(Qt::UserRole);
    return kr::ToLocal(command.isValid() ? command.toString() : selected.front()->text());
}

void TTXTView::FormActivate() {
    const ModeTexts texts = TextsFor(ViewMode);
    setWindowTitle(texts.caption);
    Button2->setText(texts.button2);
    Button1->setText(texts.button1);
    mask_ = texts.mask;
    ReadDirectory();
    // Has to come before the proposal below, whose selection enables the button again.
    Button2->setEnabled(false);
    if (!ViewMode && ProposeFirst) {
        int first = -1;
        // With two programs in rows 0 and 1, the caption in row 2 and an engine in row 3, first
        // becomes 0, the caption is skipped and row 3 wins. Without engines it stays 0.
        for (int row = 0; row < FileList->count(); ++row) {
            const QListWidgetItem* item = FileList->item(row);
            if (item->flags().testFlag(Qt::ItemIsSelectable) && !item->data(OtherEngineRole).toBool()) {
                if (item->data(Qt::UserRole).isValid()) {  // an engine of the system
                    first = row;
                    break;
                }
                if (first < 0) first = row;
            }
        }
        if (first >= 0) FileList->setCurrentRow(first);  // its selection enables Ok
    }
}

void TTXTView::FileListClick() { Button2->setEnabled(true); }

void TTXTView::Button1Click() { done(kr::mrCancel); }

void TTXTView::Button2Click() {
    // The caption set by FormActivate decides the mode here, so this text must match the one in
    // TextsFor.
    if (Button2->text() == "View") {
        // Without a selection the editor is asked for no file at all.
        const std::string name = GetSelectedName();
        outside_.OpenInEditor(name.empty() ? std::string()
                                           : kr::CheckedSystemPath(kr::platform::JoinPath(directory_, name)));
        return;  // the dialog stays open
    }
    if (OtherEngineSelected()) {
        // Another engine by its full path; a cancelled file dialog keeps the list open.
        otherEngine_ = prompts_.OpenFile("Select a Quake engine", "", kr::platform::SystemGamesDirectory);
        if (otherEngine_.empty()) return;
    }
    // A double-click needs no selection, so mrOk can come with an empty GetSelectedName.
    done(kr::mrOk);
}

void TTXTView::showEvent(QShowEvent* event) {
    KDialog::showEvent(event);
    kr::Guarded(prompts_, [this] { FormActivate(); });
}

bool TTXTView::eventFilter(QObject* watched, QEvent* event) {
    // A double-click anywhere in the list, on an entry or not, enabled or not.
    if (watched == FileList->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        kr::Guarded(prompts_, [this] { Button2Click(); });
        // Handled here, the event does not go on to the list's own double-click handling.
        return true;
    }
    return KDialog::eventFilter(watched, event);
}
