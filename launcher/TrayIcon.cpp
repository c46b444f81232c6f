// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrayIcon.h"

#include "TextConversion.h"
#include "text.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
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
        // Given before the icon shows, so a StatusNotifierItem host finds the
        // menu when the icon registers.
        if (icon_->contextMenu() != PopupMenu) icon_->setContextMenu(PopupMenu);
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

// On an XEmbed tray the icon is a small window of our own embedded in the
// tray host; Qt reports its right button on the press and would open the
// context menu there. Watching that window lets the menu open on the release,
// as on other desktops. Only X11 has such trays: elsewhere (Wayland) nothing
// is looked for.
void TTrayIcon::WatchIconWindow() {
    // The icon's window is made anew each time the icon is shown.
    releaseWatched_ = false;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QSystemTrayIconSys")) {
            widget->removeEventFilter(this);
            widget->installEventFilter(this);
            releaseWatched_ = true;
        }
    }
}

bool TTrayIcon::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // The press does nothing (Qt would open the menu on it).
        if (type == QEvent::MouseButtonRelease) PopupAtCursor();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool TTrayIcon::ClickRestores() const {
#ifdef Q_OS_WIN
    return false;  // the shell's own tray: clicks and double clicks as they come
#else
    return active_ && !releaseWatched_;
#endif
}

void TTrayIcon::Activated(int reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        if (ClickRestores()) {
            if (OnDblClick) OnDblClick();
        } else if (OnClick) {
            OnClick();
        }
        break;
    case QSystemTrayIcon::DoubleClick:
        if (OnDblClick) OnDblClick();
        break;
    case QSystemTrayIcon::Context:
        // The menu is the icon's context menu: the host or the platform
        // opens it, and on an XEmbed tray the watch opens it on the release.
        // Without one, it opens here.
        if (!icon_->contextMenu()) PopupAtCursor();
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
