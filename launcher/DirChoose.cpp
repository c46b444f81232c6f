#include "DirChoose.h"

TChooseDir::TChooseDir(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent)
    : KDialog("", 199, 255, parent), prompts_(prompts), outside_(outside) {
    setObjectName("ChooseDir");
}
