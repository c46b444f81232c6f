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
class TServerBrowser;
namespace kr {
template <typename T>
class FormSlot;
}

class TClientForm : public kr::KDialog {
    Q_OBJECT
public:
    // player: the player dialog it opens; browser: the server browser, made
    // when first asked for.
    TClientForm(kr::Prompts& prompts, TPlayer& player, kr::FormSlot<TServerBrowser>& browser,
                QWidget* parent = nullptr);

    QLabel* Label1;  // "IP (:Port) of Server to login:"
    QLineEdit* IpEdit;
    QPushButton* Button1;  // "Ok", modal result OK
    QPushButton* Button2;  // "Cancel", modal result Cancel
    QPushButton* Button3;  // "PlayerProperities"
    QPushButton* Button4;  // "Find servers ..."
    QFrame* Bevel1;
    QWidget* Image1;  // decorative picture inside Bevel1

    void Button3Click();
    void Button4Click();

    // Set when "Find servers ..." closed the dialog to join the chosen server:
    // the caller stores the address and launches. Cleared by the caller.
    bool JoinChosen = false;

private:
    kr::Prompts& prompts_;
    TPlayer& player_;
    kr::FormSlot<TServerBrowser>& browser_;
};
