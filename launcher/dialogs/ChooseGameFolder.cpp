// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChooseGameFolder.h"

#include "Factories.h"
#include "Guard.h"
#include "TextConversion.h"

#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

// Lets the player pick one of the found installations or ask for another folder. SetInstallations
// fills the list and found_ in the same order and adds one extra entry at the end, so a row number
// is also an index into found_. After mrOk, GetSelectedFolder turns the current row back into a
// folder, and its empty answer then stands for the extra entry. Ok is enabled only while something
// is selected.
TChooseGameFolder::TChooseGameFolder(kr::Prompts& prompts, QWidget* parent)
    : KDialog("Please select your Quake directory:", 300, 160, parent), prompts_(prompts) {
    setObjectName("ChooseGameFolder");

    FolderList = kr::Place(new QListWidget(this), 4, 4, 293, 125);
    FolderList->setObjectName("FolderList");
    FolderList->setSelectionMode(QAbstractItemView::SingleSelection);
    FolderList->setUniformItemSizes(true);

    Button2 = kr::MakeButton(this, "Button2", "Ok", 4, 132, 100, 25);
    Button1 = kr::MakeButton(this, "Button1", "Cancel", 196, 132, 100, 25);
    SetDialogButtons(Button2, Button1);

    connect(FolderList, &QListWidget::itemSelectionChanged, this,
            [this] { kr::Guarded(prompts_, [this] { FolderListClick(); }); });
    connect(FolderList, &QListWidget::itemDoubleClicked, this,
            [this] { kr::Guarded(prompts_, [this] { Button2Click(); }); });
    kr::OnClick(prompts_, Button1, this, &TChooseGameFolder::Button1Click);
    kr::OnClick(prompts_, Button2, this, &TChooseGameFolder::Button2Click);
}

void TChooseGameFolder::SetInstallations(const std::vector<kr::platform::Installation>& found,
                                         const std::string& proposed) {
    // Clearing and refilling would otherwise run FolderListClick on half-built contents. As no
    // signal arrives, Button2 is enabled by hand at the end.
    QSignalBlocker block(FolderList);
    found_ = found;
    FolderList->clear();
    // Row 0 stays selected when no folder equals the proposed one; with nothing found, that row is
    // "Other folder ...".
    int selected = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        auto* item = new QListWidgetItem(kr::FromLocal(kr::platform::InstallationText(found[i])), FolderList);
        item->setToolTip(kr::FromLocal(found[i].dir));
        if (!proposed.empty() && found[i].dir == proposed) selected = static_cast<int>(i);
    }
    new QListWidgetItem(OtherFolderEntry, FolderList);
    FolderList->setCurrentRow(selected);
    Button2->setEnabled(true);
}

std::string TChooseGameFolder::GetSelectedFolder() const {
    const int row = FolderList->currentRow();
    // With two installations the extra entry is row 2, and 2 >= 2 gives "". The sign is tested
    // first because -1 cast to size_t would be huge. A current row need not be selected, hence the
    // last test.
    if (row < 0 || static_cast<std::size_t>(row) >= found_.size() || FolderList->selectedItems().isEmpty()) return {};
    return found_[static_cast<std::size_t>(row)].dir;
}

void TChooseGameFolder::FolderListClick() { Button2->setEnabled(!FolderList->selectedItems().isEmpty()); }

void TChooseGameFolder::Button1Click() { done(kr::mrCancel); }

void TChooseGameFolder::Button2Click() {
    // The double click does not pass through Button2's enabled state, so the selection is tested
    // here too.
    if (FolderList->selectedItems().isEmpty()) return;
    done(kr::mrOk);
}
