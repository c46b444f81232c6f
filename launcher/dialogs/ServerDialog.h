// SPDX-License-Identifier: GPL-3.0-or-later
// The server dialog "Server Setup".
#pragma once

#include "Dialog.h"
#include "GameExecFile.h"
#include "Prompts.h"

#include <string>

class QLineEdit;
class QComboBox;
class QPushButton;
class QLabel;

class TPlayer;

class TServerConfig : public kr::KDialog {
    Q_OBJECT
public:
    // player: the player dialog it opens, whose script it writes.
    TServerConfig(kr::Prompts& prompts, TPlayer& player, QWidget* parent = nullptr);

    QLabel* Label3;  // "Name of Server:"
    QLineEdit* Servername;
    QLabel* Label1;           // "Servertype:"
    QComboBox* ServerType;    // "dedicated", "listen"
    QLabel* Label2;           // "Players who can connect:"
    QComboBox* NumOfPlayers;  // "2" .. "16"
    QPushButton* Button1;     // "Ok", modal result OK
    QPushButton* Button2;     // "Cancel", modal result Cancel
    QPushButton* Button3;     // "PlayerProperities"

    void Button1Click();
    void Button3Click();

    // The script as the last Ok found it, put back when the window's store
    // then refuses the values that Ok wrote it from.
    void PutScriptBack() noexcept;

private:
    kr::Prompts& prompts_;
    TPlayer& player_;
    kr::ScriptBefore scriptBefore_;
};
