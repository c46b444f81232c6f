// SPDX-License-Identifier: GPL-3.0-or-later
// TTrayIcon: one icon in the desktop's notification area (the system tray)
// that turns the mouse into events: a double click calls OnDblClick, a single
// left click OnClick, and the right button's release opens PopupMenu at the
// pointer (then OnRightClick). Showing and removing the icon is Active.
//
// Two kinds of tray serve it on Linux. An XEmbed tray (trayer, older panels)
// embeds a small window of ours, and the mouse works as above. A
// StatusNotifierItem host (Plasma, Xfce 4.16 on, GNOME's AppIndicator, every
// Wayland desktop) draws the icon itself and talks to us over D-Bus: it sends
// Activate for a left click and knows no double click, so there the click
// calls OnDblClick; and it shows PopupMenu itself, which it gets as the icon's
// context menu (OnRightClick is not called there, nor where the platform
// opens the context menu itself, as on Windows).
#pragma once

#include <QIcon>
#include <QObject>
#include <functional>
#include <string>

class QMenu;
class QSystemTrayIcon;

class TTrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TTrayIcon(QObject* owner);
    ~TTrayIcon() override;

    bool Active() const { return active_; }
    // true shows the icon, false removes it; the same value again does
    // nothing. Answers false when the icon was to show and there is no tray
    // host to show it in (it stays inactive), true otherwise.
    bool SetActive(bool active);

    void SetIcon(const QIcon& icon);
    // At most 62 characters; a longer text is cut (never inside a UTF-8 character).
    void SetToolTip(const std::string& text);
    const std::string& ToolTip() const { return toolTip_; }

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void()> OnRightClick;
    QMenu* PopupMenu = nullptr;  // not owned

    // Whether the desktop has a tray that can show the icon.
    static bool TrayAvailable();

    // Shows PopupMenu at the pointer and, once it has closed, calls OnRightClick.
    void PopupAtCursor();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Whether a left click stands for the double click: the icon is shown
    // through a StatusNotifierItem host.
    bool ClickRestores() const;

private:
    void Activated(int reason);
    void WatchIconWindow();

    QSystemTrayIcon* icon_;
    std::string toolTip_;
    bool active_ = false;
    bool releaseWatched_ = false;  // an XEmbed tray: the right button's release reaches us directly
};
