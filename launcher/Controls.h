// The control rules the windows rely on, and the guard that ends a handler at
// an error and shows the general error report.
//
// A person's actions reach the handlers through signals that fire for the user
// only (activated, textEdited, clicked). Changes made by code go through the
// Set... helpers below, which set the widget with its signals blocked and call
// the handler themselves where the rule says so:
//   - an edit's text set from code runs its change handler only when the text changes;
//   - a check box set from code runs its click handler only when the state changes;
//   - a combo box's index set from code runs nothing; an index outside the items
//     leaves no selection and an empty text.
#pragma once

#include "Prompts.h"

#include <QDialog>
#include <functional>
#include <initializer_list>
#include <string>

class QLineEdit;
class QCheckBox;
class QComboBox;
class QAbstractButton;
class QWidget;

namespace kr {

// Texts at the Qt boundary: bytes in the system's code page.
std::string ToLocal(const QString& text);
QString FromLocal(const std::string& text);

std::string Text(const QLineEdit* edit);
std::string Text(const QComboBox* box);  // the selected item's text, "" without selection

void SetText(QLineEdit* edit, const std::string& text, const std::function<void()>& onChange = {});
void SetChecked(QCheckBox* box, bool checked, const std::function<void()>& onClick = {});
void SetItemIndex(QComboBox* box, int index);

// Runs a handler; an error it throws ends it and is shown by the general error report.
void Guarded(Prompts& prompts, const std::string& title, const std::function<void()>& handler);

// Application title used by the general error report.
inline const std::string AppTitle = "Kestrune";

// A modal window of the launcher: fixed size, centred on the screen, its close
// box gives mrCancel, and Enter and Escape press no button.
class KDialog : public QDialog {
    Q_OBJECT
public:
    KDialog(const QString& caption, int clientWidth, int clientHeight, QWidget* parent = nullptr);
    void reject() override;  // close box and program close: mrCancel

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// Sets the tab order of a window's controls, first to last.
void TabOrder(std::initializer_list<QWidget*> controls);

// Places a widget at the control table's position and size (client coordinates).
template <typename W>
W* Place(W* widget, int left, int top, int width = -1, int height = -1) {
    widget->move(left, top);
    if (width >= 0 && height >= 0) widget->resize(width, height);
    else if (width >= 0) widget->resize(width, widget->sizeHint().height());
    return widget;
}

}  // namespace kr
