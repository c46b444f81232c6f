// The map chooser "Select Maps:".
#pragma once

#include "Dialog.h"
#include "Prompts.h"
#include "Outside.h"

class TMapChoose : public kr::KDialog {
    Q_OBJECT
public:
    TMapChoose(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent = nullptr);

private:
    kr::Prompts& prompts_;
    kr::OutsidePrograms& outside_;
};
