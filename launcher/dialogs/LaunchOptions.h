// SPDX-License-Identifier: GPL-3.0-or-later
// The launch options dialog "Advanced ...": the words put before the engine
// (a wrapper such as gamemoderun or mangohud) and the environment variables
// of the configuration's launch.
#pragma once

#include "Dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TLaunchOptions : public kr::KDialog {
    Q_OBJECT
public:
    explicit TLaunchOptions(QWidget* parent = nullptr);

    QLabel* Label1;  // "Start the game through (e.g. gamemoderun mangohud):"
    QLineEdit* PrefixEdit;
    QLabel* Label2;  // "Environment variables (NAME=value, blank-separated):"
    QLineEdit* EnvironmentEdit;
    QPushButton* Button1;  // "Ok", modal result OK
    QPushButton* Button2;  // "Cancel", modal result Cancel
};
