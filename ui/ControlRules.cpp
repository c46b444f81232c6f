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

std::string Text(const QLineEdit* edit) { return ToLocal(edit->text()); }
std::string Text(const QComboBox* box) { return box->currentIndex() < 0 ? std::string() : ToLocal(box->currentText()); }

void SetText(QLineEdit* edit, const std::string& text, const std::function<void()>& onChange) {
    const QString value = FromLocal(text);
    if (edit->text() == value) return;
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

void WriteRegIndex(const std::string& keyPath, const char* valueName, const QComboBox* box) {
    WriteRegString(HKEY_LOCAL_MACHINE, keyPath, valueName, IntToStr(box->currentIndex()));
}

}  // namespace kr
