// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeldValues.h"

#include "ControlRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <stdexcept>

namespace kr {

namespace {

// The control of the kind the value's type asks for; another kind is a fault
// of the binding, said at once.
template <typename Control>
Control* ControlAs(Value value, const HeldControl& held) {
    auto* control = qobject_cast<Control*>(held.control);
    if (!control) throw std::logic_error(std::string("no control of its kind holds \"") + NameOf(value) + "\"");
    return control;
}

}  // namespace

void ShowValue(Value value, const Configuration& values, const HeldControl& held) {
    if (held.kept) {
        // As the control would keep it: an index outside the list is no selection.
        if (Row(value).type == ValueType::Index) held.kept->SetIndex(value, ShownIndex(value, values.Index(value)));
        else held.kept->Take(value, values);
        return;
    }
    switch (Row(value).type) {
    case ValueType::Index:
        SetItemIndex(ControlAs<QComboBox>(value, held), values.Index(value));
        if (held.changed) held.changed();
        break;
    case ValueType::Flag:
        SetChecked(ControlAs<QCheckBox>(value, held), values.Flag(value), held.changed);
        break;
    case ValueType::Text:
        if (held.global) *held.global = values.Text(value);
        else SetText(ControlAs<QLineEdit>(value, held), values.Text(value), held.changed);
        break;
    }
}

void TakeValue(Value value, const HeldControl& held, Configuration& values) {
    if (held.kept) {
        values.Take(value, *held.kept);
        return;
    }
    switch (Row(value).type) {
    case ValueType::Index:
        values.SetIndex(value, ControlAs<QComboBox>(value, held)->currentIndex());
        break;
    case ValueType::Flag:
        values.SetFlag(value, ControlAs<QCheckBox>(value, held)->isChecked());
        break;
    case ValueType::Text:
        values.SetText(value, held.global ? *held.global : Text(ControlAs<QLineEdit>(value, held)));
        break;
    }
}

}  // namespace kr
