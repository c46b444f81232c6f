// The patch-directory chooser (no caption), a directory list kept inside GameDir.
#pragma once

#include "Dialog.h"
#include "Prompts.h"
#include "Outside.h"

class TChooseDir : public kr::KDialog {
    Q_OBJECT
public:
    TChooseDir(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent = nullptr);

private:
    kr::Prompts& prompts_;
    kr::OutsidePrograms& outside_;
};
