// SPDX-License-Identifier: GPL-3.0-or-later
// The client dialog "Setup Client Game".
#pragma once

#include "Dialog.h"
#include "Prompts.h"

#include <string>

class QLineEdit;
class QPushButton;
class QLabel;
class QFrame;

class TPlayer;

class TClientForm : public kr::KDialog {
    Q_OBJECT
public:
    // player: the player dialog it opens.
    TClientForm(kr::Prompts& prompts, TPlayer& player, QWidget* parent = nullptr);

    QLabel* Label1;  // "IP (:Port) of Server to login:"
    QLineEdit* IpEdit;
    QPushButton* Button1;  // "Ok", modal result OK
    QPushButton* Button2;  // "Cancel", modal result Cancel
    QPushButton* Button3;  // "PlayerProperities"
    QFrame* Bevel1;
    QWidget* Image1;  // decorative picture inside Bevel1

    void Button3Click();

private:
    kr::Prompts& prompts_;
    TPlayer& player_;
};
