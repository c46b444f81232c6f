// The player dialog "Player Properities": name, colours and mouse look.
#pragma once

#include "Controls.h"
#include "Outside.h"

class QLineEdit;
class QComboBox;
class QCheckBox;
class QPushButton;

class TPlayer : public kr::KDialog {
    Q_OBJECT
public:
    TPlayer(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent = nullptr);

    QLineEdit* Playername;
    QComboBox* PlayerColor1;
    QComboBox* PlayerColor2;
    QCheckBox* MLook;
    QPushButton* Button1;  // "Ok"
    QPushButton* Button2;  // "Cancel"
    QPushButton* Button3;  // "Extra .CFG settings"

    // "PlayerName", "PlayerColor1", "PlayerColor2", "MLook" of ConfigKeyPath.
    void LoadPlayerSettings();
    void SavePlayerSettings();

    void Button1Click();
    void Button2Click();
    void Button3Click();

private:
    kr::Prompts& prompts_;
    kr::OutsidePrograms& outside_;
};

// Writes the player lines into GameDir/id1/kr.cfg (created or truncated).
void WriteGameExecFile();
