// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameOptions.h"

#include "LaunchOptions.h"

#include "ChoiceItems.h"
#include "Configuration.h"
#include "ControlRules.h"
#include "Factories.h"
#include "Guard.h"
#include "TextConversion.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

TGameOptions::TGameOptions(kr::Prompts& prompts, kr::SettingsKeeper& settings, TLaunchOptions& launch, QWidget* parent)
    : kr::KDialog("Game options", 361, 257, parent), prompts_(prompts), settings_(settings), launch_(launch) {
    setObjectName("GameOptions");
    kr::UseDialogFont(this);

    Label1 = kr::MakeLabel(this, "Label1", "Skill:", 8, 12);
    Skill = kr::MakeDropDown(this, "Skill", kr::ChoiceItems(kr::Row(kr::Value::Skill).items), 64, 8, 121);
    Button3 = kr::MakeButton(this, "Button3", "No skill", 192, 8, 78, 21);

    // Fullscreen, a window, or whatever the engine is set to (no option); a
    // configuration that never chose shows the engine's choice, which it is.
    Label3 = kr::MakeLabel(this, "Label3", "Screen:", 8, 40);
    DisplayMode =
        kr::MakeDropDown(this, "DisplayMode", kr::ChoiceItems(kr::Row(kr::Value::DisplayMode).items), 64, 36, 121);
    DisplayMode->setPlaceholderText(kr::Row(kr::Value::DisplayMode).items[0]);

    Label2 = kr::MakeLabel(this, "Label2", "Saved game to continue (instead of the maps):", 8, 68);
    SavedGame = kr::MakeEdit(this, "SavedGame", 8, 84, 250);
    Button4 = kr::MakeButton(this, "Button4", "No saved game", 264, 84, 90, 21);
    SaveList = kr::Place(new QListWidget(this), 8, 112, 346, 105);
    SaveList->setObjectName("SaveList");

    Button1 = kr::MakeButton(this, "Button1", "Ok", 192, 224, 78);
    Button2 = kr::MakeButton(this, "Button2", "Cancel", 276, 224, 78);
    SetDialogButtons(Button1, Button2);
    Button5 = kr::MakeButton(this, "Button5", "Advanced ...", 8, 224, 100);
    Button5->setToolTip("A program to start the game through, and environment variables");

    kr::TabOrder({Skill, Button3, DisplayMode, SavedGame, Button4, SaveList, Button1, Button2, Button5});

    connect(Button1, &QPushButton::clicked, this, [this] { done(kr::mrOk); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(kr::mrCancel); });
    kr::OnClick(prompts_, Button3, this, &TGameOptions::Button3Click);
    kr::OnClick(prompts_, Button4, this, &TGameOptions::Button4Click);
    kr::OnClick(prompts_, Button5, this, &TGameOptions::Button5Click);
    connect(SaveList, &QListWidget::itemClicked, this, [this] { kr::Guarded(prompts_, [this] { SaveListClick(); }); });
}

void TGameOptions::ShowSavedGames(const std::vector<kr::SavedGame>& games) {
    games_ = games;
    SaveList->clear();
    for (const kr::SavedGame& game : games_) {
        const QDateTime saved = QFileInfo(kr::FromLocal(game.path)).lastModified();
        const std::string when = saved.isValid() ? kr::ToLocal(saved.toString("yyyy-MM-dd hh:mm")) : "";
        auto* item = new QListWidgetItem(kr::FromLocal(kr::SavedGameLine(game, when)), SaveList);
        if (!game.head.error.empty()) item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
}

// "Advanced ...": the launch options; their OK stores them at once, anything
// else brings back the stored ones, whatever this dialog ends with.
void TGameOptions::Button5Click() {
    if (prompts_.ShowModal(launch_) == kr::mrOk) settings_.SaveSettings(kr::Holder::Launch);
    else settings_.LoadSettings(kr::Holder::Launch);
}

// "No skill": the game starts at the skill it keeps itself.
void TGameOptions::Button3Click() { kr::SetItemIndex(Skill, -1); }

// "No saved game": the launch starts the maps again.
void TGameOptions::Button4Click() { kr::SetText(SavedGame, ""); }

// A save clicked in the list is the one to continue.
void TGameOptions::SaveListClick() {
    const int row = SaveList->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= games_.size()) return;
    const kr::SavedGame& game = games_[static_cast<std::size_t>(row)];
    if (!game.head.error.empty()) return;
    kr::SetText(SavedGame, game.name);
}
