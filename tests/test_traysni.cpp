// SPDX-License-Identifier: GPL-3.0-or-later
// Kestrune with a StatusNotifierItem host, as most desktops have it today:
// Xvfb as the display, openbox as the window manager, and Xfce's panel with
// only its status tray, on a D-Bus session of its own. The icon is no window
// of ours here: it registers with the panel's watcher over D-Bus and the
// panel draws it. Driven from outside as a person would: minimise hides the
// window and shows the icon; a click on the icon brings the window back; the
// menu opened with the right button (the panel shows the one Kestrune
// exports) switches the configuration, launches the game (the recorder
// stands in) and quits, which saves.
#include "FileHelpers.h"
#include "SettingsNames.h"
#include "StoredConfiguration.h"
#include "VirtualDesktop.h"
#include "regunit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <sys/wait.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace kr::test;

namespace {

const RegRoot HKLM = HKEY_LOCAL_MACHINE;
constexpr int PanelHeight = 32;

// A panel along the top of the screen holding nothing but the status tray
// (which hosts StatusNotifierItems and XEmbed icons alike).
const char* const PanelSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="32"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
)";

class TraySni : public VirtualDesktop {
protected:
    std::string bus;  // the session bus's address

    void SetUp() override {
        RequirePrograms({"Xvfb", "openbox", "xdotool", "xprop", "dbus-run-session", "gdbus", "xfce4-panel"},
                        "xvfb openbox xdotool x11-utils dbus libglib2.0-bin xfce4-panel xfconf");
        if (IsSkipped()) return;
        if (!fs::exists("/usr/share/dbus-1/services/org.xfce.Xfconf.service"))
            GTEST_SKIP() << "xfconf is missing (apt-get install xfconf)";
        ASSERT_NO_FATAL_FAILURE(StartDisplay());
        ASSERT_TRUE(StartHelper("openbox", "openbox",
                                [] { return Output("xdotool get_num_desktops >/dev/null && echo ready") == "ready"; }));

        // The panel's settings in the temporary home, where xfconf reads
        // them (the session bus starts xfconf with this environment).
        const fs::path settings = fs::path(std::getenv("XDG_CONFIG_HOME")) / "xfce4/xfconf/xfce-perchannel-xml";
        fs::create_directories(settings);
        std::ofstream(settings / "xfce4-panel.xml") << PanelSettings;
        // The session bus lives on its own, so that the panel can end and start again on it.
        const fs::path address = home.Root() / "bus";
        ASSERT_TRUE(
            StartHelper("bus",
                        "dbus-run-session -- sh -c 'echo \"$DBUS_SESSION_BUS_ADDRESS\" >\"$0\"; exec sleep infinity' " +
                            address.string(),
                        [&] {
                            bus = ReadBytes(address).substr(0, ReadBytes(address).find('\n'));
                            return !bus.empty();
                        }));
        ASSERT_NO_FATAL_FAILURE(StartPanel());
    }

    pid_t panel = -1;
    void StartPanel() {
        ASSERT_TRUE(StartHelper("panel", "xfce4-panel --disable-wm-check", [this] { return HostRegistered(); },
                                {{"DBUS_SESSION_BUS_ADDRESS", bus}}));
        panel = started.back();
    }
    bool HostRegistered() const { return Watcher("IsStatusNotifierHostRegistered").find("true") != std::string::npos; }

    // gdbus on the test's session bus.
    std::string Gdbus(const std::string& arguments) const {
        return Output("DBUS_SESSION_BUS_ADDRESS='" + bus + "' gdbus " + arguments);
    }
    // A question to the panel's watcher, answered within a few seconds or not at all.
    std::string Watcher(const std::string& property) const {
        return Gdbus(
            "call --session --timeout 5 --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher "
            "--method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher " +
            property);
    }
    // The items registered with the watcher: Kestrune's is the only one.
    bool IconRegistered() const {
        return Watcher("RegisteredStatusNotifierItems").find("StatusNotifierItem") != std::string::npos;
    }

    // The panel's window: its place on the screen.
    static std::pair<int, int> PanelOrigin() {
        const auto ids = Split(Output("xdotool search --onlyvisible --class xfce4-panel"));
        if (ids.empty()) return {0, 0};  // no panel: the click finds no icon, and the step waiting for it says so
        const std::string& id = ids.front();
        const std::string at = Output("xdotool getwindowgeometry " + id +
                                      " | sed -n 's/.*Position: \\([0-9]*\\),\\([0-9]*\\).*/\\1 \\2/p'");
        return {std::atoi(at.c_str()), std::atoi(at.substr(at.find(' ') + 1).c_str())};
    }
    // A click on the icon: the first and only one in the tray, at the
    // panel's left end.
    static void ClickIcon(int button) {
        const auto [x, y] = PanelOrigin();
        Output("xdotool mousemove " + std::to_string(x + PanelHeight / 2) + " " + std::to_string(y + PanelHeight / 2) +
               " click " + std::to_string(button));
    }
    // The icon's menu as the panel shows it, then the entry that many steps
    // down (separators are skipped).
    void ChooseFromMenu(int downs) {
        const std::size_t before = Split(Output("xdotool search --onlyvisible --name '.*'")).size();
        ClickIcon(3);
        ASSERT_TRUE(WaitFor([&] { return Split(Output("xdotool search --onlyvisible --name '.*'")).size() > before; }))
            << "the menu did not open";
        std::this_thread::sleep_for(500ms);
        if (const char* shots = std::getenv("KR_TEST_SHOTS"))
            Output("import -window root '" + std::string(shots) + "/sni-menu-" + std::to_string(downs) + ".png'");
        ChooseOpenMenuEntry(downs);
    }
};

}  // namespace

TEST_F(TraySni, MinimiseClickRestoresMenuSwitchesLaunchesQuits) {
    const auto [game, record, log, kestrune] =
        StartWithTwoConfigurations(KR_KESTRUNE, KR_RECORDER,
                                   {{"QT_QPA_PLATFORM", "xcb"}, {"DBUS_SESSION_BUS_ADDRESS", bus}});
    ASSERT_TRUE(WaitFor([] { return !Visible(MainTitle).empty(); })) << "the main window did not show";
    const std::string window = Visible(MainTitle);
    EXPECT_FALSE(IconRegistered());   // no icon while shown
    std::this_thread::sleep_for(1s);  // the window manager has taken the window

    // Minimise: the window goes, the icon comes (registered with the panel's watcher).
    Output("xdotool windowminimize " + window);
    ASSERT_TRUE(WaitFor([this] { return Visible(MainTitle).empty() && IconRegistered(); }, 20s))
        << "minimise did not hide to the tray; main window shown: " << !Visible(MainTitle).empty()
        << ", watcher: " << Watcher("RegisteredStatusNotifierItems") << ", its output: " << ReadBytes(log);
    std::this_thread::sleep_for(1s);  // the panel has drawn it
    if (const char* shots = std::getenv("KR_TEST_SHOTS"))
        Output("import -window root '" + std::string(shots) + "/sni-icon.png'");

    // A click on the icon (the host's Activate): the window comes back, the icon goes.
    ClickIcon(1);
    ASSERT_TRUE(WaitFor([this] { return !Visible(MainTitle).empty() && !IconRegistered(); }))
        << "the click did not restore; its output: " << ReadBytes(log);

    // Hidden again; the menu the panel shows switches to the second
    // configuration ("Show", "Alpha", "Bravo").
    std::this_thread::sleep_for(500ms);
    Output("xdotool windowminimize " + window);
    ASSERT_TRUE(WaitFor([this] { return Visible(MainTitle).empty() && IconRegistered(); }, 20s));
    std::this_thread::sleep_for(1s);
    ChooseFromMenu(3);
    EXPECT_TRUE(WaitFor([] { return ReadRegString(HKLM, kr::RootKeyPath, "SelectedConfig") == "1"; }))
        << "the menu did not switch";
    EXPECT_TRUE(Visible(MainTitle).empty());  // a switch keeps it hidden

    // Launch from the menu: the game starts with Bravo's map; still hidden.
    ChooseFromMenu(4);
    const auto lines = WaitForLines(record, 14);
    ASSERT_EQ(lines.size(), 14u) << "the menu did not launch";
    EXPECT_EQ(lines[0], game.string());
    EXPECT_EQ(lines.back(), "e1m2");
    EXPECT_TRUE(Visible(MainTitle).empty());
    EXPECT_TRUE(IconRegistered());

    // Quit ends the program and saves: the selection written over from outside comes back.
    WriteRegString(HKLM, kr::RootKeyPath, "SelectedConfig", "0");
    ChooseFromMenu(5);
    int status = -1;
    ASSERT_TRUE(WaitFor([&] { return Exited(kestrune, status); })) << "Quit did not end the program";
    started.pop_back();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadRegString(HKLM, kr::RootKeyPath, "SelectedConfig"), "1");
    EXPECT_TRUE(WaitFor([this] { return !IconRegistered(); }));  // no icon left behind
}

// "Launch Quake!!!" hides the window to the tray, and the first click on the
// icon brings it back to stay, launch after launch.
TEST_F(TraySni, AfterEachLaunchTheFirstClickRestores) {
    const auto [game, record, log, kestrune] =
        StartWithTwoConfigurations(KR_KESTRUNE, KR_RECORDER,
                                   {{"QT_QPA_PLATFORM", "xcb"}, {"DBUS_SESSION_BUS_ADDRESS", bus}});
    ASSERT_TRUE(WaitFor([] { return !Visible(MainTitle).empty(); })) << "the main window did not show";
    const std::string window = Visible(MainTitle);
    std::this_thread::sleep_for(1s);  // the window manager has taken the window
    for (std::size_t launch = 1; launch <= 5; ++launch) {
        SCOPED_TRACE("launch " + std::to_string(launch));
        Output("xdotool mousemove --window " + window + " 459 304 click 1");
        ASSERT_EQ(WaitForLines(record, 14 * launch).size(), 14 * launch) << "nothing was launched";
        ASSERT_TRUE(WaitFor([this] { return Visible(MainTitle).empty() && IconRegistered(); }))
            << "the launch did not hide to the tray";
        std::this_thread::sleep_for(1s);  // the panel has drawn the icon
        ClickIcon(1);
        ASSERT_TRUE(WaitFor([&] { return WindowState(window) == "Normal" && !IconRegistered(); }))
            << "the click did not restore: " << WindowState(window) << "; " << ReadBytes(log);
        std::this_thread::sleep_for(1s);  // time enough to have gone again, had it been going to
        ASSERT_EQ(WindowState(window), "Normal") << "the window went again";
        ASSERT_FALSE(IconRegistered());
    }
}

// The panel crashes while Kestrune is hidden in it: the window comes back on
// the taskbar, minimised; the panel started again takes it back.
TEST_F(TraySni, TheWindowOutlivesItsPanel) {
    const auto [game, record, log, kestrune] =
        StartWithTwoConfigurations(KR_KESTRUNE, KR_RECORDER,
                                   {{"QT_QPA_PLATFORM", "xcb"}, {"DBUS_SESSION_BUS_ADDRESS", bus}});
    ASSERT_TRUE(WaitFor([] { return !Visible(MainTitle).empty(); })) << "the main window did not show";
    const std::string window = Visible(MainTitle);
    std::this_thread::sleep_for(1s);  // the window manager has taken the window
    Output("xdotool windowminimize " + window);
    ASSERT_TRUE(WaitFor([this] { return Visible(MainTitle).empty() && IconRegistered(); }, 20s))
        << "minimise did not hide to the tray";

    StopHelper(panel);
    ASSERT_TRUE(WaitFor([this] { return !HostRegistered(); })) << "the panel did not go";
    EXPECT_TRUE(WaitFor([&] { return WindowState(window) == "Iconic"; }))
        << "with the panel gone the window stayed hidden: " << WindowState(window) << "; " << ReadBytes(log);

    ASSERT_NO_FATAL_FAILURE(StartPanel());
    EXPECT_TRUE(WaitFor([&] { return WindowState(window).empty() && IconRegistered(); }))
        << "the panel came back but the window did not hide to it: " << WindowState(window) << "; " << ReadBytes(log);

    ClickIcon(1);
    EXPECT_TRUE(WaitFor([&] { return WindowState(window) == "Normal" && !IconRegistered(); }))
        << "the click did not restore";
}
