// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChooseDemos.h"

#include "ControlRules.h"
#include "Factories.h"
#include "Guard.h"
#include "ListRows.h"
#include "TextConversion.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

// Lists a game's demos and ends with either one to play or a name to record. ApplyGame fills the
// table and clears both results; the Play or Record handler then sets one of them and closes with
// mrOk, so the caller can tell the two apart by which string is filled. Changes of the selection
// and of the typed name run small handlers that enable the matching button. IsDemoName is the test
// behind the Record button.
bool IsDemoName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    // The cast to unsigned char matters where char is signed: a byte above 127 would reach isalnum
    // as a negative value, which is undefined behaviour.
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

TDemoChoose::TDemoChoose(kr::Prompts& prompts, QWidget* parent)
    : KDialog("Select Demo:", 385, 312, parent), prompts_(prompts) {
    setObjectName("DemoChoose");

    DemosBox = kr::Place(new QTreeWidget(this), 8, 8, 369, 237);
    DemosBox->setObjectName("DemosBox");
    DemosBox->setColumnCount(4);
    DemosBox->setHeaderLabels({"Demo", "Map", "Title", "Source"});
    DemosBox->setRootIsDecorated(false);
    DemosBox->setUniformRowHeights(true);
    DemosBox->setAllColumnsShowFocus(true);
    DemosBox->setSelectionMode(QAbstractItemView::SingleSelection);
    DemosBox->setItemDelegate(new kr::FixedRowDelegate(13, 0, DemosBox));
    DemosBox->setColumnWidth(0, kr::UnitsX(70));
    DemosBox->setColumnWidth(1, kr::UnitsX(60));
    DemosBox->setColumnWidth(2, kr::UnitsX(130));
    RecordLabel = kr::MakeLabel(this, "RecordLabel", "Record the next launch as:", 8, 255);
    RecordName = kr::MakeEdit(this, "RecordName", 172, 252, 113);
    RecordButton = kr::MakeButton(this, "RecordButton", "Record", 292, 250, 85);
    PlayButton = kr::MakeButton(this, "PlayButton", "Play", 8, 280, 85);
    CancelButton = kr::MakeButton(this, "CancelButton", "Cancel", 100, 280, 85);
    SetDialogButtons(PlayButton, CancelButton);
    kr::TabOrder({DemosBox, PlayButton, RecordName, RecordButton, CancelButton});

    connect(DemosBox, &QTreeWidget::itemSelectionChanged, this,
            [this] { kr::Guarded(prompts_, [this] { DemosBoxSelectionChange(); }); });
    // Activation, such as Enter or a double click on a row, takes the same path as the Play
    // button.
    connect(DemosBox, &QTreeWidget::itemActivated, this,
            [this] { kr::Guarded(prompts_, [this] { PlayButtonClick(); }); });
    kr::OnClick(prompts_, PlayButton, this, &TDemoChoose::PlayButtonClick);
    kr::OnClick(prompts_, RecordButton, this, &TDemoChoose::RecordButtonClick);
    kr::OnEdit(prompts_, RecordName, this, &TDemoChoose::RecordNameChange);
    connect(CancelButton, &QPushButton::clicked, this, [this] { done(kr::mrCancel); });
}

// Rebuilds the whole table on every call, so an earlier selection is lost, but the text in
// RecordName stays as typed.
bool TDemoChoose::ApplyGame(const std::string& gameDir, const std::optional<std::string>& patchDir, bool canRecord) {
    const kr::GameDemoList list = kr::ListGameDemos(gameDir, patchDir);
    DemosBox->clear();
    for (const kr::GameDemo& demo : list.demos) {
        const QString source = kr::FromLocal(demo.folder + ": " + demo.where);
        auto* item = new QTreeWidgetItem(DemosBox, {kr::FromLocal(demo.name), kr::FromLocal(demo.map),
                                                    kr::FromLocal(demo.title), source});
        item->setToolTip(2, kr::FromLocal(demo.title));
        item->setToolTip(3, source);
    }
    // Has to be set before RecordNameChange runs below, which reads it.
    canRecord_ = canRecord;
    PlayChosen.clear();
    RecordChosen.clear();
    RecordName->setToolTip(canRecord ? QString()
                                     : "Recording needs a map that the launch starts: type one in \"Maps to "
                                       "include\" (a saved game or a client game starts none)");
    RecordName->setEnabled(canRecord);
    RecordLabel->setEnabled(canRecord);
    // Both handlers are called directly because the signals may not come: clearing a table with
    // nothing selected changes no selection, and RecordName's text is not touched here although
    // canRecord may differ from last time.
    DemosBoxSelectionChange();
    RecordNameChange();
    return !list.demos.empty();
}

void TDemoChoose::DemosBoxSelectionChange() { PlayButton->setEnabled(!DemosBox->selectedItems().isEmpty()); }

// Both conditions must hold: with a map to record, "e1m1-run_2" enables the button, while "my run"
// does not because of its blank.
void TDemoChoose::RecordNameChange() { RecordButton->setEnabled(canRecord_ && IsDemoName(kr::Text(RecordName))); }

void TDemoChoose::PlayButtonClick() {
    const QList<QTreeWidgetItem*> selected = DemosBox->selectedItems();
    // A row can be activated without the Play button being enabled, so the selection is checked
    // again here.
    if (selected.isEmpty()) return;
    // Column 0 holds the demo's name as ApplyGame put it there; the source in column 3 is not
    // passed on.
    PlayChosen = kr::ToLocal(selected.front()->text(0));
    done(kr::mrOk);
}

void TDemoChoose::RecordButtonClick() {
    // The button's state carries the result of RecordNameChange, so RecordChosen only receives a
    // name that passed IsDemoName while recording was possible.
    if (!RecordButton->isEnabled()) return;
    RecordChosen = kr::Text(RecordName);
    done(kr::mrOk);
}
