// SPDX-License-Identifier: GPL-3.0-or-later
// The name dialog of the configurations: "Create new configuration" and
// "Rename configuration" (the caller sets the caption before each showing).
#pragma once

#include "Dialog.h"
#include "Prompts.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TEditConfig : public kr::KDialog {
    Q_OBJECT
public:
    explicit TEditConfig(kr::Prompts& prompts, QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* ConfigName;
    QPushButton* Button1;  // "Ok"
    QPushButton* Button2;  // "Cancel"

    // True only after OK with a name that no configuration has; the caller
    // clears it before each showing.
    bool Accepted = false;

    void Button1Click();                                           // OK
    void Button2Click();                                           // Cancel
    void ConfigNameKeyDown(int key, Qt::KeyboardModifiers shift);  // Enter acts as OK

    void reject() override;  // the close box: closes with Accepted false

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    kr::Prompts& prompts_;
};
