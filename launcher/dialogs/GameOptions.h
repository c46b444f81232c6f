// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog "Game options": the skill the game starts at and a saved game to
// continue, chosen from the saves of the game's folder, each listed with its
// level, skill and time.
#pragma once

#include "Dialog.h"
#include "HeldValues.h"
#include "Prompts.h"
#include "SavedGames.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TLaunchOptions;

class TGameOptions : public kr::KDialog {
    Q_OBJECT
public:
    // settings and launch: where "Advanced ..." stores the launch options, and
    // their dialog.
    TGameOptions(kr::Prompts& prompts, kr::SettingsKeeper& settings, TLaunchOptions& launch, QWidget* parent = nullptr);

    QLabel* Label1;  // "Skill:"
    QComboBox* Skill;
    QPushButton* Button3;    // "No skill": the engine's own
    QLabel* Label3;          // "Screen:"
    QComboBox* DisplayMode;  // fullscreen, a window or the engine's choice
    QLabel* Label2;          // "Saved game to continue:"
    QLineEdit* SavedGame;    // the name "load" takes; empty: none
    QPushButton* Button4;    // "No saved game"
    QListWidget* SaveList;   // the saves of the game's folder
    QPushButton* Button1;    // "Ok", modal result OK
    QPushButton* Button2;    // "Cancel", modal result Cancel
    QPushButton* Button5;    // "Advanced ...": the launch options

    // The saves the list offers, in their order, each with the time its file
    // was written; a save that cannot be loaded shows why and cannot be chosen.
    void ShowSavedGames(const std::vector<kr::SavedGame>& games);

    void Button3Click();
    void Button4Click();
    void SaveListClick();
    void Button5Click();

private:
    kr::Prompts& prompts_;
    kr::SettingsKeeper& settings_;
    TLaunchOptions& launch_;
    std::vector<kr::SavedGame> games_;
};
