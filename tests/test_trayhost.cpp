// Kestrune with a real tray host: Xvfb as the display, openbox as the window
// manager and trayer as the notification area. Driven from outside with
// xdotool, as a person would: minimise hides the window and shows the icon;
// a double click on the icon brings the window back and removes the icon; a
// launch from the window hides it again; the icon's menu switches the
// configuration, launches the game (the recorder stands in) and quits, which
// saves.
#include "FileHelpers.h"
#include "ProjectInfo.h"
#include "SettingsNames.h"
#include "StoredConfiguration.h"
#include "TempHome.h"
#include "regunit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const RegRoot HKLM = HKEY_LOCAL_MACHINE;
const char* const MainTitle = "^Kestrune, Version " KR_KESTRUNE_VERSION "$";

std::string Which(const std::string& program) {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const fs::path path = fs::path(dir) / program;
        if (fs::exists(path)) return path.string();
    }
    return {};
}

// Starts a program in the background, its output thrown away, ended with the
// test process. extraFd, when given, is handed to the child as descriptor 3.
pid_t Spawn(std::vector<std::string> words, const std::vector<std::pair<std::string, std::string>>& env = {},
            int extraFd = -1) {
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        if (extraFd >= 0) ::dup2(extraFd, 3);
        for (const auto& [name, value] : env) {
            if (value.empty()) ::unsetenv(name.c_str());
            else ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

// The output of a shell command line (xdotool's answers), blanks at the end removed.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return done();
}

bool Exited(pid_t pid, int& status) { return ::waitpid(pid, &status, WNOHANG) == pid; }

class TrayHost : public ::testing::Test {
protected:
    kr::test::TempHome home;
    std::vector<pid_t> started;

    void SetUp() override {
        for (const char* program : {"Xvfb", "openbox", "trayer", "xdotool"})
            if (Which(program).empty())
                GTEST_SKIP() << program << " is missing (apt-get install xvfb openbox trayer xdotool)";
        // A display of our own: KR_TEST_DISPLAY's number, or the first free
        // one from :90 on (clear of the low numbers desktops and other tools
        // use). Xvfb tells the number once it accepts connections.
        std::string wanted = std::getenv("KR_TEST_DISPLAY") ? std::getenv("KR_TEST_DISPLAY") : "";
        for (int n = 90; wanted.empty() && n < 200; ++n)
            if (!fs::exists("/tmp/.X" + std::to_string(n) + "-lock") &&
                !fs::exists("/tmp/.X11-unix/X" + std::to_string(n)))
                wanted = std::to_string(n);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        started.push_back(Spawn({"Xvfb", ":" + wanted, "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten",
                                 "tcp"},
                                {}, fds[1]));
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start on :" << wanted;
        ::setenv("DISPLAY", (":" + number).c_str(), 1);  // for xdotool
        // The window manager first: the tray host docks once it runs.
        // Without one, xdotool says "0" desktops but fails.
        ASSERT_TRUE(StartHelper("openbox", "openbox",
                                [] { return Output("xdotool get_num_desktops >/dev/null && echo ready") == "ready"; }));
        ASSERT_TRUE(StartHelper("trayer",
                                "trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true",
                                [] { return !Output("xdotool search --class trayer").empty(); }));
    }

    // Starts a helper program and waits until ready says so, trying a second
    // time when it is not: now and then (about one start in twenty here)
    // openbox or trayer came up without ever getting ready.
    ::testing::AssertionResult StartHelper(const std::string& name, const std::string& command,
                                           const std::function<bool()>& ready) {
        const std::string log = (home.Root() / (name + ".log")).string();
        for (int attempt = 0; attempt < 2; ++attempt) {
            const pid_t pid = Spawn({"sh", "-c", "exec " + command + " >>\"$0\" 2>&1", log});
            if (WaitFor(ready, 15s)) {
                started.push_back(pid);
                return ::testing::AssertionSuccess();
            }
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
        return ::testing::AssertionFailure() << name << " did not start on " << std::getenv("DISPLAY") << ": "
                                             << kr::test::ReadBytes(log);
    }
    void TearDown() override {
        for (auto it = started.rbegin(); it != started.rend(); ++it) {
            ::kill(*it, SIGTERM);
            ::waitpid(*it, nullptr, 0);
        }
    }

    static std::string Visible(const std::string& pattern, const char* by = "--name") {
        return Output(std::string("xdotool search --onlyvisible ") + by + " '" + pattern + "'");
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
    static std::vector<std::string> Split(const std::string& lines) {
        std::vector<std::string> words;
        std::string word;
        for (char c : lines + "\n") {
            if (c == '\n' || c == ' ') {
                if (!word.empty()) words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        return words;
    }
    // The icon's menu, then the entry that many steps down (separators are skipped).
    static void ChooseFromMenu(const std::string& icon, int downs) {
        Output("xdotool mousemove --window " + icon + " 8 12 click 3");
        ASSERT_TRUE(WaitFor([] { return Split(Visible("kestrune", "--classname")).size() >= 2; }))
            << "the menu did not open";
        std::this_thread::sleep_for(300ms);
        std::string keys;
        for (int i = 0; i < downs; ++i) keys += " Down";
        Output("xdotool key" + keys + " Return");
    }
};

}  // namespace

TEST_F(TrayHost, MinimiseRestoreSwitchLaunchQuit) {
    const fs::path game = home.Dir("games/Quake");
    fs::create_directories(game / "id1");
    fs::create_symlink(KR_RECORDER, game / "quake");
    const fs::path record = home.Root() / "launched.txt";
    WriteRegString(HKLM, kr::RootKeyPath, "QuakeDir", game.string());
    WriteRegString(HKLM, kr::RootKeyPath, "SelectedConfig", "0");
    for (const auto& [name, maps] : {std::pair<const char*, const char*>{"Alpha", "e1m1"}, {"Bravo", "e1m2"}})
        kr::test::WriteConfig(name, kr::test::With(kr::test::FirstStartValues(), {{"MapsToInclude", maps}}));

    const fs::path log = home.Root() / "kestrune.log";
    const pid_t kestrune = Spawn({"sh", "-c", "exec \"$0\" >\"$1\" 2>&1", KR_KESTRUNE, log.string()},
                                 {{"QT_QPA_PLATFORM", "xcb"},
                                  {"DBUS_SESSION_BUS_ADDRESS", ""},  // the tray through X, not D-Bus
                                  {"KR_RECORD", record.string()}});
    started.push_back(kestrune);
    ASSERT_TRUE(WaitFor([] { return !Visible(MainTitle).empty(); })) << "the main window did not show";
    const std::string window = Visible(MainTitle);
    EXPECT_TRUE(IconWindow().empty());  // no icon while shown
    std::this_thread::sleep_for(1s);    // the window manager has taken the window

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
