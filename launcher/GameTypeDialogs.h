// The "configure gametype" step of the main window, and the building blocks
// that the four game-mode dialogs share.
#pragma once

#include "Prompts.h"

class QWidget;
class QLabel;
class QPushButton;
class QString;

// Opens the dialog of the game type with this item index of GameType:
// 0 the normal-game dialog (its result is not used); 1 the client dialog and
// 2 the server dialog, whose OK stores their values in the selected
// configuration and whose other results bring the stored values back. Any
// other index (no game type selected) opens nothing. Composing the command
// line afterwards is the caller's step.
void RunGameTypeDialog(kr::Prompts& prompts, int gameTypeIndex);

namespace kr {

// The dialogs' font: the desktop's sans font at 11 pixels.
void UseDialogFont(QWidget* dialog);
// A button at a place, 25 pixels high; never a default button.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width);
// A label at a place, as wide as its caption.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top);

}  // namespace kr
