// SPDX-License-Identifier: GPL-3.0-or-later
// The normal-game dialog "Setup Normal game".
#pragma once

#include "Dialog.h"
#include "Prompts.h"
#include "Outside.h"

class QPushButton;

class TNormalGame : public kr::KDialog {
    Q_OBJECT
public:
    TNormalGame(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent = nullptr);

    QPushButton* Button1;  // "Player Properities"
    QPushButton* Button2;  // "Ok"
    QPushButton* Button3;  // "Cancel"

    void Button1Click();
    void Button2Click();
    void Button3Click();
    // Appends the lines of GameDir/EXTRA.CFG to GameDir/id1/kr.cfg.
    void AppendExtraCfg();

private:
    kr::Prompts& prompts_;
};
