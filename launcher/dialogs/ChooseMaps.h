// SPDX-License-Identifier: GPL-3.0-or-later
// The map chooser "Select Maps:": the maps of the game that the launch will
// start (id1's and the patch's, loose and inside the game's archives), each
// with its title beside its name, several selectable, each click toggling one.
#pragma once

#include "Dialog.h"
#include "GameMaps.h"
#include "Prompts.h"
#include "Outside.h"

#include <optional>
#include <string>

class QPushButton;
class QTreeWidget;

class TMapChoose : public kr::KDialog {
    Q_OBJECT
public:
    TMapChoose(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent = nullptr);

    QTreeWidget* FilesBox;  // three columns: the map's name, its title, its source
    QPushButton* Button1;   // "Ok"
    QPushButton* Button2;   // "Cancel"

    // Points FilesBox at the maps of a game directory and, when given, of a
    // patch directory. Another game or patch than the one shown is read
    // afresh; the same ones keep their list and selection. False when the
    // game has no maps at all (the list is then empty).
    bool ApplyGame(const std::string& gameDir, const std::optional<std::string>& patchDir);
    // Where the last ApplyGame looked, as a message for a game without maps.
    std::string NoMapsText() const;
    // The selected maps, in list order, one blank between.
    std::string GetSelectedMaps() const;
    // The same maps, one name each.
    std::vector<std::string> SelectedMapNames() const;

private:
    kr::Prompts& prompts_;
    kr::OutsidePrograms& outside_;
    std::optional<std::pair<std::string, std::optional<std::string>>> shown_;
    std::vector<std::string> folders_;
};
