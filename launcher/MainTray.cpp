// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the frame timer that turns the logo and scrolls a long
// command line in the status bar, hiding to the tray and coming back, and the
// tray icon's menu.
#include "MainFormular.h"

#include "ControlRules.h"
#include "Globals.h"
#include "Guard.h"
#include "Marquee.h"
#include "Pictures.h"
#include "TextConversion.h"
#include "TrayIcon.h"
#include "TrayMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace {

constexpr int TrayPoolSize = 30;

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
    ImageList = kr::DrawLogoFrames();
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

    TrayMenu = new QMenu(this);
    TrayMenu->setObjectName("TrayMenu");
    TrayConfigGroup = new QActionGroup(TrayMenu);
    TrayConfigGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    // Built fresh whenever it opens, by our own popup or by the desktop's
    // tray host: a configuration added or renamed since shows.
    connect(TrayMenu, &QMenu::aboutToShow, this, [this] { RunGuarded(&TMainForm::BuildTrayMenu); });

    TrayIcon1 = new TTrayIcon(this);
    TrayIcon1->setObjectName("TrayIcon1");
    TrayIcon1->SetIcon(QIcon(kr::DrawProgramIcon()));
    TrayIcon1->SetToolTip("Kestrune 1.2");
    TrayIcon1->OnDblClick = [this] { RunGuarded(&TMainForm::TrayIcon1Click); };
    TrayIcon1->PopupMenu = TrayMenu;

    installEventFilter(new WindowWatch(this));
}

// ---------------------------------------------------------------------------
// The frame timer

void TMainForm::FrameTimerTimer() {
    kr::LauncherState& state = kr::State();
    const kr::FrameTickResult tick = kr::FrameTick(state.Frame, state.CommandLine);
    ViewImage->setPixmap(ImageList[static_cast<std::size_t>(tick.DrawFrame)]);
    state.Frame = tick.Next;
    if (tick.Shown) Exec->setText(kr::FromLocal(*tick.Shown));
}

// ---------------------------------------------------------------------------
// Hiding to the tray and back

void TMainForm::HideToTray() {
    BuildTrayMenu();
    FrameTimer->stop();
    // Without a tray to show the icon in, the window stays minimised, where
    // the taskbar brings it back.
    if (!TrayIcon1->SetActive(true)) return;
    hide();
}

void TMainForm::TrayIcon1Click() {
    FrameTimer->start();
    showNormal();
    raise();
    activateWindow();
    TrayIcon1->SetActive(false);
}

// Back from the taskbar (no tray) or from the tray: the animations go on.
void TMainForm::WindowRestored() {
    if (isVisible() && !FrameTimer->isActive()) FrameTimer->start();
}

// ---------------------------------------------------------------------------
// The tray menu

void TMainForm::CreateTrayItems() {
    while (TrayItems.size() < TrayPoolSize) TrayItems.push_back(new QAction(this));
}

// The pool goes once the current event is done: the click on "Quit" that
// closed the window is still being delivered.
void TMainForm::ReleaseTrayItems() {
    for (QAction* item : TrayItems) item->deleteLater();
    TrayItems.clear();
}

void TMainForm::FormResize() { BuildTrayMenu(); }

// How many entries one menu shows on the screen: four fifths of the screen's
// height over an entry's, every entry counted as a full one (separators are
// thinner). The fifth kept free is for a desktop that shows the menu itself
// with entries taller than ours (Xfce's panel: 25 pixels against our 22).
int TMainForm::TrayMenuRows() const {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 0;  // no screen: TrayMenuGroups takes its smallest menu
    QStyleOptionMenuItem option;
    option.initFrom(TrayMenu);
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.text = QStringLiteral("Kestrune");
    const int textHeight = QFontMetrics(TrayMenu->font()).height();
    const int entry = TrayMenu->style()
                          ->sizeFromContents(QStyle::CT_MenuItem, &option, QSize(1, textHeight), TrayMenu)
                          .height();
    return screen->availableGeometry().height() * 4 / 5 / std::max(entry, 1);
}

// The menu is made anew each time: the configurations as the list holds them
// now, in the tray menu when they fit on the screen and otherwise in menus of
// their own (TrayMenuGroups). Every step is linear in the number of
// configurations: no menu gets more entries than a screen shows, so neither
// the menus' nor the radio groups' look-ups of their entries grow with the
// count; each menu is filled before it joins the one it opens from, so a
// desktop showing the menu over D-Bus learns of each change once.
void TMainForm::BuildTrayMenu() {
    const int count = ConfigSelect->count();
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) names.push_back(kr::ToLocal(ConfigSelect->itemText(i)));
    const int rows = TrayMenuRows();
    // What the last build showed, as it would be made again: it stays (the
    // menu opens at once however long the list).
    const kr::TrayMenuSource source{std::move(names), ConfigSelect->currentIndex(), rows};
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
    for (const kr::TrayEntry& entry : layout) entries.push_back(AddTrayItem(entry.Caption));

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
        auto* menu = new QMenu(kr::FromLocal(kr::TrayGroupCaption(shownNames[static_cast<std::size_t>(group.First)],
                                                                   shownNames[static_cast<std::size_t>(group.Last - 1)])),
                               TrayMenu);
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
        else
            menu->addActions(contents[g]);
    }
    for (std::size_t k = static_cast<std::size_t>(count) + 2; k < entries.size(); ++k) top.push_back(entries[k]);
    TrayMenu->addActions(top);
}

// Entry k of the menu is always pool entry k; the pool grows when the list of
// configurations needs more than it holds. The entry comes plain (no radio,
// no mark, in no group), for its menu to take.
QAction* TMainForm::AddTrayItem(const std::string& caption) {
    const int k = ++TrayItemCount;
    while (static_cast<int>(TrayItems.size()) < k) TrayItems.push_back(new QAction(this));
    QAction* item = TrayItems[static_cast<std::size_t>(k - 1)];
    item->setText(caption == "-" ? QString() : kr::FromLocal(caption));
    disconnect(item, &QAction::triggered, this, nullptr);
    item->setSeparator(caption == "-");
    if (caption != "-") {
        connect(item, &QAction::triggered, this, [this, item] {
            kr::Guarded(prompts_, [this, item] { SelectSettings(item); });
        });
    }
    item->setProperty("Tag", k);
    item->setProperty("GroupIndex", kr::TrayGroupPlain);
    item->setActionGroup(nullptr);
    item->setChecked(false);
    item->setCheckable(false);
    return item;
}

void TMainForm::SelectSettings(QAction* sender) {
    const int tag = sender->property("Tag").toInt();
    const kr::TrayChoice choice = kr::TrayMenuChoice(tag, TrayItemCount);
    switch (choice.Command) {
    case kr::TrayCommand::Show:
        TrayIcon1Click();
        break;
    case kr::TrayCommand::SelectConfiguration:
        for (int k = 3; k <= TrayItemCount - 4; ++k) TrayItems[static_cast<std::size_t>(k - 1)]->setChecked(k == tag);
        // As if the person had picked it in the list.
        kr::SetItemIndex(ConfigSelect, choice.ConfigIndex);
        ConfigSelectChange();
        TrayBuilt = {};  // the marks were set here: the next opening builds anew
        break;
    case kr::TrayCommand::Launch:
        LaunchClick();  // hidden already: the launch does not hide again
        break;
    case kr::TrayCommand::Quit:
        close();
        QCoreApplication::exit(0);
        break;
    case kr::TrayCommand::None:
        break;
    }
}
