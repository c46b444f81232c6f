// SPDX-License-Identifier: GPL-3.0-or-later
// Kestrune with a real tray host: Xvfb as the display, openbox as the window
// manager and trayer as the notification area. Driven from outside with
// xdotool, as a person would: minimise hides the window and shows the icon;
// a double click on the icon brings the window back and removes the icon; a
// launch from the window hides it again; the icon's menu switches the
// configuration, launches the game (the recorder stands in) and quits, which
// saves.
#include "FileHelpers.h"
#include "SettingsNames.h"
#include "StoredConfiguration.h"
#include "VirtualDesktop.h"
#include "regunit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <sys/wait.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace kr::test;

namespace {

const RegRoot HKLM = HKEY_LOCAL_MACHINE;

class TrayHost : public VirtualDesktop {
protected:
    void SetUp() override {
        RequirePrograms({"Xvfb", "openbox", "trayer", "xdotool", "xprop"}, "xvfb openbox trayer xdotool x11-utils");
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(StartDisplay());
        // The window manager first: the tray host docks once it runs.
        // Without one, xdotool says "0" desktops but fails.
        ASSERT_TRUE(StartHelper("openbox", "openbox",
                                [] { return Output("xdotool get_num_desktops >/dev/null && echo ready") == "ready"; }));
        ASSERT_NO_FATAL_FAILURE(StartTrayer());
    }

    pid_t trayer = -1;
    void StartTrayer() {
        ASSERT_TRUE(StartHelper("trayer",
                                "trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true",
                                [] { return !Output("xdotool search --onlyvisible --class trayer").empty(); }));
        trayer = started.back();
    }

    // Kestrune on two configurations, the tray through X (not D-Bus): its main window.
    std::string StartKestrune(TwoConfigurations& run) {
        run = StartWithTwoConfigurations(KR_KESTRUNE, KR_RECORDER,
                                         {{"QT_QPA_PLATFORM", "xcb"}, {"DBUS_SESSION_BUS_ADDRESS", ""}});
        if (!WaitFor([] { return !Visible(MainTitle).empty(); })) return {};
        std::this_thread::sleep_for(1s);  // the window manager has taken the window
        return Visible(MainTitle);
    }

    // The icon's window: Kestrune's only small visible window.
    static std::string IconWindow() {
        for (const std::string& id : Split(Visible("kestrune", "--classname"))) {
            const std::string size = Output("xdotool getwindowgeometry " + id + " | sed -n 's/.*Geometry: //p'");
            const int width = std::atoi(size.c_str());
            if (width > 0 && width <= 48) return id;
        }
        return {};
    }
    // The icon's menu, then the entry that many steps down (separators are skipped).
    static void ChooseFromMenu(const std::string& icon, int downs) {
        Output("xdotool mousemove --window " + icon + " 8 12 click 3");
        ASSERT_TRUE(WaitFor([] { return Split(Visible("kestrune", "--classname")).size() >= 2; }))
            << "the menu did not open";
        std::this_thread::sleep_for(300ms);
        ChooseOpenMenuEntry(downs);
    }
};

}  // namespace

TEST_F(TrayHost, MinimiseRestoreSwitchLaunchQuit) {
    TwoConfigurations run;
    const std::string window = StartKestrune(run);
    ASSERT_FALSE(window.empty()) << "the main window did not show";
    const auto& [game, record, log, kestrune] = run;
    EXPECT_TRUE(IconWindow().empty());  // no icon while shown

    // Minimise: the window goes, the icon comes.
    Output("xdotool windowminimize " + window);
    ASSERT_TRUE(WaitFor([] { return Visible(MainTitle).empty() && !IconWindow().empty(); }, 20s))
        << "minimise did not hide to the tray; main window shown: " << !Visible(MainTitle).empty()
        << ", kestrune windows: " << Output("xdotool search --classname kestrune | tr '\\n' ' '")
        << ", trayer windows: " << Output("xdotool search --class trayer | tr '\\n' ' '")
        << ", kestrune running: " << (::kill(kestrune, 0) == 0) << ", its output: " << kr::test::ReadBytes(log);

    // A double click on the icon: the window comes back, the icon goes.
    Output("xdotool mousemove --window " + IconWindow() + " 8 12 click --repeat 2 --delay 80 1");
    ASSERT_TRUE(WaitFor([] { return !Visible(MainTitle).empty() && IconWindow().empty(); }))
        << "the double click did not restore";

    // "Launch Quake!!!" in the window: the game starts and the launcher hides to the tray.
    Output("xdotool mousemove --window " + window + " 459 304 click 1");
    const auto first = kr::test::WaitForLines(record, 14);
    ASSERT_EQ(first.size(), 14u) << "nothing was launched";
    EXPECT_EQ(first[0], game.string());
    EXPECT_EQ(first.back(), "e1m1");
    ASSERT_TRUE(WaitFor([] { return Visible(MainTitle).empty() && !IconWindow().empty(); }))
        << "the launch did not hide to the tray";

    // The menu switches to the second configuration ("Show", "Alpha", "Bravo").
    ChooseFromMenu(IconWindow(), 3);
    EXPECT_TRUE(WaitFor([] { return ReadRegString(HKLM, kr::RootKeyPath, "SelectedConfig") == "1"; }))
        << "the menu did not switch";
    EXPECT_TRUE(Visible(MainTitle).empty());  // a switch keeps it hidden

    // Launch from the menu: the game starts with Bravo's map; still hidden.
    ChooseFromMenu(IconWindow(), 4);
    const auto lines = kr::test::WaitForLines(record, 28);
    ASSERT_EQ(lines.size(), 28u) << "the menu did not launch";
    EXPECT_EQ(lines[14], game.string());
    EXPECT_EQ(lines.back(), "e1m2");
    EXPECT_TRUE(Visible(MainTitle).empty());
    EXPECT_FALSE(IconWindow().empty());

    // Quit ends the program and saves: the selection written over from outside comes back.
    WriteRegString(HKLM, kr::RootKeyPath, "SelectedConfig", "0");
    ChooseFromMenu(IconWindow(), 5);
    int status = -1;
    ASSERT_TRUE(WaitFor([&] { return Exited(kestrune, status); })) << "Quit did not end the program";
    started.pop_back();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadRegString(HKLM, kr::RootKeyPath, "SelectedConfig"), "1");
    EXPECT_TRUE(WaitFor([] { return IconWindow().empty(); }));  // no icon left behind
}

// "Launch Quake!!!" hides the window to the tray, and the first double click
// on the icon brings it back to stay, launch after launch.
TEST_F(TrayHost, AfterEachLaunchTheFirstDoubleClickRestores) {
    TwoConfigurations run;
    const std::string window = StartKestrune(run);
    ASSERT_FALSE(window.empty()) << "the main window did not show";
    for (std::size_t launch = 1; launch <= 5; ++launch) {
        SCOPED_TRACE("launch " + std::to_string(launch));
        Output("xdotool mousemove --window " + window + " 459 304 click 1");
        ASSERT_EQ(kr::test::WaitForLines(run.record, 14 * launch).size(), 14 * launch) << "nothing was launched";
        ASSERT_TRUE(WaitFor([] { return Visible(MainTitle).empty() && !IconWindow().empty(); }))
            << "the launch did not hide to the tray";
        std::this_thread::sleep_for(300ms);
        Output("xdotool mousemove --window " + IconWindow() + " 8 12 click --repeat 2 --delay 80 1");
        ASSERT_TRUE(WaitFor([&] { return WindowState(window) == "Normal" && IconWindow().empty(); }))
            << "the double click did not restore: " << WindowState(window);
        std::this_thread::sleep_for(1s);  // time enough to have gone again, had it been going to
        ASSERT_EQ(WindowState(window), "Normal") << "the window went again";
        ASSERT_TRUE(IconWindow().empty());
    }
}

// The panel crashes while Kestrune is hidden in it: the window comes back on
// the taskbar, minimised; a tray started again takes it back.
TEST_F(TrayHost, TheWindowOutlivesItsTray) {
    TwoConfigurations run;
    const std::string window = StartKestrune(run);
    ASSERT_FALSE(window.empty()) << "the main window did not show";
    Output("xdotool windowminimize " + window);
    ASSERT_TRUE(WaitFor([] { return Visible(MainTitle).empty() && !IconWindow().empty(); }, 20s))
        << "minimise did not hide to the tray";
    EXPECT_EQ(WindowState(window), "");

    StopHelper(trayer);
    EXPECT_TRUE(WaitFor([&] { return WindowState(window) == "Iconic"; }))
        << "with the tray gone the window stayed hidden: " << WindowState(window);
    EXPECT_TRUE(IconWindow().empty());

    ASSERT_NO_FATAL_FAILURE(StartTrayer());
    EXPECT_TRUE(WaitFor([&] { return WindowState(window).empty() && !IconWindow().empty(); }))
        << "the tray came back but the window did not hide to it: " << WindowState(window);

    Output("xdotool mousemove --window " + IconWindow() + " 8 12 click --repeat 2 --delay 80 1");
    EXPECT_TRUE(WaitFor([&] { return WindowState(window) == "Normal" && IconWindow().empty(); }))
        << "the double click did not restore";
}

// A minimise while a dialog waits for an answer leaves both windows on the
// taskbar: hidden, the dialog would be out of reach. Closed, a minimise hides
// to the tray as ever.
TEST_F(TrayHost, AWindowUnderADialogMinimisesToTheTaskbar) {
    TwoConfigurations run;
    const std::string window = StartKestrune(run);
    ASSERT_FALSE(window.empty()) << "the main window did not show";
    Output("xdotool mousemove --window " + window + " 153 304 click 1");  // "About"
    ASSERT_TRUE(WaitFor([] { return !Visible("^About Kestrune").empty(); })) << "About did not open";
    const std::string about = Visible("^About Kestrune");

    Output("xdotool windowminimize " + window);
    ASSERT_TRUE(WaitFor([&] { return WindowState(window) == "Iconic"; })) << WindowState(window);
    std::this_thread::sleep_for(1s);  // time enough to have hidden, had it been going to
    EXPECT_EQ(WindowState(window), "Iconic");
    EXPECT_TRUE(IconWindow().empty());

    // Back from the taskbar: the window, and the dialog still answers.
    Output("xdotool windowactivate " + window);
    ASSERT_TRUE(WaitFor([&] { return WindowState(window) == "Normal" && !Visible("^About Kestrune").empty(); }))
        << WindowState(window);
    Output("xdotool windowactivate --sync " + about + " key Escape");
    ASSERT_TRUE(WaitFor([] { return Visible("^About Kestrune").empty(); })) << "About did not close";

    Output("xdotool windowminimize " + window);
    EXPECT_TRUE(WaitFor([] { return Visible(MainTitle).empty() && !IconWindow().empty(); }, 20s))
        << "minimise did not hide to the tray";
}
