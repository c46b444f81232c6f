// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's living parts: the frame timer's logo and marquee, hiding
// on minimise (here without a tray host: the window stays minimised), and the
// tray menu's entries switching, launching and quitting through the window.
#include "Application.h"
#include "ControlRules.h"
#include "FileHelpers.h"
#include "Globals.h"
#include "MainFormular.h"
#include "NameList.h"
#include "RecordingOutside.h"
#include "ScriptedPrompts.h"
#include "StoredConfiguration.h"
#include "TempHome.h"
#include "TrayIcon.h"
#include "UserInput.h"
#include "regunit.h"

#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHelpEvent>
#include <QToolTip>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using kr::test::Type;

namespace {

const RegRoot HKLM = HKEY_LOCAL_MACHINE;
const std::string Root = kr::RootKeyPath;

// A configuration as the first start writes it, with its own maps.
void WriteConfiguration(const std::string& name, const std::string& maps) {
    kr::test::WriteConfig(name, kr::test::With(kr::test::FirstStartValues(), {{"MapsToInclude", maps}}));
}

std::vector<std::string> Captions(const QMenu* menu) {
    std::vector<std::string> captions;
    for (const QAction* action : menu->actions())
        captions.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return captions;
}

// The entries a person can reach from the menu, opening its menus, depth
// first: entry k of the menu is the k-th.
std::vector<QAction*> Reachable(const QMenu* menu) {
    std::vector<QAction*> found;
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            const auto inner = Reachable(action->menu());
            found.insert(found.end(), inner.begin(), inner.end());
        } else {
            found.push_back(action);
        }
    }
    return found;
}

// The most entries any of the menus holds.
int Longest(const QMenu* menu) {
    int longest = static_cast<int>(menu->actions().size());
    for (const QAction* action : menu->actions())
        if (action->menu()) longest = std::max(longest, Longest(action->menu()));
    return longest;
}

class TrayTest : public ::testing::Test {
protected:
    kr::test::TempHome home;
    kr::test::ScriptedPrompts prompts;
    kr::test::RecordingOutside outside;
    fs::path savedCwd = fs::current_path();
    fs::path gameDir;

    void SetUp() override {
        kr::State() = {};
        gameDir = home.Dir("games/Quake");
        fs::create_directories(gameDir / "id1");
        kr::test::MakeFile(gameDir / "quake", true);
        WriteRegString(HKLM, Root, "QuakeDir", gameDir.string());
        WriteRegString(HKLM, Root, "SelectedConfig", "0");
    }
    void TearDown() override {
        kr::DestroyForms();
        fs::current_path(savedCwd);
        EXPECT_TRUE(prompts.Done()) << prompts.Pending() << " expected prompts did not come";
    }

    // Starts the launcher on the configurations written so far.
    void Start() {
        kr::CreateForms(prompts, outside);
        Main().FirstActivation();
        ASSERT_TRUE(kr::State().SettingsReady);
    }
    TMainForm& Main() { return *kr::Forms().MainForm; }
    // Entry k of the menu as a person reaches it, carrying its number as tag.
    QAction* Entry(int k) {
        const std::vector<QAction*> entries = Reachable(Main().TrayMenu);
        EXPECT_LE(k, static_cast<int>(entries.size()));
        if (k > static_cast<int>(entries.size())) return nullptr;
        QAction* entry = entries[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(entry->property("Tag").toInt(), k);
        return entry;
    }
    // The number of entries the menu reaches, each carrying its number.
    int EntryCount() {
        const std::vector<QAction*> entries = Reachable(Main().TrayMenu);
        for (std::size_t i = 0; i < entries.size(); ++i)
            EXPECT_EQ(entries[i]->property("Tag").toInt(), static_cast<int>(i) + 1) << i;
        return static_cast<int>(entries.size());
    }
    static void Settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
};

}  // namespace

TEST_F(TrayTest, TimerTurnsTheLogoAndScrollsTheLine) {
    WriteConfiguration("Alpha", "e1m1");
    Start();
    TMainForm& main = Main();
    const std::string line = kr::State().CommandLine;
    ASSERT_EQ(line, "quake -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map e1m1");
    ASSERT_TRUE(kr::State().Frame.MarqueeActive);
    EXPECT_TRUE(main.FrameTimer->isActive());
    EXPECT_EQ(main.FrameTimer->interval(), 60);

    // None is drawn before the logo first turns.
    ASSERT_EQ(main.ImageList.size(), 24u);
    EXPECT_TRUE(std::all_of(main.ImageList.begin(), main.ImageList.end(), [](const QPixmap& p) { return p.isNull(); }));

    main.FrameTimerTimer();  // the first tick with the marquee on makes no step
    EXPECT_EQ(main.ViewImage->pixmap().toImage(), main.LogoFrame(0).toImage());
    EXPECT_EQ(main.Exec->text(), "");
    main.FrameTimerTimer();
    EXPECT_EQ(main.ViewImage->pixmap().toImage(), main.LogoFrame(1).toImage());
    EXPECT_EQ(main.Exec->text().toStdString(), line.substr(0, 63));
    main.FrameTimerTimer();
    EXPECT_EQ(main.Exec->text().toStdString(), line.substr(1, 63));
    EXPECT_EQ(kr::State().Frame.LogoFrame, 3);
    EXPECT_EQ(kr::State().Frame.MarqueePos, 3);

    // 24 opaque pictures of 72 x 80, each different from the one before.
    for (int i = 0; i < 24; ++i) {
        const QImage picture = main.LogoFrame(i).toImage();
        EXPECT_EQ(picture.size(), QSize(72, 80));
        EXPECT_FALSE(picture.hasAlphaChannel());
        EXPECT_NE(picture, main.LogoFrame((i + 1) % 24).toImage()) << i;
    }

    // The real timer drives it.
    QElapsedTimer waited;
    waited.start();
    while (kr::State().Frame.LogoFrame == 3 && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_NE(kr::State().Frame.LogoFrame, 3);
}

TEST_F(TrayTest, MinimiseWithoutATrayStaysOnTheTaskbarAndStopsTheAnimations) {
    ASSERT_FALSE(TTrayIcon::TrayAvailable());  // the offscreen platform has none
    WriteConfiguration("Alpha", "e1m1");
    WriteConfiguration("Bravo", "e1m2");
    Start();
    TMainForm& main = Main();
    EXPECT_EQ(main.TrayIcon1->ToolTip(), "Kestrune 1.2");
    main.show();
    Settle();
    main.showMinimized();
    Settle();
    EXPECT_FALSE(main.FrameTimer->isActive());
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(main.isMinimized());
    EXPECT_FALSE(main.TrayIcon1->Active());
    EXPECT_EQ(Captions(main.TrayMenu),
              (std::vector<std::string>{"Show", "-", "Alpha", "Bravo", "-", "Launch Quake !!!", "-", "Quit"}));

    // Back from the taskbar: the animations go on from where they stood.
    const auto frame = kr::State().Frame.LogoFrame;
    main.showNormal();
    Settle();
    EXPECT_TRUE(main.FrameTimer->isActive());
    EXPECT_EQ(kr::State().Frame.LogoFrame, frame);

    // A launch minimises; without a tray the window stays on the taskbar.
    main.Launch->click();
    Settle();
    EXPECT_TRUE(main.isMinimized());
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.FrameTimer->isActive());
    EXPECT_EQ(outside.starts.size(), 1u);
}

TEST_F(TrayTest, MenuSwitchesLaunchesAndQuits) {
    WriteConfiguration("Alpha", "e1m1");
    WriteConfiguration("Bravo", "e1m2");
    WriteConfiguration("Charlie", "e1m3");
    WriteRegString(HKLM, kr::ConfigurationKeyPath("Charlie"), "PlayerName", "Charlie");
    Start();
    TMainForm& main = Main();
    main.HideToTray();  // the window was never shown: as hidden
    EXPECT_FALSE(main.FrameTimer->isActive());
    ASSERT_EQ(EntryCount(), 9);
    EXPECT_EQ(Captions(main.TrayMenu), (std::vector<std::string>{"Show", "-", "Alpha", "Bravo", "Charlie", "-",
                                                                 "Launch Quake !!!", "-", "Quit"}));
    for (int k = 1; k <= 9; ++k) {
        EXPECT_EQ(Entry(k)->property("Tag").toInt(), k);
        EXPECT_EQ(Entry(k)->property("GroupIndex").toInt(), k >= 3 && k <= 5 ? 99 : 11) << k;
        EXPECT_EQ(Entry(k)->isChecked(), k == 3) << k;
    }

    // A switch, as if picked in the list: Alpha's edits are saved first.
    Type(main.Parameters, "+skill 2");
    Entry(5)->trigger();
    EXPECT_EQ(main.ConfigSelect->currentIndex(), 2);
    EXPECT_EQ(kr::State().ConfigKeyPath, kr::ConfigurationKeyPath("Charlie"));
    EXPECT_EQ(kr::Text(main.LevelEdit), "e1m3");
    EXPECT_EQ(ReadRegString(HKLM, kr::ConfigurationKeyPath("Alpha"), "AdditionalParameters"), "+skill 2");
    EXPECT_EQ(ReadRegString(HKLM, Root, "SelectedConfig"), "2");
    for (int k = 3; k <= 5; ++k) EXPECT_EQ(Entry(k)->isChecked(), k == 5) << k;

    // The entry already selected switches all the same (and so saves first).
    Type(main.Parameters, "-fast");
    Entry(5)->trigger();
    EXPECT_EQ(ReadRegString(HKLM, kr::ConfigurationKeyPath("Charlie"), "AdditionalParameters"), "-fast");
    EXPECT_TRUE(Entry(5)->isChecked());

    // Launch: the launcher is hidden already and is not minimised again; the
    // console script is Charlie's.
    Entry(7)->trigger();
    ASSERT_EQ(outside.starts.size(), 1u);
    EXPECT_EQ(outside.starts[0].text, "quake -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map e1m3 -fast");
    EXPECT_EQ(kr::test::ReadBytes(gameDir / "id1/kr.cfg"), "name Charlie\r\ncolor 0 0\r\n");
    EXPECT_FALSE(main.isMinimized());
    EXPECT_FALSE(main.isVisible());

    // Separators do nothing.
    Entry(2)->trigger();
    Entry(6)->trigger();
    EXPECT_FALSE(main.isVisible());

    // Quit closes the window, which saves the main settings and frees the
    // entries (once the click is done).
    Type(main.Parameters, " +skill 3");
    Entry(9)->trigger();
    EXPECT_EQ(ReadRegString(HKLM, kr::ConfigurationKeyPath("Charlie"), "AdditionalParameters"), "-fast +skill 3");
    EXPECT_EQ(ReadRegString(HKLM, Root, "SelectedConfig"), "2");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.TrayMenu->actions().isEmpty());
    EXPECT_FALSE(main.FrameTimer->isActive());
}

TEST_F(TrayTest, ShowRestoresTheWindowAndTheAnimations) {
    WriteConfiguration("Alpha", "e1m1");
    Start();
    TMainForm& main = Main();
    main.HideToTray();
    ASSERT_EQ(Captions(main.TrayMenu).front(), "Show");
    Entry(1)->trigger();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.FrameTimer->isActive());
    EXPECT_FALSE(main.TrayIcon1->Active());
}

TEST_F(TrayTest, EveryConfigurationIsReachableBeyondTheFirstPool) {
    for (int i = 0; i < 30; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "c%02d", i);
        WriteConfiguration(name, "e1m1");
    }
    WriteRegString(HKLM, kr::ConfigurationKeyPath("c05"), "AdditionalParameters", "-minus");
    Start();
    TMainForm& main = Main();
    main.HideToTray();
    ASSERT_EQ(EntryCount(), 36);
    EXPECT_EQ(Entry(32)->text(), "c29");
    EXPECT_EQ(Entry(36)->text(), "Quit");
    const std::vector<QAction*> first = Reachable(main.TrayMenu);
    Entry(32)->trigger();
    EXPECT_EQ(main.ConfigSelect->currentIndex(), 29);
    EXPECT_EQ(kr::State().ConfigKeyPath, kr::ConfigurationKeyPath("c29"));

    // A configuration deleted meanwhile: the shorter menu from the same
    // entries, the former configuration entries now plain.
    main.ConfigSelect->removeItem(29);
    main.ConfigSelect->removeItem(28);
    main.HideToTray();
    ASSERT_EQ(EntryCount(), 34);
    EXPECT_EQ(Entry(34)->text(), "Quit");
    EXPECT_FALSE(Entry(34)->isCheckable());
    EXPECT_FALSE(Entry(34)->isChecked());
    EXPECT_EQ(Entry(34)->property("GroupIndex").toInt(), 11);
    const std::vector<QAction*> shown = Reachable(main.TrayMenu);
    EXPECT_EQ(shown, std::vector<QAction*>(first.begin(), first.begin() + 34));
}

// More configurations than the screen shows: the tray menu keeps its own
// entries and opens menus of configurations, none longer than the screen;
// every configuration is there once, in list order, and the mark moves
// across those menus.
TEST_F(TrayTest, LongListGoesIntoMenusThatFitTheScreen) {
    for (const char* name : {"Alpha", "Bravo"}) WriteConfiguration(name, "e1m1");
    WriteConfiguration("Zulu", "e1m9");
    Start();
    TMainForm& main = Main();
    // The rest only in the list: the menu is made from what the list holds.
    for (int i = 0; i < 1000; ++i) main.ConfigSelect->insertItem(2, QString("n%1").arg(999 - i, 3, 10, QChar('0')));
    main.HideToTray();
    const int rows = main.TrayIcon1->TrayMenuRows();
    ASSERT_GT(rows, 8);  // a real screen, not the smallest menu
    ASSERT_EQ(EntryCount(), 1009);
    EXPECT_LE(Longest(main.TrayMenu), rows);
    const auto top = Captions(main.TrayMenu);
    EXPECT_EQ(std::vector<std::string>(top.begin(), top.begin() + 2), (std::vector<std::string>{"Show", "-"}));
    EXPECT_EQ(std::vector<std::string>(top.end() - 4, top.end()),
              (std::vector<std::string>{"-", "Launch Quake !!!", "-", "Quit"}));
    EXPECT_EQ(top[2].substr(0, 10), "Alpha ... ");
    EXPECT_EQ(top[top.size() - 5].substr(top[top.size() - 5].size() - 9), " ... Zulu");
    EXPECT_TRUE(Entry(3)->isChecked());

    // Opened again with nothing changed: the menu as it stands.
    const QList<QAction*> menus = main.TrayMenu->actions();
    const std::vector<QAction*> entries = Reachable(main.TrayMenu);
    emit main.TrayMenu->aboutToShow();
    EXPECT_EQ(main.TrayMenu->actions(), menus);
    EXPECT_EQ(Reachable(main.TrayMenu), entries);

    // The last configuration, deep in its menu: the switch, the mark moved.
    Entry(1005)->trigger();
    EXPECT_EQ(main.ConfigSelect->currentIndex(), 1002);
    EXPECT_EQ(kr::Text(main.LevelEdit), "e1m9");
    EXPECT_FALSE(Entry(3)->isChecked());
    EXPECT_TRUE(Entry(1005)->isChecked());
    emit main.TrayMenu->aboutToShow();
    EXPECT_TRUE(Entry(1005)->isChecked());
    int marks = 0;
    for (const QAction* entry : Reachable(main.TrayMenu)) marks += entry->isChecked();
    EXPECT_EQ(marks, 1);

    // Back to a short list: the menus of the long one are gone.
    while (main.ConfigSelect->count() > 3) main.ConfigSelect->removeItem(2);
    main.TrayIcon1->BuildTrayMenu();
    EXPECT_EQ(Captions(main.TrayMenu),
              (std::vector<std::string>{"Show", "-", "Alpha", "Bravo", "Zulu", "-", "Launch Quake !!!", "-", "Quit"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main.TrayMenu->findChildren<QMenu*>().empty());
}

// The menu is made when it opens (by our popup or by the desktop's tray host):
// a configuration added or renamed since the window hid shows.
TEST_F(TrayTest, MenuIsBuiltAsItOpens) {
    WriteConfiguration("Alpha", "e1m1");
    Start();
    TMainForm& main = Main();
    main.HideToTray();
    main.ConfigSelect->setItemText(0, "Renamed");
    main.ConfigSelect->addItem("Added");
    emit main.TrayMenu->aboutToShow();
    EXPECT_EQ(Captions(main.TrayMenu),
              (std::vector<std::string>{"Show", "-", "Renamed", "Added", "-", "Launch Quake !!!", "-", "Quit"}));
    EXPECT_TRUE(Entry(3)->isChecked());
    EXPECT_EQ(EntryCount(), 8);
}

TEST_F(TrayTest, ConfigurationNamedDashIsASeparatorAndNoSelectionNoMark) {
    WriteConfiguration("-", "e1m1");
    WriteConfiguration("Bravo", "e1m2");
    Start();
    TMainForm& main = Main();
    kr::SetItemIndex(main.ConfigSelect, -1);
    main.HideToTray();
    EXPECT_TRUE(Entry(3)->isSeparator());
    EXPECT_EQ(Entry(3)->property("Tag").toInt(), 3);
    EXPECT_EQ(Entry(4)->text(), "Bravo");
    for (int k = 3; k <= 4; ++k) EXPECT_FALSE(Entry(k)->isChecked()) << k;
    Entry(4)->trigger();
    EXPECT_EQ(main.ConfigSelect->currentIndex(), 1);
    EXPECT_EQ(kr::Text(main.LevelEdit), "e1m2");
}

TEST(TrayIcon, ToolTipIsCutTo62Characters) {
    TTrayIcon icon(nullptr);
    const std::string sixtyTwo(62, 'x');
    icon.SetToolTip(sixtyTwo);
    EXPECT_EQ(icon.ToolTip(), sixtyTwo);
    icon.SetToolTip(sixtyTwo + "yz");
    EXPECT_EQ(icon.ToolTip(), sixtyTwo);
    EXPECT_FALSE(icon.SetActive(true));  // no tray host here
    EXPECT_FALSE(icon.Active());
}

// A long configuration name keeps the configuration box, its open list and
// the tray menu at a sensible width: each shows the name cut in the middle,
// with the whole name as tool tip; a short name stays whole, without one.
TEST_F(TrayTest, ALongNameIsCutInTheMiddleInTheBoxTheListAndTheMenu) {
    const std::string tail = " the end";
    const std::string longName = "Deathmatch " + std::string(150, 'x') + tail;
    WriteConfiguration("Alpha", "e1m1");
    WriteConfiguration(longName, "dm6");
    Start();
    TMainForm& main = Main();
    main.show();
    Settle();
    QComboBox* box = main.ConfigSelect;
    const QSize window = main.size();
    const int boxWidth = box->width();
    const auto tipOf = [box] {
        QHelpEvent ask(QEvent::ToolTip, QPoint(4, 4), box->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(box, &ask);
        return box->toolTip().toStdString();
    };
    // The open list holds both names, Alpha still selected.
    box->showPopup();
    Settle();
    const QWidget* list = box->view()->window();
    EXPECT_GE(list->width(), boxWidth);
    EXPECT_LE(list->width(), std::max(boxWidth, box->fontMetrics().averageCharWidth() * kr::NameList::ListCharacters));
    QAbstractItemView* rows = box->view();
    const auto rowTip = [rows](int row) {
        const QPoint at = rows->visualRect(rows->model()->index(row, 0)).center();
        QHelpEvent ask(QEvent::ToolTip, at, rows->viewport()->mapToGlobal(at));
        QApplication::sendEvent(rows->viewport(), &ask);
        return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
    };
    EXPECT_EQ(rowTip(0), "");  // no tip shown before: one hides with a delay
    EXPECT_EQ(rowTip(1), longName);
    box->hidePopup();

    EXPECT_EQ(tipOf(), "");  // Alpha
    kr::test::Pick(box, 1);
    ASSERT_EQ(kr::Text(box), longName);
    EXPECT_EQ(box->width(), boxWidth);
    EXPECT_EQ(main.size(), window);
    EXPECT_EQ(tipOf(), longName);

    main.HideToTray();
    const std::vector<std::string> captions = Captions(main.TrayMenu);
    ASSERT_EQ(captions.size(), 8u);
    EXPECT_EQ(captions[2], "Alpha");
    EXPECT_EQ(captions[3], "Deathmatch " + std::string(9, 'x') + "\u2026" + std::string(11, 'x') + tail);
    EXPECT_EQ(Entry(3)->toolTip(), "Alpha");  // Qt's own: the text
    EXPECT_EQ(Entry(4)->toolTip().toStdString(), longName);
    EXPECT_LE(main.TrayMenu->sizeHint().width(), box->fontMetrics().averageCharWidth() * 60);
}
