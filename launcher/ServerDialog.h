// The server dialog "Server Setup".
#pragma once

#include "Controls.h"
#include "Outside.h"

class QLineEdit;
class QComboBox;
class QPushButton;

class TServerConfig : public kr::KDialog {
    Q_OBJECT
public:
    TServerConfig(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent = nullptr);

    QLineEdit* Servername;
    QComboBox* ServerType;    // "dedicated", "listen"
    QComboBox* NumOfPlayers;  // "2" .. "16"
    QPushButton* Button1;     // "Ok", modal result OK
    QPushButton* Button2;     // "Cancel", modal result Cancel
    QPushButton* Button3;     // "PlayerProperities"

    void Button1Click();
    void Button3Click();

private:
    kr::Prompts& prompts_;
};

// "ServerType", "NumOfPlayers", "ServerName" of ConfigKeyPath.
void LoadServerSettings();
void SaveServerSettings();
// Appends the "hostname " line to GameDir/id1/kr.cfg (which must exist).
void AppendServerName();
