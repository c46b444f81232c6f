// SPDX-License-Identifier: GPL-3.0-or-later
// The person at the keyboard: key presses into an edit (textEdited fires), a
// pick from a drop-down list (activated fires).
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>

namespace kr::test {

inline void Type(QLineEdit* edit, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

inline void Pick(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Enter in a dialog that is shown, into the control that has the focus
// there (a list passes it on to its dialog); the dialog's result.
inline int PressEnter(QDialog& dialog, QWidget* focused) {
    dialog.show();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(focused, &enter);
    return dialog.result();
}

}  // namespace kr::test
