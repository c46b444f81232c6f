// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerDialog.h"

#include "ChoiceItems.h"
#include "GameExecFile.h"
#include "ControlRules.h"
#include "Factories.h"
#include "Guard.h"
#include "Globals.h"
#include "PlayerSetup.h"
#include "regunit.h"
#include "text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TServerConfig::TServerConfig(kr::Prompts& prompts, TPlayer& player, QWidget* parent)
    : kr::KDialog("Server Setup", 153, 179, parent), prompts_(prompts), player_(player) {
    setObjectName("ServerConfig");
    kr::UseDialogFont(this);

    Label3 = kr::MakeLabel(this, "Label3", "Name of Server:", 8, 4);
    Servername = kr::MakeEdit(this, "Servername", 8, 18, 137);

    Label1 = kr::MakeLabel(this, "Label1", "Servertype:", 8, 42);
    ServerType = kr::Place(new QComboBox(this), 8, 56, 137, 22);
    ServerType->setObjectName("ServerType");
    ServerType->addItems(kr::ChoiceItems(kr::Row(kr::Value::ServerType).items));
    ServerType->setCurrentIndex(-1);

    Label2 = kr::MakeLabel(this, "Label2", "Players who can connect:", 8, 80);
    NumOfPlayers = kr::Place(new QComboBox(this), 8, 94, 137, 22);
    NumOfPlayers->setObjectName("NumOfPlayers");
    NumOfPlayers->addItems(kr::ChoiceItems(kr::Row(kr::Value::NumOfPlayers).items));
    NumOfPlayers->setCurrentIndex(-1);

    Button3 = kr::MakeButton(this, "Button3", "PlayerProperities", 8, 121, 137);
    Button1 = kr::MakeButton(this, "Button1", "Ok", 8, 150, 65);
    Button2 = kr::MakeButton(this, "Button2", "Cancel", 80, 150, 65);
    SetDialogButtons(Button1, Button2);

    kr::TabOrder({ServerType, NumOfPlayers, Button1, Button2, Servername, Button3});

    // Ok carries the result OK: it is set before the handler runs, so the
    // dialog closes with OK even when the handler ends with an error.
    connect(Button1, &QPushButton::clicked, this, [this] {
        setResult(kr::mrOk);
        kr::Guarded(prompts_, [this] { Button1Click(); });
        done(kr::mrOk);
    });
    connect(Button2, &QPushButton::clicked, this, [this] { done(kr::mrCancel); });
    kr::OnClick(prompts_, Button3, this, &TServerConfig::Button3Click);
}

// Ok: the player lines, then the server's name behind them, as one script.
void TServerConfig::Button1Click() {
    std::vector<std::string> lines = player_.PlayerLinesOfControls();
    lines.push_back(kr::ServerLine(kr::Text(Servername)));
    const std::string path = player_.GameExecFileToWrite();
    scriptBefore_ = kr::ScriptAsItStands(path);
    kr::WriteGameExecFile(path, lines);
}

void TServerConfig::PutScriptBack() noexcept {
    kr::PutScriptBack(scriptBefore_);
    scriptBefore_ = {};
}

// "PlayerProperities": the player dialog; its result is not used.
void TServerConfig::Button3Click() { prompts_.ShowModal(player_); }
