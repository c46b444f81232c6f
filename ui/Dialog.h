// The windows' frame: the modal dialog base, centring, the fonts, tab order.
#pragma once

#include <QDialog>
#include <initializer_list>

class QWidget;

namespace kr {

// A modal window: fixed size, centred on the screen, its close box gives
// mrCancel, and Enter and Escape press no button.
class KDialog : public QDialog {
    Q_OBJECT
public:
    KDialog(const QString& caption, int clientWidth, int clientHeight, QWidget* parent = nullptr);
    void reject() override;  // close box and program close: mrCancel

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

// Moves a window to the centre of the primary screen's free area.
void CentreOnScreen(QWidget* window);

// The programs' font: the desktop's sans font at 11 pixels, in its condensed
// cut where there is one (the windows are laid out for a narrow 8-point face).
// Set once as the application font by each program.
void UseDesktopFont();
// The dialogs' font: the application font at 11 pixels.
void UseDialogFont(QWidget* dialog);
// The status bars' font: fixed pitch, 11 pixels.
QFont FixedPitchFont();

// Sets the tab order of a window's controls, first to last.
void TabOrder(std::initializer_list<QWidget*> controls);

}  // namespace kr
