// The client dialog "Setup Client Game".
#pragma once

#include "Controls.h"
#include "Outside.h"

class QLineEdit;
class QPushButton;

class TClientForm : public kr::KDialog {
    Q_OBJECT
public:
    TClientForm(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent = nullptr);

    QLineEdit* IpEdit;
    QPushButton* Button1;  // "Ok", modal result OK
    QPushButton* Button2;  // "Cancel", modal result Cancel
    QPushButton* Button3;  // "PlayerProperities"

    void Button3Click();

private:
    kr::Prompts& prompts_;
};

// "ServerIPAdress" of ConfigKeyPath.
void LoadClientSettings();
void SaveClientSettings();
