// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlRules.h"

#include "TextConversion.h"
#include "StoredValues.h"
#include "regunit.h"
#include "text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <stdexcept>

namespace kr {

namespace {

// A stored text may hold bytes that are no text of the code page (a path
// written by another tool). Shown, they become replacement characters, and
// converted back they would no longer be the bytes that were read. So an edit
// keeps the bytes that code last set it to, with the text that showed them,
// and gives those bytes back for as long as it shows exactly that text.
const char* const SetBytes = "kr_set_bytes";
const char* const SetShown = "kr_set_shown";

}  // namespace

std::string Text(const QLineEdit* edit) {
    const QVariant shown = edit->property(SetShown);
    if (shown.isValid() && shown.toString() == edit->text())
        return edit->property(SetBytes).toByteArray().toStdString();
    return ToLocal(edit->text());
}
std::string Text(const QComboBox* box) { return box->currentIndex() < 0 ? std::string() : ToLocal(box->currentText()); }

void SetText(QLineEdit* edit, const std::string& text, const std::function<void()>& onChange) {
    if (Text(edit) == text) return;
    const QString value = FromLocal(text);
    edit->setProperty(SetBytes, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    edit->setProperty(SetShown, value);
    {
        QSignalBlocker block(edit);
        edit->setText(value);
    }
    if (onChange) onChange();
}

void SetChecked(QCheckBox* box, bool checked, const std::function<void()>& onClick) {
    if (box->isChecked() == checked) return;
    {
        QSignalBlocker block(box);
        box->setChecked(checked);
    }
    if (onClick) onClick();
}

void SetItemIndex(QComboBox* box, int index) {
    QSignalBlocker block(box);
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

void ReadRegIndex(QComboBox* box, const std::string& keyPath, const char* valueName) {
    SetItemIndex(box, StoredInt(keyPath, valueName));
}

}  // namespace kr
