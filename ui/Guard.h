// SPDX-License-Identifier: GPL-3.0-or-later
// The error guard: a handler that throws ends there, and the error is shown by
// the general error report (the program's title, the error's text with a full
// stop added when it has none, an error icon and OK). Nothing is rolled back.
// The On... helpers connect a user-only signal of a control to a handler of
// its window through the guard.
#pragma once

#include "Prompts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <functional>
#include <string>

namespace kr {

// The program's title for the error report: "Kestrune" unless set.
const std::string& AppTitle();
void SetAppTitle(const std::string& title);

// Runs a handler; an error it throws ends it and is shown by the general error report.
void Guarded(Prompts& prompts, const std::function<void()>& handler);

// Shows the general error report for an error's text.
void ReportError(Prompts& prompts, const std::string& what);

template <typename Form>
void OnClick(Prompts& prompts, QAbstractButton* button, Form* form, void (Form::*handler)()) {
    QObject::connect(button, &QAbstractButton::clicked, form,
                     [&prompts, form, handler] { Guarded(prompts, [form, handler] { (form->*handler)(); }); });
}

template <typename Form>
void OnSelect(Prompts& prompts, QComboBox* box, Form* form, void (Form::*handler)()) {
    QObject::connect(box, &QComboBox::activated, form,
                     [&prompts, form, handler] { Guarded(prompts, [form, handler] { (form->*handler)(); }); });
}

template <typename Form>
void OnEdit(Prompts& prompts, QLineEdit* edit, Form* form, void (Form::*handler)()) {
    QObject::connect(edit, &QLineEdit::textEdited, form,
                     [&prompts, form, handler] { Guarded(prompts, [form, handler] { (form->*handler)(); }); });
}

}  // namespace kr
