// TTrayIcon: one icon in the desktop's notification area (the system tray)
// that turns the mouse into events: a double click calls OnDblClick, a single
// left click OnClick, and the right button's release opens PopupMenu at the
// pointer (then OnRightClick). Showing and removing the icon is Active.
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

private:
    void Activated(int reason);
    void WatchIconWindow();

    QSystemTrayIcon* icon_;
    std::string toolTip_;
    bool active_ = false;
    bool releaseWatched_ = false;  // the right button's release reaches us directly
};
