/*
 * Shows the dialog of the selected game type and then saves or reloads its values, according to
 * how it was closed. The helpers below it build the dialogs' buttons and labels with one common
 * look.
 */
#include "GameTypeDialogs.h"

#include "ClientConfig.h"
#include "Controls.h"
#include "Globals.h"
#include "NormalGameConfig.h"
#include "ServerDialog.h"

#include <QLabel>
#include <QPushButton>

void RunGameTypeDialog(kr::Prompts& prompts, int gameTypeIndex) {
    switch (gameTypeIndex) {
    case 0:
        prompts.ShowModal(*kr::Forms().NormalGame);
        break;
    case 1:
        // The forms live for the whole run, so edits that were not confirmed would still show next
        // time unless the stored values were loaded back.
        if (prompts.ShowModal(*kr::Forms().ClientForm) == kr::mrOk) SaveClientSettings();
        else LoadClientSettings();
        break;
    case 2:
        if (prompts.ShowModal(*kr::Forms().ServerConfig) == kr::mrOk) SaveServerSettings();
        else LoadServerSettings();
        break;
    default:
        break;  // no game type selected: no dialog
    }
}

namespace kr {

void UseDialogFont(QWidget* dialog) {
    QFont font = dialog->font();
    font.setPixelSize(11);
    dialog->setFont(font);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width) {
    auto* button = Place(new QPushButton(caption, parent), left, top, width, 25);
    button->setObjectName(name);
    // Qt makes buttons in a dialog auto-default, which would let Enter press them.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top) {
    auto* label = Place(new QLabel(caption, parent), left, top);
    label->setObjectName(name);
    label->adjustSize();
    return label;
}

}  // namespace kr
