// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditConfiguration.h"

#include "ControlRules.h"
#include "Factories.h"
#include "Guard.h"
#include "TextConversion.h"

#include "ConfigNames.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Asks for the name of a configuration and accepts it only when it passes two checks. The Ok
// button and Enter in the name field both end in Button1Click, which either shows a message and
// leaves the dialog open or sets Accepted and closes. Cancel and reject() clear Accepted, so the
// caller learns from that flag whether ConfigName holds a usable name.
TEditConfig::TEditConfig(kr::Prompts& prompts, QWidget* parent)
    : kr::KDialog(QString(), 248, 76, parent), prompts_(prompts) {
    setObjectName("EditConfig");

    // Two lines where the desktop's font is wider than the sentence's line.
    Label1 = kr::Place(new QLabel("Please type in the name of the configuration:", this), 6, 2, 236, 26);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    ConfigName = kr::MakeEdit(this, "ConfigName", 6, 29, 236);
    // Needed for Enter: without the filter, eventFilter would not see the field's key presses.
    ConfigName->installEventFilter(this);

    Button1 = kr::MakeButton(this, "Button1", "Ok", 44, 52, 75, 23);
    Button2 = kr::MakeButton(this, "Button2", "Cancel", 129, 52, 75, 23);
    SetDialogButtons(Button1, Button2);

    kr::TabOrder({ConfigName, Button1, Button2});

    kr::OnClick(prompts_, Button1, this, &TEditConfig::Button1Click);
    kr::OnClick(prompts_, Button2, this, &TEditConfig::Button2Click);
}

void TEditConfig::Button1Click() {
    const std::string name = kr::Text(ConfigName);
    const std::string problem = kr::NameProblem(name);
    // An empty string means no problem. Otherwise returning without done() keeps the dialog open
    // with the typed name still in the field, and Accepted keeps the value the caller gave it.
    if (!problem.empty()) {
        prompts_.MessageDlg(problem, kr::MsgKind::Information, kr::MsgButtons::Ok);
        return;
    }
    if (kr::NameExists(name)) {
        prompts_.MessageDlg("The name of this configutation already exists. Please change it.",
                            kr::MsgKind::Information, kr::MsgButtons::Ok);
        return;
    }
    Accepted = true;
    done(kr::mrOk);
}

void TEditConfig::Button2Click() {
    Accepted = false;
    done(kr::mrCancel);
}

void TEditConfig::ConfigNameKeyDown(int key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) Button1Click();
}

void TEditConfig::reject() {
    Accepted = false;
    kr::KDialog::reject();
}

// The name field has the focus, its text selected, so typing replaces it.
void TEditConfig::showEvent(QShowEvent* event) {
    kr::KDialog::showEvent(event);
    ConfigName->setFocus();
    ConfigName->selectAll();
}

bool TEditConfig::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ConfigName && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            kr::Guarded(prompts_, [&] { ConfigNameKeyDown(key->key(), key->modifiers()); });
            // The key ends here. Passed on, the same press could also reach a default button and
            // run Button1Click a second time.
            return true;
        }
    }
    return kr::KDialog::eventFilter(watched, event);
}
