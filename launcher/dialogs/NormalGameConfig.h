// SPDX-License-Identifier: GPL-3.0-or-later
// The normal-game dialog "Setup Normal game".
#pragma once

#include "Dialog.h"
#include "Prompts.h"

class QPushButton;
class TPlayer;

namespace kr {
struct LauncherState;
}

class TNormalGame : public kr::KDialog {
    Q_OBJECT
public:
    // player: the player dialog it opens, whose lines begin its script; state: the
    // game folder of the run.
    TNormalGame(kr::Prompts& prompts, TPlayer& player, kr::LauncherState& state, QWidget* parent = nullptr);

    QPushButton* Button1;  // "Player Properities"
    QPushButton* Button2;  // "Ok"
    QPushButton* Button3;  // "Cancel"

    void Button1Click();
    void Button2Click();
    void Button3Click();
    // When GameDir/EXTRA.CFG exists, writes the script with the player
    // dialog's lines and EXTRA.CFG's lines behind them.
    void WriteScriptWithExtraCfg();

private:
    kr::Prompts& prompts_;
    TPlayer& player_;
    kr::LauncherState& state_;
};
