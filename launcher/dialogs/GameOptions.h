// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog "Game options": the skill the game starts at and a saved game to
// continue, chosen from the saves of the game's folder, each listed with its
// level, skill and time.
#pragma once

#include "Dialog.h"
#include "Prompts.h"
#include "SavedGames.h"

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class TGameOptions : public kr::KDialog {
    Q_OBJECT
public:
    explicit TGameOptions(kr::Prompts& prompts, QWidget* parent = nullptr);

    QLabel* Label1;  // "Skill:"
    QComboBox* Skill;
    QPushButton* Button3;   // "No skill": the engine's own
    QLabel* Label2;         // "Saved game to continue:"
    QLineEdit* SavedGame;   // the name "load" takes; empty: none
    QPushButton* Button4;   // "No saved game"
    QListWidget* SaveList;  // the saves of the game's folder
    QPushButton* Button1;   // "Ok", modal result OK
    QPushButton* Button2;   // "Cancel", modal result Cancel

    // The saves the list offers, in their order, each with the time its file
    // was written; a save that cannot be loaded shows why and cannot be chosen.
    void ShowSavedGames(const std::vector<kr::SavedGame>& games);

    void Button3Click();
    void Button4Click();
    void SaveListClick();

private:
    kr::Prompts& prompts_;
    std::vector<kr::SavedGame> games_;
};
