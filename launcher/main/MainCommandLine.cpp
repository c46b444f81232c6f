// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the command line and the shortcuts. The configuration box
// offers a desktop shortcut to the selected configuration, the status bar
// copies the whole composed command line (it shows only part of a long one).
#include "MainFormular.h"

#include "CommandLine.h"
#include "ControlRules.h"
#include "Globals.h"
#include "Guard.h"
#include "TextConversion.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>

void TMainForm::ConnectCommandLineTools() {
    ConfigSelectMenu = new QMenu(this);
    ConfigSelectMenu->setObjectName("ConfigSelectMenu");
    CreateShortcutItem = ConfigSelectMenu->addAction("Create desktop shortcut");
    CreateShortcutItem->setObjectName("CreateShortcutItem");
    ExecMenu = new QMenu(this);
    ExecMenu->setObjectName("ExecMenu");
    CopyCommandLineItem = ExecMenu->addAction("Copy command line");
    CopyCommandLineItem->setObjectName("CopyCommandLineItem");

    // Each menu offers its entry only when there is something to act on.
    ConfigSelect->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ConfigSelect, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        CreateShortcutItem->setEnabled(ConfigSelect->currentIndex() >= 0);
        ConfigSelectMenu->popup(ConfigSelect->mapToGlobal(at));
    });
    Exec->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Exec, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        CopyCommandLineItem->setEnabled(!kr::State().CommandLine.empty());
        ExecMenu->popup(Exec->mapToGlobal(at));
    });
    connect(CreateShortcutItem, &QAction::triggered, this, [this] { RunGuarded(&TMainForm::CreateShortcutClick); });
    connect(CopyCommandLineItem, &QAction::triggered, this, [this] { RunGuarded(&TMainForm::CopyCommandLineClick); });
}

// The shortcut runs this program with --launch and the configuration's name,
// so it starts what the tree holds for it at that moment.
void TMainForm::CreateShortcutClick() {
    if (ConfigSelect->currentIndex() < 0) return;
    const std::string name = kr::FindConfiguration(kr::Text(ConfigSelect));
    const std::string program = kr::ToLocal(QCoreApplication::applicationFilePath());
    const std::string path = kr::CreateShortcut(program, name);
    Inform("The desktop shortcut \"Quake: " + name + "\" is written to " + path);
}

void TMainForm::CopyCommandLineClick() { QGuiApplication::clipboard()->setText(kr::FromLocal(kr::ShownCommandLine())); }
