/*
 * Gives the button setup dialog its caption, size and object name.
 */
#include "SetupButtons.h"

TEditButtons::TEditButtons(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent)
    : KDialog("Setup Buttons ...", 367, 288, parent), prompts_(prompts), outside_(outside) {
    setObjectName("EditButtons");
}
