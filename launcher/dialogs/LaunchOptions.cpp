// SPDX-License-Identifier: GPL-3.0-or-later
#include "LaunchOptions.h"

#include "Factories.h"
#include "Prompts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Lays out the command prefix and the environment variables as two plain text fields; the buttons
// only end the dialog, with nothing checked or stored here, and TGameOptions::Button5Click then
// saves the launch settings on mrOk or loads the stored ones back.
TLaunchOptions::TLaunchOptions(QWidget* parent) : kr::KDialog("Advanced ...", 329, 134, parent) {
    setObjectName("LaunchOptions");
    kr::UseDialogFont(this);

    Label1 = kr::MakeLabel(this, "Label1", "Start the game through (e.g. gamemoderun mangohud):", 8, 8);
    PrefixEdit = kr::MakeEdit(this, "PrefixEdit", 8, 24, 313);
    Label2 = kr::MakeLabel(this, "Label2", "Environment variables (NAME=value, blank-separated):", 8, 52);
    EnvironmentEdit = kr::MakeEdit(this, "EnvironmentEdit", 8, 68, 313);
    Button1 = kr::MakeButton(this, "Button1", "Ok", 162, 101, 78);
    Button2 = kr::MakeButton(this, "Button2", "Cancel", 243, 101, 78);
    SetDialogButtons(Button1, Button2);

    kr::TabOrder({PrefixEdit, EnvironmentEdit, Button1, Button2});

    // The text is taken as typed, since done() follows the click directly.
    connect(Button1, &QPushButton::clicked, this, [this] { done(kr::mrOk); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(kr::mrCancel); });
}
