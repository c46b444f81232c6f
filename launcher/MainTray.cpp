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
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWindowStateChangeEvent>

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

void TMainForm::BuildTrayMenu() {
    TrayItemCount = 0;
    for (QAction* item : TrayMenu->actions()) TrayMenu->removeAction(item);
    std::vector<std::string> names;
    for (int i = 0; i < ConfigSelect->count(); ++i) names.push_back(kr::ToLocal(ConfigSelect->itemText(i)));
    for (const kr::TrayEntry& entry : kr::TrayMenuLayout(names, ConfigSelect->currentIndex())) {
        AddTrayItem(entry.Caption);
        if (!entry.Radio) continue;
        QAction* item = TrayItems[static_cast<std::size_t>(entry.Tag - 1)];
        item->setProperty("GroupIndex", entry.GroupIndex);
        if (item->isSeparator()) continue;  // a configuration named "-"
        item->setCheckable(true);
        item->setActionGroup(TrayConfigGroup);
        item->setChecked(entry.Checked);
    }
}

// Entry k of the menu is always pool entry k; the pool grows when the list of
// configurations needs more than it holds.
void TMainForm::AddTrayItem(const std::string& caption) {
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
    TrayMenu->addAction(item);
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
