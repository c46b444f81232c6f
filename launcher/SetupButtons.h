// The setup dialog "Setup Buttons ..." of the five program buttons; it holds
// their records for the whole run.
#pragma once

#include "ButtonsFile.h"
#include "Dialog.h"
#include "Prompts.h"
#include "Outside.h"

class TEditButtons : public kr::KDialog {
    Q_OBJECT
public:
    TEditButtons(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent = nullptr);

    // The five records, all zero at creation.
    kr::ProgramButtons ProgramButtons;

private:
    kr::Prompts& prompts_;
    kr::OutsidePrograms& outside_;
};
