#include "Controls.h"

#include "text.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QSignalBlocker>

namespace kr {

std::string ToLocal(const QString& text) { return text.toLocal8Bit().toStdString(); }
QString FromLocal(const std::string& text) { return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())); }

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
    if (shown.isValid() && shown.toString() == edit->text()) return edit->property(SetBytes).toByteArray().toStdString();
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

void Guarded(Prompts& prompts, const std::string& title, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        prompts.ErrorReport(title, ErrorReportText(e.what()));
    }
}

void TabOrder(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous) QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

KDialog::KDialog(const QString& caption, int clientWidth, int clientHeight, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(caption);
    setFixedSize(clientWidth, clientHeight);
}

void KDialog::reject() { done(mrCancel); }

void KDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();  // no default and no cancel button
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void KDialog::showEvent(QShowEvent* event) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

}  // namespace kr
