// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChooseMaps.h"

#include "Factories.h"
#include "ListRows.h"
#include "PatchTools.h"
#include "TextConversion.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

// Lists a game's maps and lets the player select several of them. ApplyGame reads the maps unless
// shown_ already names the same game and patch, and it keeps the searched folders for NoMapsText.
// The buttons only end the dialog; the selection stays in the list, where SelectedMapNames
// collects it and GetSelectedMaps joins it into one string.
TMapChoose::TMapChoose(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent)
    : KDialog("Select Maps:", 385, 284, parent), prompts_(prompts), outside_(outside) {
    setObjectName("MapChoose");

    FilesBox = kr::Place(new QTreeWidget(this), 8, 8, 369, 237);
    FilesBox->setObjectName("FilesBox");
    FilesBox->setColumnCount(3);  // the name, the title, where the map comes from
    FilesBox->setHeaderHidden(true);
    FilesBox->setRootIsDecorated(false);
    FilesBox->setUniformRowHeights(true);
    FilesBox->setAllColumnsShowFocus(true);
    FilesBox->setSelectionMode(QAbstractItemView::MultiSelection);  // every click toggles an entry
    FilesBox->setItemDelegate(new kr::FixedRowDelegate(13, 0, FilesBox));
    FilesBox->setColumnWidth(0, kr::UnitsX(96));
    FilesBox->setColumnWidth(1, kr::UnitsX(170));
    Button1 = kr::MakeButton(this, "Button1", "Ok", 8, 252, 85);
    Button2 = kr::MakeButton(this, "Button2", "Cancel", 100, 252, 85);
    SetDialogButtons(Button1, Button2);
    kr::TabOrder({FilesBox, Button1, Button2});

    connect(Button1, &QPushButton::clicked, this, [this] { done(kr::mrOk); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(kr::mrCancel); });
}

bool TMapChoose::ApplyGame(const std::string& gameDir, const std::optional<std::string>& patchDir) {
    auto game = std::make_pair(gameDir, patchDir);
    // Answering true without looking is right because shown_ is set only for a game that had maps.
    // The pair compares the optional too, so no patch differs from a patch with an empty name.
    if (shown_ == game) return true;  // the same list, the same selection
    const kr::GameMapList list = kr::ListGameMaps(gameDir, patchDir);
    FilesBox->clear();
    // Kept even when no map was found, since that is when NoMapsText needs it.
    folders_ = list.folders;
    for (const kr::GameMap& map : list.maps) {
        const QString source = kr::FromLocal(kr::MapSource(map));
        // Column 0 must stay the bare map name: SelectedMapNames reads it back from there.
        auto* item = new QTreeWidgetItem(FilesBox, {kr::FromLocal(map.name), kr::FromLocal(map.title), source});
        item->setToolTip(0, source);
        item->setToolTip(1, kr::FromLocal(map.title));
        item->setToolTip(2, source);
    }
    // A game without maps is read again next time: its maps may come.
    if (list.maps.empty()) shown_.reset();
    else shown_ = std::move(game);
    return !list.maps.empty();
}

std::string TMapChoose::NoMapsText() const {
    std::string text = "No maps were found. Kestrune looked for maps/*.bsp, pak*.pak and *.pk3 in:";
    // Each folder gets a line of its own, so two searched folders make a message of three lines.
    for (const std::string& folder : folders_) text += "\n" + folder;
    return text;
}

std::vector<std::string> TMapChoose::SelectedMapNames() const {
    std::vector<std::string> selected;
    // Walking the rows gives the names in list order, whatever order they were clicked in. With
    // rows e1m1, e1m2 and e1m3, clicking the third and then the first yields e1m1, e1m3.
    for (int row = 0; row < FilesBox->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = FilesBox->topLevelItem(row);
        if (item->isSelected()) selected.push_back(kr::ToLocal(item->text(0)));
    }
    return selected;
}

std::string TMapChoose::GetSelectedMaps() const { return kr::JoinMapNames(SelectedMapNames()); }
