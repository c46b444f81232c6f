// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialog.h"

#include "Prompts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace kr {

void TabOrder(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        if (previous) QWidget::setTabOrder(previous, control);
        previous = control;
    }
}

KDialog::KDialog(const QString& caption, int clientWidth, int clientHeight, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(caption);
    setFixedSize(UnitsX(clientWidth), UnitsY(clientHeight));
}

void KDialog::reject() { done(mrCancel); }

void KDialog::SetDialogButtons(QAbstractButton* ok, QAbstractButton* cancel) {
    ok_ = ok;
    cancel_ = cancel;
}

// The keys reach the dialog when the control that has the focus leaves them
// (edits, lists and closed drop-down lists do). A disabled button ignores the
// click, as it ignores the mouse.
void KDialog::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        if (cancel_) cancel_->click();
        else reject();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        event->accept();
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        if (focused && isAncestorOf(focused)) focused->click();
        else if (ok_) ok_->click();
        return;
    }
    default:
        QDialog::keyPressEvent(event);
    }
}

void KDialog::showEvent(QShowEvent* event) {
    CentreOnScreen(this);
    QDialog::showEvent(event);
}

// Wayland gives a client no say in where its windows go: the compositor
// places them, and a position set by hand is at best ignored.
bool PlatformPlacesWindows() { return !QGuiApplication::platformName().startsWith("wayland"); }

// The client area is placed, not the frame: a window manager adds its frame
// around it, so the window opens at the same place at every showing (a move
// places the frame once the window has one, which first showed it lower).
// Where the compositor places the windows, it is left to do so.
void CentreOnScreen(QWidget* window) {
    if (!PlatformPlacesWindows()) return;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QPoint topLeft = screen->availableGeometry().center() - QPoint(window->width() / 2, window->height() / 2);
        window->setGeometry(QRect(topLeft, window->size()));
    }
}

namespace {

DialogUnits units;
std::optional<QFont> programFont;  // set by UseDesktopFont

// The average width of a character (as Windows measures it for dialog
// units: the 52 letters) and the height of a line.
QSizeF CharacterCell(const QFont& font) {
    const QFontMetricsF metrics(font);
    return {metrics.horizontalAdvance("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") / 52.0, metrics.height()};
}

}  // namespace

const DialogUnits& Units() { return units; }
int UnitsX(int value) { return qRound(value * units.x); }
int UnitsY(int value) { return qRound(value * units.y); }

QFont ReferenceFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(11);
    font.setStretch(QFont::SemiCondensed);
    return font;
}

std::optional<QFont> DesktopFont() {
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Qt's generic fallback when no desktop theme gives a font.
    if (font.family() == "Sans Serif" && font.pointSizeF() == 9.0) return std::nullopt;
    return font;
}

DialogUnits UnitsFor(const std::optional<QFont>& desktop) {
    if (!desktop) return {};
    const QSizeF reference = CharacterCell(ReferenceFont());
    const QSizeF actual = CharacterCell(*desktop);
    return {std::max(1.0, actual.width() / reference.width()), std::max(1.0, actual.height() / reference.height())};
}

void UseDesktopFont() { UseDesktopFont(DesktopFont()); }

void UseDesktopFont(const std::optional<QFont>& desktop) {
    units = UnitsFor(desktop);
    // The desktop's font as it is: a desktop theme sets it again on its own.
    programFont = desktop ? *desktop : ReferenceFont();
    QApplication::setFont(*programFont);
}

void UseDialogFont(QWidget* dialog) { dialog->setFont(programFont.value_or(ReferenceFont())); }

QString FixedPitchFamily(const QStringList& preferred, const QStringList& available,
                         const std::function<bool(const QString&)>& scalable,
                         const std::function<bool(const QString&)>& fixedPitch) {
    for (const QString& name : preferred) {
        const auto found = std::find_if(available.begin(), available.end(), [&name](const QString& family) {
            return family.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (found != available.end() && scalable(*found)) return *found;
    }
    for (const QString& family : available)
        if (scalable(family) && fixedPitch(family)) return family;
    return preferred.isEmpty() ? QString() : preferred.front();
}

QFont FixedPitchFont() {
#ifdef _WIN32
    // Windows has no "monospace" alias, and a family it lacks gives the first
    // font it has, of any kind (under Wine, whose own Courier Qt does not
    // list, a serif one): Windows' fixed-pitch families when one is there,
    // else any scalable fixed-pitch family the system has. Found once a run.
    static const QString family = FixedPitchFamily(
        {"Courier New", "Consolas", "Lucida Console", "Cascadia Mono"}, QFontDatabase::families(),
        [](const QString& name) { return QFontDatabase::isScalable(name); },
        [](const QString& name) { return QFontDatabase::isFixedPitch(name); });
    QFont fixed(family);
#else
    QFont fixed("monospace");
#endif
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFixedPitch(true);
    fixed.setStretch(QFont::Unstretched);  // not the programs' condensed cut
    fixed.setPixelSize(11);
    return fixed;
}

QFont FixedPitchFontFilling(int characters, QSize room) {
    const QFont fixed = FixedPitchFont();
    const QString line(characters, 'M');
    auto sized = [&fixed](int pixels) {
        QFont font = fixed;
        font.setPixelSize(pixels);
        return font;
    };
    auto fits = [&](int pixels) {
        const QFontMetricsF metrics(sized(pixels));
        return metrics.horizontalAdvance(line) <= room.width() && metrics.height() <= room.height();
    };
    // Width and height grow with the size: the font's proportions at its own
    // size give the size to try first, and a step or two finds the largest
    // that fits (each size measured costs the font's loading at that size).
    const QFontMetricsF base(fixed);
    const qreal pixels = fixed.pixelSize();
    int size = static_cast<int>(std::min(pixels * room.width() / std::max(base.horizontalAdvance(line), 1.0),
                                         pixels * room.height() / std::max(base.height(), 1.0)));
    size = std::clamp(size, MinFillingPixels - 1, MaxFillingPixels);
    while (size >= MinFillingPixels && !fits(size)) --size;
    while (size < MaxFillingPixels && fits(size + 1)) ++size;
    return size >= MinFillingPixels ? sized(size) : fixed;
}

}  // namespace kr
