/*
 * Builds the server dialog and moves its three values between the widgets, the registry and the
 * game script. Ok has the player dialog's values written to the script first and then appends the
 * server's name, so both dialogs must exist in kr::Forms() by then. Loading and saving the
 * registry values are free functions that reach the dialog the same way; Ok itself does not save
 * them.
 */
#include "ServerDialog.h"

#include "GameExecFile.h"
#include "GameTypeDialogs.h"
#include "Globals.h"
#include "PlayerSetup.h"
#include "regunit.h"
#include "text.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TServerConfig::TServerConfig(kr::Prompts& prompts, kr::OutsidePrograms&, QWidget* parent)
    : kr::KDialog("Server Setup", 153, 179, parent), prompts_(prompts) {
    setObjectName("ServerConfig");
    kr::UseDialogFont(this);

    Label3 = kr::MakeLabel(this, "Label3", "Name of Server:", 8, 4);
    Servername = kr::Place(new QLineEdit(this), 8, 18, 137, 21);
    Servername->setObjectName("Servername");

    Label1 = kr::MakeLabel(this, "Label1", "Servertype:", 8, 42);
    ServerType = kr::Place(new QComboBox(this), 8, 56, 137, 22);
    ServerType->setObjectName("ServerType");
    ServerType->addItems({"dedicated", "listen"});
    // Adding items to an empty box selects the first one; -1 leaves the choice open until settings
    // are loaded.
    ServerType->setCurrentIndex(-1);

    Label2 = kr::MakeLabel(this, "Label2", "Players who can connect:", 8, 80);
    NumOfPlayers = kr::Place(new QComboBox(this), 8, 94, 137, 22);
    NumOfPlayers->setObjectName("NumOfPlayers");
    // The item index is the number of players less two: "2" is item 0 and "16" is item 14.
    for (int players = 2; players <= 16; ++players) NumOfPlayers->addItem(QString::number(players));
    NumOfPlayers->setCurrentIndex(-1);

    Button3 = kr::MakeButton(this, "Button3", "PlayerProperities", 8, 121, 137);
    Button1 = kr::MakeButton(this, "Button1", "Ok", 8, 150, 65);
    Button2 = kr::MakeButton(this, "Button2", "Cancel", 80, 150, 65);

    // The name field comes after Ok and Cancel here, although it stands at the top of the dialog.
    kr::TabOrder({ServerType, NumOfPlayers, Button1, Button2, Servername, Button3});

    // Ok carries the result OK: it is set before the handler runs, so the
    // dialog closes with OK even when the handler ends with an error.
    connect(Button1, &QPushButton::clicked, this, [this] {
        setResult(kr::mrOk);
        kr::Guarded(prompts_, kr::AppTitle, [this] { Button1Click(); });
        done(kr::mrOk);
    });
    // Unlike the player dialog's Cancel, this one does not load the stored values again.
    connect(Button2, &QPushButton::clicked, this, [this] { done(kr::mrCancel); });
    connect(Button3, &QPushButton::clicked, this, [this] { kr::Guarded(prompts_, kr::AppTitle, [this] { Button3Click(); }); });
}

// Ok: the player lines, then the server's name behind them.
void TServerConfig::Button1Click() {
    // This empties the script before writing, so the opposite order would lose the server's name.
    WriteGameExecFile();
    AppendServerName();
}

// "PlayerProperities": the player dialog; its result is not used.
void TServerConfig::Button3Click() { prompts_.ShowModal(*kr::Forms().Player); }

void LoadServerSettings() {
    TServerConfig& dialog = *kr::Forms().ServerConfig;
    const std::string& key = kr::State().ConfigKeyPath;
    kr::SetItemIndex(dialog.ServerType, kr::StrToInt(ReadRegString(HKEY_LOCAL_MACHINE, key, "ServerType")));
    // The stored number is the item index, not the player count: 6 selects "8".
    kr::SetItemIndex(dialog.NumOfPlayers, kr::StrToInt(ReadRegString(HKEY_LOCAL_MACHINE, key, "NumOfPlayers")));
    kr::SetText(dialog.Servername, ReadRegString(HKEY_LOCAL_MACHINE, key, "ServerName"));
}

void SaveServerSettings() {
    TServerConfig& dialog = *kr::Forms().ServerConfig;
    const std::string& key = kr::State().ConfigKeyPath;
    WriteRegString(HKEY_LOCAL_MACHINE, key, "ServerType", kr::IntToStr(dialog.ServerType->currentIndex()));
    WriteRegString(HKEY_LOCAL_MACHINE, key, "NumOfPlayers", kr::IntToStr(dialog.NumOfPlayers->currentIndex()));
    WriteRegString(HKEY_LOCAL_MACHINE, key, "ServerName", kr::Text(dialog.Servername));
}

void AppendServerName() {
    const TServerConfig& dialog = *kr::Forms().ServerConfig;
    // The existing lines stay, so a second call without a fresh WriteGameExecFile would leave two
    // name lines.
    kr::LineWriter file = kr::LineWriter::Append(kr::GameExecFilePath(kr::State().GameDir));
    file.WriteLine(kr::ServerLine(kr::Text(dialog.Servername)));
    file.Close();
}
