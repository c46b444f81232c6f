#include "TrayIcon.h"

#include "TextConversion.h"
#include "text.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QWidget>

namespace {
constexpr std::size_t MaxToolTip = 62;
}

TTrayIcon::TTrayIcon(QObject* owner) : QObject(owner), icon_(new QSystemTrayIcon(this)) {
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); });
}

TTrayIcon::~TTrayIcon() {
    // Quitting leaves no icon behind.
    icon_->hide();
}

bool TTrayIcon::TrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool TTrayIcon::SetActive(bool active) {
    if (active == active_) return true;
    // Without a tray host nothing could show the icon: it stays inactive.
    if (active && !TrayAvailable()) return false;
    active_ = active;
    if (active) {
        icon_->show();
        WatchIconWindow();
    } else {
        icon_->hide();
    }
    return true;
}

void TTrayIcon::SetIcon(const QIcon& icon) { icon_->setIcon(icon); }

void TTrayIcon::SetToolTip(const std::string& text) {
    toolTip_ = kr::CutBytes(text, MaxToolTip);
    icon_->setToolTip(kr::FromLocal(toolTip_));
}

// On X11 the icon is a small window of our own embedded in the tray host;
// Qt reports its right button on the press. Watching that window lets the
// menu open on the release, as on other desktops.
void TTrayIcon::WatchIconWindow() {
    // The icon's window is made anew each time the icon is shown.
    releaseWatched_ = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QSystemTrayIconSys")) {
            widget->removeEventFilter(this);
            widget->installEventFilter(this);
            releaseWatched_ = true;
        }
    }
}

bool TTrayIcon::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        PopupAtCursor();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TTrayIcon::Activated(int reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        if (OnClick) OnClick();
        break;
    case QSystemTrayIcon::DoubleClick:
        if (OnDblClick) OnDblClick();
        break;
    case QSystemTrayIcon::Context:
        // Reported on the press where the release is watched.
        if (!releaseWatched_) PopupAtCursor();
        break;
    default:
        break;
    }
}

void TTrayIcon::PopupAtCursor() {
    const QPoint at = QCursor::pos();
    if (PopupMenu) {
        QCoreApplication::processEvents();
        PopupMenu->exec(at);
    }
    if (OnRightClick) OnRightClick();
}
