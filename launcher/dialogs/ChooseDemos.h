// SPDX-License-Identifier: GPL-3.0-or-later
// The demo chooser "Select Demo:": the recorded demos of the game that the
// launch starts (id1's and the patch's, loose and inside the game's
// archives), each with the map it was recorded on, the map's title and where
// it comes from. "Play" starts the chosen one; "Record" records the next
// launch, of the configuration's map, as a demo of the typed name.
#pragma once

#include "Demos.h"
#include "Dialog.h"
#include "Prompts.h"

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TDemoChoose : public kr::KDialog {
    Q_OBJECT
public:
    explicit TDemoChoose(kr::Prompts& prompts, QWidget* parent = nullptr);

    QTreeWidget* DemosBox;  // four columns: the demo's name, its map, the map's title, its source
    QPushButton* PlayButton;
    QLabel* RecordLabel;
    QLineEdit* RecordName;
    QPushButton* RecordButton;
    QPushButton* CancelButton;

    // The demos of a game directory and, when given, of a patch directory,
    // read afresh. canRecord says whether the launch has a map of its own to
    // record (otherwise Record is disabled, and says why). False when there are
    // no demos (recording is still offered).
    bool ApplyGame(const std::string& gameDir, const std::optional<std::string>& patchDir, bool canRecord);

    // After "Play": the chosen demo's name; after "Record": the name to record.
    std::string PlayChosen;
    std::string RecordChosen;

private:
    void DemosBoxSelectionChange();
    void PlayButtonClick();
    void RecordButtonClick();
    void RecordNameChange();
    kr::Prompts& prompts_;
    bool canRecord_ = false;
};

// Whether a typed name can be a demo's name: letters, digits, '_' and '-',
// at most 64 of them (the console takes it as one word).
bool IsDemoName(const std::string& name);
