// The About box "About Kestrune ...": a borderless window filled by one picture.
#pragma once

#include "Dialog.h"
#include "Prompts.h"
#include "Outside.h"

class TAboutForm : public kr::KDialog {
    Q_OBJECT
public:
    TAboutForm(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;  // a click closes the box

private:
    kr::Prompts& prompts_;
    kr::OutsidePrograms& outside_;
};
