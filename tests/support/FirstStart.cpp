// SPDX-License-Identifier: GPL-3.0-or-later
#include "FirstStart.h"

#include "StartupTexts.h"
#include "ViewTXTFile.h"

#include <QListWidget>
#include <QPushButton>

namespace kr::test {

// Scripts the five first-start prompts in the order they have to appear, while PickFirstRow
// supplies an act that can work the last one, the executable list.
ScriptedPrompts& ExpectFirstStart(ScriptedPrompts& prompts, const std::string& gameDir,
                                  std::function<int(QDialog&)> act) {
    return prompts.ExpectMessage(NoSettings)
        .ExpectMessage(AskDir)
        .ExpectBrowse(gameDir)
        .ExpectMessage(AskExe)
        .ExpectModal("TXTView", std::move(act));
}

std::function<int(QDialog&)> PickFirstRow() {
    return [](QDialog& dialog) {
        // A dialog of another type makes this reference cast throw std::bad_cast.
        auto& view = dynamic_cast<TTXTView&>(dialog);
        view.show();
        view.FileList->setCurrentRow(0);
        view.Button2->click();
        return view.result();
    };
}

}  // namespace kr::test
