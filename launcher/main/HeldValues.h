// SPDX-License-Identifier: GPL-3.0-or-later
// A configuration's values in the controls that hold them while the launcher
// runs: putting a value into its control, by the control rules, and taking it
// back.
#pragma once

#include "Configuration.h"

#include <functional>
#include <utility>
#include <string>

class QWidget;

namespace kr {

// The control holding a value (a list for an index, a check box for a flag,
// an edit for a text), or the global text holding it, or the values kept for
// a dialog not made yet, and what setting it from code runs: an edit or check
// box runs it when the value changes it, a list after every setting.
struct HeldControl {
    HeldControl(QWidget* held, std::function<void()> onChange = {}) : control(held), changed(std::move(onChange)) {}
    explicit HeldControl(std::string* text) : global(text) {}
    explicit HeldControl(Configuration* values) : kept(values) {}

    QWidget* control = nullptr;
    std::string* global = nullptr;
    std::function<void()> changed;
    Configuration* kept = nullptr;
};

// The value out of values into its control.
void ShowValue(Value value, const Configuration& values, const HeldControl& held);

// The control's value into values.
void TakeValue(Value value, const HeldControl& held, Configuration& values);

// The selected configuration as the dialogs see it: their Ok stores their
// values, their Cancel brings the stored ones back.
class SettingsKeeper {
public:
    virtual void LoadSettings(Holder holder) = 0;
    // True when the store kept the values (see kr::SaveWhole); an error
    // says what was not kept.
    virtual bool SaveSettings(Holder holder) = 0;

protected:
    ~SettingsKeeper() = default;
};

}  // namespace kr
