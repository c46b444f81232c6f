// SPDX-License-Identifier: GPL-3.0-or-later
// Controls made at the places of the windows' control tables: left, top,
// width and height in client coordinates, the objectName the control's given
// name. Buttons are never default buttons.
#pragma once

#include "Dialog.h"

#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace kr {

// Places a widget at the control table's position and size (client
// coordinates, in dialog units).
template <typename W>
W* Place(W* widget, int left, int top, int width = -1, int height = -1) {
    // Each edge is scaled, so controls that meet in the table meet on the screen.
    widget->move(UnitsX(left), UnitsY(top));
    const int scaledWidth = UnitsX(left + width) - UnitsX(left);
    if (width >= 0 && height >= 0) widget->resize(scaledWidth, UnitsY(top + height) - UnitsY(top));
    else if (width >= 0) widget->resize(scaledWidth, widget->sizeHint().height());
    return widget;
}

// A label's caption narrowed (never cut) until it fits the label: its width,
// or for a label that wraps its lines, its height.
void NarrowToFit(QLabel* label);

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                        int height = 25);
// A label as wide as its caption, plain text.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top);
QLineEdit* MakeEdit(QWidget* parent, const char* name, int left, int top, int width, int height = 21);
// A group box drawn as on Windows: its caption on the frame's top line, the
// controls placed below it inside the frame.
QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                     int height);
// A drop-down list: the user picks an item, nobody types; no item selected.
// Its face has the window colour, as edits have.
QComboBox* MakeDropDown(QWidget* parent, const char* name, const QStringList& items, int left, int top, int width,
                        int height = 21);
// A drop-down list of names that may be long (NameList.h), made as
// MakeDropDown makes its list.
QComboBox* MakeNameList(QWidget* parent, const char* name, int left, int top, int width, int height = 21);
// A check box as wide as its caption needs in the font at hand, so no caption is cut.
QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption, int left, int top, int height = 17);
// A flat speed button showing its hint; 23 x 22 unless given.
QToolButton* MakeSpeed(QWidget* parent, const char* name, const QString& hint, int left, int top, int width = 23,
                       int height = 22);

}  // namespace kr
