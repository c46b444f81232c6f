#include "ChooseMaps.h"

TMapChoose::TMapChoose(kr::Prompts& prompts, kr::OutsidePrograms& outside, QWidget* parent)
    : KDialog("Select Maps:", 193, 224, parent), prompts_(prompts), outside_(outside) {
    setObjectName("MapChoose");
}
