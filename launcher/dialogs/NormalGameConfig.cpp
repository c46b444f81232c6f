// SPDX-License-Identifier: GPL-3.0-or-later
#include "NormalGameConfig.h"

#include "GameExecFile.h"
#include "ControlRules.h"
#include "Factories.h"
#include "Guard.h"
#include "Globals.h"
#include "PlayerSetup.h"

#include <QPushButton>

TNormalGame::TNormalGame(kr::Prompts& prompts, TPlayer& player, kr::LauncherState& state, QWidget* parent)
    : kr::KDialog("Setup Normal game", 184, 104, parent), prompts_(prompts), player_(player), state_(state) {
    setObjectName("NormalGame");
    kr::UseDialogFont(this);

    Button1 = kr::MakeButton(this, "Button1", "Player Properities", 16, 16, 152);
    Button2 = kr::MakeButton(this, "Button2", "Ok", 16, 66, 72);
    Button3 = kr::MakeButton(this, "Button3", "Cancel", 96, 66, 72);
    SetDialogButtons(Button2, Button3);

    kr::TabOrder({Button1, Button2, Button3});

    kr::OnClick(prompts_, Button1, this, &TNormalGame::Button1Click);
    kr::OnClick(prompts_, Button2, this, &TNormalGame::Button2Click);
    kr::OnClick(prompts_, Button3, this, &TNormalGame::Button3Click);
}

// "Player Properities": the player dialog; its result is not used.
void TNormalGame::Button1Click() { prompts_.ShowModal(player_); }

// Ok: the user's extra lines in the script, then close.
void TNormalGame::Button2Click() {
    WriteScriptWithExtraCfg();
    done(kr::mrOk);
}

void TNormalGame::Button3Click() { done(kr::mrCancel); }

// The script a normal game runs, as its launch writes it: the player lines,
// then EXTRA.CFG's lines once, however often Ok is pressed.
void TNormalGame::WriteScriptWithExtraCfg() {
    const std::string extra = kr::FindExtraCfg(kr::GameDir(state_));
    if (extra.empty()) return;  // no EXTRA.CFG: nothing changes
    std::vector<std::string> lines = player_.PlayerLinesOfControls();
    const std::vector<std::string> extraLines = kr::ReadLines(extra);
    lines.insert(lines.end(), extraLines.begin(), extraLines.end());
    kr::WriteGameExecFile(player_.GameExecFileToWrite(), lines);
}
