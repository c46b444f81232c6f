// SPDX-License-Identifier: GPL-3.0-or-later
// The player dialog "Player Properities": name, colours and mouse look.
#pragma once

#include "Dialog.h"
#include "HeldValues.h"
#include "Prompts.h"
#include "Outside.h"

#include <array>
#include <string>
#include <vector>

class QLineEdit;
class QComboBox;
class QCheckBox;
class QPushButton;
class QLabel;
class QFrame;
class QPainter;
class QRect;

namespace kr {

struct LauncherState;

struct Rgb {
    int red, green, blue;
};

// The 14 colours of both colour boxes, in item order (their names are the
// lists' items of the configuration's table).
inline constexpr std::array<Rgb, 14> PlayerColors = {{{208, 216, 208},
                                                      {127, 103, 31},
                                                      {112, 120, 175},
                                                      {95, 96, 0},
                                                      {112, 0, 0},
                                                      {159, 96, 31},
                                                      {207, 143, 32},
                                                      {207, 160, 128},
                                                      {143, 112, 128},
                                                      {175, 104, 143},
                                                      {192, 176, 160},
                                                      {96, 120, 111},
                                                      {239, 223, 16},
                                                      {0, 8, 239}}};

// Whether a colour item gets its background rectangle: always, but when its
// state is exactly "selected" alone or exactly "focused" alone.
bool PaintsItemBackground(bool selected, bool focused);

}  // namespace kr

class TPlayer : public kr::KDialog {
    Q_OBJECT
public:
    // settings: where Ok stores the values and Cancel reads them back; state:
    // the game folder and engine of the run, which the script is written for.
    TPlayer(kr::Prompts& prompts, kr::OutsidePrograms& outside, kr::SettingsKeeper& settings, kr::LauncherState& state,
            QWidget* parent = nullptr);

    QLabel* Label2;
    QLineEdit* Playername;
    QLabel* Label3;
    QComboBox* PlayerColor1;
    QLabel* Label4;
    QComboBox* PlayerColor2;
    QCheckBox* MLook;
    QFrame* Bevel1;
    QWidget* Image1;       // decorative picture inside Bevel1
    QFrame* Bevel2;        // line above the buttons
    QPushButton* Button1;  // "Ok"
    QPushButton* Button2;  // "Cancel"
    QPushButton* Button3;  // "Extra .CFG settings"

    // The player lines of the four controls.
    std::vector<std::string> PlayerLinesOfControls() const;
    // Writes the player lines as the whole script, where GameExecFileToWrite says.
    void WriteGameExecFile();
    // Where the script of the game and its engine is written, for the dialogs
    // and the window's launch (kr::GameExecFileToWrite): the game folder's
    // id1/kr.cfg, or the engine's own folder in the home folder when the game
    // folder cannot be written (said once a run) or that folder holds the
    // script the engine runs first.
    std::string GameExecFileToWrite();

    void Button1Click();
    void Button2Click();
    void Button3Click();
    // Paints one item of either colour box into rect (the item's rectangle).
    void PlayerColor1DrawItem(QPainter& canvas, QComboBox* control, int index, const QRect& rect, bool selected,
                              bool focused);

private:
    kr::Prompts& prompts_;
    kr::OutsidePrograms& outside_;
    kr::SettingsKeeper& settings_;
    kr::LauncherState& state_;
    bool toldScriptFolder_ = false;
};
