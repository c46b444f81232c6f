// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrayIcon.h"

#include "TextConversion.h"
#include "text.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QSystemTrayIcon>
#include <QWidget>

#ifdef KR_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#endif

#include <algorithm>

namespace {
constexpr std::size_t MaxToolTip = 62;
constexpr int TrayPoolSize = 30;
}  // namespace

TTrayIcon::TTrayIcon(QWidget* window, const QComboBox* list)
    : QObject(window), icon_(new QSystemTrayIcon(this)), list_(list), TrayMenu(new QMenu(window)) {
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); });
    TrayMenu->setObjectName("TrayMenu");
    TrayMenu->setToolTipsVisible(true);  // the whole name of a configuration shown cut
    TrayConfigGroup = new QActionGroup(TrayMenu);
    TrayConfigGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    // Built fresh whenever it opens, by our own popup or by the desktop's
    // tray host: a configuration added or renamed since shows.
    connect(TrayMenu, &QMenu::aboutToShow, this, [this] { BuildTrayMenu(); });
}

TTrayIcon::~TTrayIcon() {
    // Quitting leaves no icon behind.
    icon_->hide();
    if (!parent()) delete TrayMenu;  // no window took it
}

bool TTrayIcon::TrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool TTrayIcon::SetActive(bool active) {
    if (active == active_) return true;
    // Without a tray host nothing could show the icon: it stays inactive.
    if (active && !TrayAvailable()) return false;
    active_ = active;
    if (active) {
        // From the first showing on, the trays are watched.
        if (!hostsWatched_) WatchTrayHosts();
        // Given before the icon shows, so a StatusNotifierItem host finds the
        // menu when the icon registers.
        if (icon_->contextMenu() != TrayMenu) icon_->setContextMenu(TrayMenu);
        icon_->show();
        WatchIconWindow();
    } else {
        icon_->hide();
    }
    return true;
}

// The trays come and go with their panels. A StatusNotifierItem host
// registers with the watcher on the session bus (on Xfce the watcher is the
// host's own process, on Plasma a service beside it); an XEmbed tray owns the
// screen's tray selection, which Qt's X11 plugin follows and reports through
// its native interface (a QObject whose class is not public).
void TTrayIcon::WatchTrayHosts() {
    hostsWatched_ = true;
#ifdef KR_HAVE_DBUS
    const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        auto* watcher = new QDBusServiceWatcher(watcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &TTrayIcon::HostChanged);
        for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
            bus.connect(QString(), QStringLiteral("/StatusNotifierWatcher"), watcherService, QLatin1String(signal),
                        this, SLOT(HostChanged()));
    }
#endif
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        auto* native = reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
        if (native) connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)), this, SLOT(HostChanged()));
    }
}

void TTrayIcon::HostChanged() {
    if (OnHostChanged) OnHostChanged();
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
        // A single click means nothing where double clicks come.
        if (ClickRestores() && OnShow) OnShow();
        break;
    case QSystemTrayIcon::DoubleClick:
        if (OnShow) OnShow();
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
    QCoreApplication::processEvents();
    TrayMenu->exec(at);
}

// ---------------------------------------------------------------------------
// The tray menu

void TTrayIcon::CreateTrayItems() {
    while (TrayItems.size() < TrayPoolSize) TrayItems.push_back(new QAction(this));
}

// The pool goes once the current event is done: the click on "Quit" that
// closed the window is still being delivered.
void TTrayIcon::ReleaseTrayItems() {
    for (QAction* item : TrayItems) item->deleteLater();
    TrayItems.clear();
}

// How many entries one menu shows on the screen: four fifths of the screen's
// height over an entry's, every entry counted as a full one (separators are
// thinner). The fifth kept free is for a desktop that shows the menu itself
// with entries taller than ours (Xfce's panel: 25 pixels against our 22).
int TTrayIcon::TrayMenuRows() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 0;  // no screen: TrayMenuGroups takes its smallest menu
    QStyleOptionMenuItem option;
    option.initFrom(TrayMenu);
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.text = QStringLiteral("Kestrune");
    const int textHeight = QFontMetrics(TrayMenu->font()).height();
    const int entry =
        TrayMenu->style()->sizeFromContents(QStyle::CT_MenuItem, &option, QSize(1, textHeight), TrayMenu).height();
    return screen->availableGeometry().height() * 4 / 5 / std::max(entry, 1);
}

// The menu is made anew each time: the configurations as the list holds them
// now, in the tray menu when they fit on the screen and otherwise in menus of
// their own (TrayMenuGroups). Every step is linear in the number of
// configurations: no menu gets more entries than a screen shows, so neither
// the menus' nor the radio groups' look-ups of their entries grow with the
// count; each menu is filled before it joins the one it opens from, so a
// desktop showing the menu over D-Bus learns of each change once.
void TTrayIcon::BuildTrayMenu() {
    const int count = list_ ? list_->count() : 0;
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) names.push_back(kr::ToLocal(list_->itemText(i)));
    const int rows = TrayMenuRows();
    // What the last build showed, as it would be made again: it stays (the
    // menu opens at once however long the list).
    const kr::TrayMenuSource source{std::move(names), list_ ? list_->currentIndex() : -1, rows};
    if (source == TrayBuilt && TrayItemCount == count + kr::TrayFixedEntries &&
        static_cast<int>(TrayItems.size()) >= TrayItemCount)
        return;

    // The last build's menus and entries are let go first: nothing changed
    // below reaches a menu the desktop still shows. The menus themselves go
    // once the current event is done (a click in one may be under way).
    TrayMenu->clear();
    for (QMenu* menu : TraySubmenus) {
        menu->clear();
        menu->deleteLater();
    }
    TraySubmenus.clear();

    TrayItemCount = 0;
    TrayBuilt = source;
    const std::vector<std::string>& shownNames = TrayBuilt.Names;
    const std::vector<kr::TrayGroup> groups = kr::TrayMenuGroups(count, rows);

    // Entry k is pool entry k, wherever it is shown.
    const std::vector<kr::TrayEntry> layout = kr::TrayMenuLayout(shownNames, TrayBuilt.Selected);
    std::vector<QAction*> entries;
    entries.reserve(layout.size());
    for (const kr::TrayEntry& entry : layout) entries.push_back(AddTrayItem(entry));

    // The radio group of the configurations shown in one menu; the entries
    // mark each other across menus in SelectSettings.
    auto configurations = [&](int first, int last, QActionGroup* group) {
        QList<QAction*> shown;
        shown.reserve(last - first);
        for (std::size_t k = static_cast<std::size_t>(first) + 2; k < static_cast<std::size_t>(last) + 2; ++k) {
            QAction* item = entries[k];
            item->setProperty("GroupIndex", layout[k].GroupIndex);
            shown.push_back(item);
            if (item->isSeparator()) continue;  // a configuration named "-"
            item->setCheckable(true);
            item->setActionGroup(group);
            item->setChecked(layout[k].Checked);
        }
        return shown;
    };

    std::vector<QList<QAction*>> contents(groups.size());
    QList<QAction*> top{entries[0], entries[1]};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const kr::TrayGroup& group = groups[g];
        const std::string& first = shownNames[static_cast<std::size_t>(group.First)];
        const std::string& last = shownNames[static_cast<std::size_t>(group.Last - 1)];
        auto* menu = new QMenu(kr::FromLocal(kr::TrayGroupCaption(first, last)), TrayMenu);
        menu->setToolTipsVisible(true);
        TraySubmenus.push_back(menu);
        (group.Parent < 0 ? top : contents[static_cast<std::size_t>(group.Parent)]).push_back(menu->menuAction());
    }
    if (groups.empty()) top += configurations(0, count, TrayConfigGroup);
    // Children come after their parent: filled from the last, every menu is
    // complete before it is added to its parent.
    for (std::size_t g = groups.size(); g-- > 0;) {
        QMenu* menu = TraySubmenus[g];
        if (contents[g].isEmpty())
            menu->addActions(configurations(groups[g].First, groups[g].Last, new QActionGroup(menu)));
        else menu->addActions(contents[g]);
    }
    for (std::size_t k = static_cast<std::size_t>(count) + 2; k < entries.size(); ++k) top.push_back(entries[k]);
    TrayMenu->addActions(top);
}

// Entry k of the menu is always pool entry k; the pool grows when the list of
// configurations needs more than it holds. The entry comes plain (no radio,
// no mark, in no group), for its menu to take.
QAction* TTrayIcon::AddTrayItem(const kr::TrayEntry& entry) {
    const std::string& caption = entry.Caption;
    const int k = ++TrayItemCount;
    while (static_cast<int>(TrayItems.size()) < k) TrayItems.push_back(new QAction(this));
    QAction* item = TrayItems[static_cast<std::size_t>(k - 1)];
    item->setText(caption == "-" ? QString() : kr::FromLocal(caption));
    item->setToolTip(kr::FromLocal(entry.ToolTip));  // empty: none
    disconnect(item, &QAction::triggered, this, nullptr);
    item->setSeparator(caption == "-");
    if (caption != "-") {
        connect(item, &QAction::triggered, this, [this, item] { SelectSettings(item); });
    }
    item->setProperty("Tag", k);
    item->setProperty("GroupIndex", kr::TrayGroupPlain);
    item->setActionGroup(nullptr);
    item->setChecked(false);
    item->setCheckable(false);
    return item;
}

void TTrayIcon::SelectSettings(QAction* sender) {
    const int tag = sender->property("Tag").toInt();
    const kr::TrayChoice choice = kr::TrayMenuChoice(tag, TrayItemCount);
    switch (choice.Command) {
    case kr::TrayCommand::Show:
        if (OnShow) OnShow();
        break;
    case kr::TrayCommand::SelectConfiguration:
        for (int k = 3; k <= TrayItemCount - 4; ++k) TrayItems[static_cast<std::size_t>(k - 1)]->setChecked(k == tag);
        if (OnSelectConfiguration) OnSelectConfiguration(choice.ConfigIndex);
        TrayBuilt = {};  // the marks were set here: the next opening builds anew
        break;
    case kr::TrayCommand::Launch:
        if (OnLaunch) OnLaunch();
        break;
    case kr::TrayCommand::Quit:
        if (OnQuit) OnQuit();
        break;
    case kr::TrayCommand::None:
        break;
    }
}
