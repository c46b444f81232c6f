// SPDX-License-Identifier: GPL-3.0-or-later
// TTrayIcon: the launcher's icon in the desktop's notification area (the
// system tray) and its menu. A double click on the icon asks for the window
// (OnShow), and the right button's release opens the menu at the pointer.
// The menu is made anew as it opens, from the configuration list it was given:
// "Show", the configurations, "Launch Quake !!!" and "Quit"; a click on an
// entry tells the window what the player asked for (OnShow,
// OnSelectConfiguration, OnLaunch, OnQuit). Showing and removing the icon is
// Active.
//
// Two kinds of tray serve it on Linux. An XEmbed tray (trayer, older panels)
// embeds a small window of ours, and the mouse works as above. A
// StatusNotifierItem host (Plasma, Xfce 4.16 on, GNOME's AppIndicator, every
// Wayland desktop) draws the icon itself and talks to us over D-Bus: it sends
// Activate for a left click and knows no double click, so there the click
// asks for the window too; and it shows the menu itself, which it gets as the
// icon's context menu.
//
// Either kind of tray may go away while the icon is shown (its panel crashes
// or restarts) and come back: OnHostChanged tells of both.
#pragma once

#include "TrayMenu.h"

#include <QIcon>
#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QMenu;
class QSystemTrayIcon;
class QWidget;

class TTrayIcon : public QObject {
    Q_OBJECT
public:
    // The menu belongs to window and shows the configurations that list
    // holds when it opens (none without a list).
    explicit TTrayIcon(QWidget* window, const QComboBox* list = nullptr);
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

    // What the player asked for: the window back (a double click, "Show"),
    // the configuration at this list position, a launch, the end.
    std::function<void()> OnShow;
    std::function<void(int)> OnSelectConfiguration;
    std::function<void()> OnLaunch;
    std::function<void()> OnQuit;
    // A tray host came or went: TrayAvailable() tells which.
    std::function<void()> OnHostChanged;

    QMenu* Menu() const { return TrayMenu; }
    // Fills the menu from the list as it is now (kept when nothing changed).
    void BuildTrayMenu();
    // How many entries one menu shows on the screen.
    int TrayMenuRows() const;
    // The pool of entries: made with the window, let go when it closes.
    void CreateTrayItems();
    void ReleaseTrayItems();

    // Whether the desktop has a tray that can show the icon.
    static bool TrayAvailable();

    // Shows the menu at the pointer.
    void PopupAtCursor();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Whether a left click stands for the double click: the icon is shown
    // through a StatusNotifierItem host.
    bool ClickRestores() const;

private slots:
    void HostChanged();

private:
    void WatchTrayHosts();
    void Activated(int reason);
    void WatchIconWindow();
    QAction* AddTrayItem(const kr::TrayEntry& entry);
    void SelectSettings(QAction* sender);

    QSystemTrayIcon* icon_;
    std::string toolTip_;
    bool active_ = false;
    bool hostsWatched_ = false;
    bool releaseWatched_ = false;  // an XEmbed tray: the right button's release reaches us directly

    const QComboBox* list_;
    QMenu* TrayMenu;
    QActionGroup* TrayConfigGroup;     // the configuration entries when they fit in TrayMenu: one radio group
    std::vector<QAction*> TrayItems;   // the menu entries' pool: entry k is TrayItems[k - 1]
    int TrayItemCount = 0;             // entries used by the last build
    std::vector<QMenu*> TraySubmenus;  // the last build's menus of configurations (kr::TrayMenuGroups' order)
    kr::TrayMenuSource TrayBuilt;      // what the last build was made from
};
