// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' frame: the modal dialog base, centring, the fonts, tab order.
#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>

class QAbstractButton;
class QWidget;

namespace kr {

// A modal window: fixed size, centred on the screen, its close box gives
// mrCancel. Escape does what its Cancel button does (or, without one, what
// the close box does); Enter presses the push button that has the focus, or
// else its OK button.
class KDialog : public QDialog {
    Q_OBJECT
public:
    KDialog(const QString& caption, int clientWidth, int clientHeight, QWidget* parent = nullptr);
    void reject() override;  // close box and program close: mrCancel

    // The buttons Enter and Escape press; either may be null.
    void SetDialogButtons(QAbstractButton* ok, QAbstractButton* cancel);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QAbstractButton* ok_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
};

// Whether this program may place its windows itself: not on Wayland, where
// the compositor does.
bool PlatformPlacesWindows();

// Places a window's client area in the centre of the primary screen's free
// area, the same at every showing; where the platform does not let programs
// place their windows (Wayland), it does nothing and the compositor decides.
void CentreOnScreen(QWidget* window);

// Dialog units. The windows' coordinates are given for the reference font,
// the desktop's sans family at 11 pixels in its condensed cut (the windows
// were laid out for a narrow 8-point face). Where the desktop names a font of
// its own, the programs use it, and every coordinate is scaled by the ratio
// of that font's average character width (x) and height (y) to the reference
// font's, never below 1: a larger font makes a larger window, nothing cut.
// In a session without desktop settings the units are 1 and 1.
struct DialogUnits {
    double x = 1.0;
    double y = 1.0;
};
const DialogUnits& Units();
int UnitsX(int value);
int UnitsY(int value);

// The reference font.
QFont ReferenceFont();
// The font the desktop names, or nullopt where it names none (Qt's own
// fallback, "Sans Serif" at 9 points, stands in then).
std::optional<QFont> DesktopFont();
// The units that a desktop font gives (1 and 1 for nullopt).
DialogUnits UnitsFor(const std::optional<QFont>& desktop);

// Sets the programs' font (the desktop font, or the reference font) as the
// application font, and the dialog units that go with it. Each program calls
// it once before making its windows; tests pass a font of their choice.
void UseDesktopFont();
void UseDesktopFont(const std::optional<QFont>& desktop);
// The dialogs' font: the programs' font (the reference font before
// UseDesktopFont).
void UseDialogFont(QWidget* dialog);
// The first of the preferred families that is available and scalable (in any
// letter case), else the first available family that is scalable and of
// fixed pitch, else the first preferred one.
QString FixedPitchFamily(const QStringList& preferred, const QStringList& available,
                         const std::function<bool(const QString&)>& scalable,
                         const std::function<bool(const QString&)>& fixedPitch);
// A fixed-pitch font, 11 pixels (on Windows of FixedPitchFamily's choice
// among the system's fonts).
QFont FixedPitchFont();
// The largest fixed-pitch font, of MinFillingPixels to MaxFillingPixels, in
// which the given number of characters fill at most room's width and one line
// at most room's height; FixedPitchFont() when not even the smallest fits.
constexpr int MinFillingPixels = 6;
constexpr int MaxFillingPixels = 72;
QFont FixedPitchFontFilling(int characters, QSize room);

// Sets the tab order of a window's controls, first to last.
void TabOrder(std::initializer_list<QWidget*> controls);

}  // namespace kr
