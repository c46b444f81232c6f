// The map chooser "Select Maps:": the map files of a directory, several
// selectable, each click toggling one.
#pragma once

#include "Dialog.h"
#include "Prompts.h"
#include "Outside.h"

#include <string>

class QListWidget;
class QPushButton;

class TMapChoose : public kr::KDialog {
    Q_OBJECT
public:
    TMapChoose(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent = nullptr);

    QListWidget* FilesBox;
    QPushButton* Button1;  // "Ok"
    QPushButton* Button2;  // "Cancel"

    // Points FilesBox at a directory (each component found in any case),
    // which becomes the current directory. A directory other than the one
    // shown is read afresh; the same one keeps its list and selection. An
    // error when there is no such directory.
    void ApplyFilePath(const std::string& dir);
    // The selected maps, in list order, without extension, one blank between.
    std::string GetSelectedMaps() const;

private:
    kr::Prompts& prompts_;
    kr::OutsidePrograms& outside_;
    std::string directory_;
};
