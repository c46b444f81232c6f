// SPDX-License-Identifier: GPL-3.0-or-later
#include "VirtualDesktop.h"

#include "FileHelpers.h"
#include "ProjectInfo.h"
#include "SettingsNames.h"
#include "StoredConfiguration.h"
#include "regunit.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace kr::test {

// Runs an X display and the programs on it as child processes, and watches and drives them through
// xdotool, called by way of a shell. StartDisplay has to come before anything that needs a screen,
// because it sets DISPLAY in the test process, from which later children and xdotool inherit it.
// The fixture's methods add each process they keep to started in the order of starting, and
// TearDown goes through that list backwards, so the display outlives the programs drawing on it.
std::string Which(const std::string& program) {
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const fs::path path = fs::path(dir) / program;
        if (fs::exists(path)) return path.string();
    }
    return {};
}

// The words are taken by value because argv points into their writable buffers. A program that
// cannot be run still gives a valid pid here; its child then ends with status 127.
pid_t Spawn(std::vector<std::string> words, const Environment& env, int extraFd) {
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::setpgid(0, 0);  // a group of its own: what it starts in turn ends with it
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        // Comes after the output is redirected: devNull may itself have been given number 3, and
        // by now it is no longer needed.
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

std::string Output(const std::string& command) {
    // Every answer is bounded: a helper that stops answering (a panel busy
    // ending, a bus gone) fails the step that asked, with its message,
    // instead of hanging the test until ctest ends it without a word.
    std::string quoted = "'";
    for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    std::string out;
    if (FILE* pipe = ::popen(("timeout -k 2 20 sh -c " + quoted + " 2>/dev/null").c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(100ms);
    }
    // One last look after the time is up, so a condition that came true during the final sleep
    // still counts. With a limit of zero this is the only call of done.
    return done();
}

// While the child runs, waitpid gives 0 and the answer is false. The call that returns true also
// reaps the child, so asking again about the same pid gives false; keep the status from the first
// time.
bool Exited(pid_t pid, int& status) { return ::waitpid(pid, &status, WNOHANG) == pid; }

std::vector<std::string> Split(const std::string& lines) {
    std::vector<std::string> words;
    std::string word;
    // The added line end flushes the last word: "12 34" gives "12" and "34". Runs of blanks leave
    // word empty and add nothing.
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

std::string Visible(const std::string& pattern, const char* by) {
    // The pattern stands between single quotes in a shell command, so it must not contain one
    // itself.
    return Output(std::string("xdotool search --onlyvisible ") + by + " '" + pattern + "'");
}

void VirtualDesktop::RequirePrograms(const std::vector<std::string>& programs, const std::string& packages) {
    for (const std::string& program : programs)
        if (Which(program).empty()) GTEST_SKIP() << program << " is missing (apt-get install " << packages << ")";
}

void VirtualDesktop::StartDisplay() {
    // Clear of the low numbers desktops and other tools use. Xvfb tells the
    // number once it accepts connections; a number another test took a
    // moment before makes it fail, and the next is tried. Many desktop tests
    // start at once under ctest -j, so they race for the first free numbers:
    // each begins at a place of its own and tries a good many.
    const char* first = std::getenv("KR_TEST_DISPLAY");
    int n = first ? std::atoi(first) : 90 + static_cast<int>(::getpid() % 64);
    for (int attempt = 0; attempt < 30; ++attempt, ++n) {
        while (n < 1000 && (fs::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
                            fs::exists("/tmp/.X11-unix/X" + std::to_string(n))))
            ++n;
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t xvfb = Spawn({"Xvfb", ":" + std::to_string(n), "-displayfd", "3", "-screen", "0", "1024x768x24",
                                  "-nolisten", "tcp"},
                                 {}, fds[1]);
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) {
            ::kill(xvfb, SIGTERM);
            ::waitpid(xvfb, nullptr, 0);
            continue;
        }
        started.push_back(xvfb);
        ::setenv("DISPLAY", (":" + number).c_str(), 1);  // for xdotool and the helpers
        return;
    }
    FAIL() << "Xvfb did not start (30 display numbers tried, up to :" << n << ")";
}

::testing::AssertionResult VirtualDesktop::StartHelper(const std::string& name, const std::string& command,
                                                       const std::function<bool()>& ready, const Environment& env) {
    const std::string log = (home.Root() / (name + ".log")).string();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const pid_t pid = Spawn({"sh", "-c", "exec " + command + " >>\"$0\" 2>&1", log}, env);
        if (WaitFor(ready, 15s)) {
            started.push_back(pid);
            return ::testing::AssertionSuccess();
        }
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    return ::testing::AssertionFailure() << name << " did not start on " << std::getenv("DISPLAY") << ": "
                                         << ReadBytes(log);
}

void VirtualDesktop::StopHelper(pid_t pid) {
    ::kill(-pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    std::erase(started, pid);
}

void VirtualDesktop::TearDown() {
    // Asked to end first; whatever is still there after a few seconds (a
    // panel saving its settings to a bus that has gone) is killed.
    for (auto it = started.rbegin(); it != started.rend(); ++it) {
        ::kill(-*it, SIGTERM);
        int status = 0;
        if (!WaitFor([&] { return Exited(*it, status); }, 5s)) {
            ::kill(-*it, SIGKILL);
            ::waitpid(*it, nullptr, 0);
        }
    }
}

const char* const MainTitle = "^Kestrune, Version " KR_KESTRUNE_VERSION "$";

std::string WindowState(const std::string& window) {
    return Output("xprop -id " + window + " WM_STATE | sed -n 's/.*window state: //p'");
}

void ChooseOpenMenuEntry(int downs) {
    std::string keys;
    // Two steps give "xdotool key Down Down Return"; zero sends Return alone.
    for (int i = 0; i < downs; ++i) keys += " Down";
    Output("xdotool key" + keys + " Return");
}

VirtualDesktop::TwoConfigurations VirtualDesktop::StartWithTwoConfigurations(const std::string& kestrune,
                                                                             const std::string& recorder,
                                                                             Environment env) {
    TwoConfigurations run;
    run.game = home.Dir("games/Quake");
    fs::create_directories(run.game / "id1");
    fs::create_symlink(recorder, run.game / "quake");
    run.record = home.Root() / "launched.txt";
    run.log = home.Root() / "kestrune.log";
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "QuakeDir", run.game.string());
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "SelectedConfig", "0");
    for (const auto& [name, maps] : {std::pair<const char*, const char*>{"Alpha", "e1m1"}, {"Bravo", "e1m2"}})
        WriteConfig(name, With(FirstStartValues(), {{"MapsToInclude", maps}}));
    env.emplace_back("KR_RECORD", run.record.string());
    run.kestrune = Spawn({"sh", "-c", "exec \"$0\" >\"$1\" 2>&1", kestrune, run.log.string()}, env);
    started.push_back(run.kestrune);
    return run;
}

}  // namespace kr::test
