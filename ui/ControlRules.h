// SPDX-License-Identifier: GPL-3.0-or-later
// The control rules the windows rely on. A person's actions reach the handlers
// through signals that fire for the user only (activated, textEdited, clicked).
// Changes made by code go through the helpers below, which set the widget with
// its signals blocked and call the handler themselves where the rule says so:
//   - an edit's text set from code runs its change handler only when the text changes;
//   - a check box set from code runs its click handler only when the state changes;
//   - a combo box's index set from code runs nothing; an index outside the items
//     leaves no selection and an empty text.
#pragma once

#include <functional>
#include <string>

class QLineEdit;
class QCheckBox;
class QComboBox;

namespace kr {

std::string Text(const QLineEdit* edit);
std::string Text(const QComboBox* box);  // the selected item's text, "" without selection

void SetText(QLineEdit* edit, const std::string& text, const std::function<void()>& onChange = {});
void SetChecked(QCheckBox* box, bool checked, const std::function<void()>& onClick = {});
void SetItemIndex(QComboBox* box, int index);

// A combo box's item index as the settings tree keeps it: a decimal number in
// a value of a key under HKEY_LOCAL_MACHINE. A stored text that is no number
// ends the caller with an error naming the value and its key.
void ReadRegIndex(QComboBox* box, const std::string& keyPath, const char* valueName);

}  // namespace kr
