// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the frame timer that turns the logo and scrolls a long
// command line in the status bar, hiding to the tray and coming back, and what
// the tray icon's menu asks of the window.
#include "MainFormular.h"

#include "ControlRules.h"
#include "GameWatch.h"
#include "Globals.h"
#include "Guard.h"
#include "Marquee.h"
#include "Pictures.h"
#include "TextConversion.h"
#include "TrayIcon.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindowStateChangeEvent>

namespace {

// What the tray follows of the main window: a minimise hides it to the tray
// (once the minimise is done), a return from the taskbar starts the
// animations again, and a resize rebuilds the menu.
class WindowWatch : public QObject {
public:
    explicit WindowWatch(TMainForm* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != form_) return false;
        if (event->type() == QEvent::Resize) {
            form_->FormResize();
        } else if (event->type() == QEvent::WindowStateChange) {
            const bool was = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
            const bool now = form_->isMinimized();
            if (now && !was) {
                QTimer::singleShot(0, form_, [form = form_] {
                    // A launch has hidden it already.
                    if (form->isMinimized() && form->isVisible()) form->HideToTray();
                });
            } else if (was && !now) {
                form_->WindowRestored();
            }
        }
        return false;
    }

private:
    TMainForm* form_;
};

}  // namespace

void TMainForm::ConnectTray() {
    // Drawn one by one as the logo turns, not all before the window shows.
    ImageList.resize(kr::LogoFrameCount);
    // A tick repaints the logo and the status bar and nothing else: every
    // picture covers the whole logo, which lies above its bevel (the bevel's
    // line runs around it, and the logo carries the bevel's hint too); the
    // status bar paints its own ground; and neither changes size, so a new
    // picture or text asks no geometry of the window.
    ViewImage->setAttribute(Qt::WA_OpaquePaintEvent);
    ViewImage->raise();
    ViewImage->setToolTip(Bevel1->toolTip());
    ViewImage->setFixedSize(ViewImage->size());
    Exec->setAutoFillBackground(true);
    Exec->setFixedSize(Exec->size());
    connect(FrameTimer, &QTimer::timeout, this, [this] { RunGuarded(&TMainForm::FrameTimerTimer); });

    TrayIcon1 = new TTrayIcon(this, ConfigSelect);
    TrayIcon1->setObjectName("TrayIcon1");
    TrayIcon1->SetIcon(QApplication::windowIcon());  // the program's icon, drawn once at start
    TrayIcon1->SetToolTip("Kestrune 1.2");
    TrayIcon1->OnShow = [this] { RunGuarded(&TMainForm::TrayIcon1Click); };
    TrayIcon1->OnSelectConfiguration = [this](int index) {
        kr::Guarded(prompts_, [this, index] { TraySelectConfiguration(index); });
    };
    // Hidden already: the launch does not hide again.
    TrayIcon1->OnLaunch = [this] { RunGuarded(&TMainForm::LaunchClick); };
    TrayIcon1->OnQuit = [this] { RunGuarded(&TMainForm::TrayQuit); };
    TrayIcon1->OnHostChanged = [this] { RunGuarded(&TMainForm::TrayHostChanged); };
    TrayMenu = TrayIcon1->Menu();
    outside_.OnGameFailed = [this](const kr::GameFailure& failure) {
        kr::Guarded(prompts_, [this, &failure] { GameFailed(failure); });
    };

    installEventFilter(new WindowWatch(this));
}

// ---------------------------------------------------------------------------
// The frame timer

void TMainForm::FrameTimerTimer() {
    kr::LauncherState& state = kr::State();
    const kr::FrameTickResult tick = kr::FrameTick(state.Frame, kr::ShownCommandLine());
    ViewImage->setPixmap(LogoFrame(tick.DrawFrame));
    state.Frame = tick.Next;
    if (tick.Shown) Exec->setText(kr::FromLocal(*tick.Shown));
}

const QPixmap& TMainForm::LogoFrame(int k) {
    QPixmap& picture = ImageList[static_cast<std::size_t>(k)];
    if (picture.isNull()) picture = kr::DrawLogoFrame(k);
    return picture;
}

// ---------------------------------------------------------------------------
// Hiding to the tray and back

// True when the window went to the tray; false when it stays where it is
// (minimised, or to be minimised by the caller).
bool TMainForm::HideToTray() {
    TrayIcon1->BuildTrayMenu();
    FrameTimer->stop();
    // A dialog waiting for an answer would be hidden with the window, out of
    // reach: while one is open the window stays minimised, where the taskbar
    // brings back both.
    if (QApplication::activeModalWidget()) return false;
    // Without a tray to show the icon in, the window stays minimised, where
    // the taskbar brings it back.
    if (!TrayIcon1->SetActive(true)) return false;
    hide();
    return true;
}

// The desktop's tray went away (its panel crashed or restarts) or came back.
// Hidden in a tray that is gone, the window comes back as a minimised window
// on the taskbar; minimised, it hides to the tray that is there again.
void TMainForm::TrayHostChanged() {
    if (TrayIcon1->Active() && !TTrayIcon::TrayAvailable()) {
        TrayIcon1->SetActive(false);
        showMinimized();
    } else if (!TrayIcon1->Active() && isVisible() && isMinimized()) {
        HideToTray();
    }
}

void TMainForm::TrayIcon1Click() {
    FrameTimer->start();
    showNormal();
    raise();
    activateWindow();
    TrayIcon1->SetActive(false);
}

// The game the launch started ended within its first seconds with a
// failure: the window comes back (from the tray or the taskbar) and says so.
void TMainForm::GameFailed(const kr::GameFailure& failure) {
    if (!isVisible() || isMinimized()) TrayIcon1Click();
    prompts_.MessageDlg(kr::GameFailureMessage(failure.program, failure.howItEnded, failure.lastLines, failure.logPath),
                        kr::MsgKind::Error, kr::MsgButtons::Ok);
}

// Back from the taskbar (no tray) or from the tray: the animations go on.
void TMainForm::WindowRestored() {
    if (isVisible() && !FrameTimer->isActive()) FrameTimer->start();
}

void TMainForm::FormResize() { TrayIcon1->BuildTrayMenu(); }

// A configuration picked in the tray menu: as if the person had picked it in
// the list.
void TMainForm::TraySelectConfiguration(int index) {
    kr::SetItemIndex(ConfigSelect, index);
    ConfigSelectChange();
}

void TMainForm::TrayQuit() {
    close();
    QCoreApplication::exit(0);
}
