// SPDX-License-Identifier: GPL-3.0-or-later
// The watch of a started game: stand-ins for the game (shell scripts) that
// fail at once, are killed, run well or fail only after the watch; the log of
// their output, bounded, and a game that writes on when nobody reads; the
// message and the lines it shows.
#include "DesktopPrograms.h"
#include "FileHelpers.h"
#include "GameWatch.h"
#include "ProcessState.h"
#include "TempHome.h"
#include "platform/process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using kr::test::ReadBytes;
using kr::test::WriteBytes;

namespace {

void WriteScript(const fs::path& path, const std::string& body) {
    WriteBytes(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all);
}

// Runs the event loop for that long, or until done says so.
void RunEvents(
    std::chrono::milliseconds time, const std::function<bool()>& done = [] { return false; }) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < time.count() && !done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(10ms);
    }
}

TEST(GameWatch, AGameThatFailsWithinTheWatchIsToldWithItsLastLines) {
    kr::test::TempHome home;
    kr::test::ProcessState restore;
    const fs::path dir = home.Dir("game");
    WriteScript(dir / "fails",
                "echo starting\necho 'QUAKE ERROR: W_LoadWadFile: couldn'\\''t load gfx.wad' >&2\nexit 1\n");
    WriteScript(dir / "killed", "echo going down\nkill -TERM $$\n");
    WriteScript(dir / "runs", "echo all well\nexit 0\n");
    WriteScript(dir / "late", "echo slow\nsleep 2\nexit 3\n");
    fs::current_path(dir);

    struct Case {
        std::string game;
        std::chrono::milliseconds watch;
        std::optional<std::string> howItEnded;  // nullopt: nothing is told
        std::string lastLines;
        std::string logged;  // the output in the log
    };
    const std::vector<Case> cases = {
        // What it wrote to its standard error is what it says went wrong.
        {"fails", 2s, "exit status 1", "QUAKE ERROR: W_LoadWadFile: couldn't load gfx.wad",
         "starting\nQUAKE ERROR: W_LoadWadFile: couldn't load gfx.wad\n"},
        {"killed", 2s, "signal 15 (SIGTERM, Terminated)", "going down", "going down\n"},
        {"runs", 1s, std::nullopt, "", "all well\n"},
        {"late", 500ms, std::nullopt, "", "slow\n"},  // it runs longer than the watch
    };
    const std::string log = home.Root().string() + "/state/kestrune/game.log";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game);
        kr::DesktopPrograms outside(c.watch);
        std::vector<kr::GameFailure> told;
        outside.OnGameFailed = [&](const kr::GameFailure& failure) { told.push_back(failure); };
        ASSERT_TRUE(outside.WinExec(c.game + " -basedir .", {}));
        RunEvents(c.watch + 1s, [&] { return !told.empty(); });
        if (c.howItEnded) {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].program, (dir / c.game).string());
            EXPECT_EQ(told[0].howItEnded, *c.howItEnded);
            EXPECT_EQ(told[0].lastLines, c.lastLines);
            EXPECT_EQ(told[0].logPath, log);
        } else {
            EXPECT_TRUE(told.empty());
        }
        // The log: the command line, then the output.
        kr::test::WaitForLines(log, 3);
        EXPECT_EQ(ReadBytes(log), c.game + " -basedir .\n\n" + c.logged);
    }
    // Never our child: no zombie.
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// A game that writes much more than a pipe holds while nobody of ours reads
// (as after Kestrune has quit) runs to its end: the watcher reads on. The log
// keeps the beginning and the end of the output, bounded.
TEST(GameWatch, AGameWritesOnWhenNobodyListensAndItsLogIsBounded) {
    kr::test::TempHome home;
    kr::test::ProcessState restore;
    const fs::path dir = home.Dir("game");
    WriteScript(dir / "chatty", "echo first line\nyes 'a line of output that fills the pipe' | head -n 100000\n"
                                "echo last line\ntouch done\n");
    fs::current_path(dir);
    const std::string log = (home.Root() / "game.log").string();
    WriteBytes(home.Root() / "old.txt", "kept");
    fs::create_symlink(home.Root() / "old.txt", log);  // a link at the log's name is replaced, not written through

    const kr::platform::StartedGame game = kr::platform::StartGame("chatty", {}, log);
    ASSERT_GE(game.fd, 0);
    ::close(game.fd);  // nobody listens
    for (int i = 0; i < 200 && !fs::exists(dir / "done"); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(fs::exists(dir / "done")) << "the game stalled";
    std::string text;
    for (int i = 0; i < 100; ++i) {  // the watcher writes the end once the game's output ends
        text = ReadBytes(log);
        if (text.ends_with("last line\n")) break;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(text.starts_with("chatty\n\nfirst line\na line of output")) << text.substr(0, 80);
    EXPECT_TRUE(text.ends_with("a line of output that fills the pipe\nlast line\n")) << text.substr(text.size() - 80);
    EXPECT_LE(text.size(), kr::platform::MaxGameLog + kr::platform::GameLogTail + 100);
    EXPECT_GE(text.size(), kr::platform::MaxGameLog + kr::platform::GameLogTail);
    EXPECT_NE(text.find(" bytes of output left out ...]\n"), std::string::npos);
    EXPECT_EQ(ReadBytes(home.Root() / "old.txt"), "kept");
    EXPECT_FALSE(fs::is_symlink(log));
}

// "pkill kestrune" (or -INT, -HUP) meant for a hung launcher also finds the
// watcher, whose name holds the word: the watcher stays until the game ends,
// and the game, writing on, is not killed by a pipe nobody reads.
TEST(GameWatch, TheWatcherOutlivesSignalsMeantForKestrune) {
    kr::test::TempHome home;
    kr::test::ProcessState restore;
    const fs::path dir = home.Dir("game");
    WriteScript(dir / "patient", "echo $PPID >watcher\nwhile [ ! -e go ]; do sleep 0.05; done\n"
                                 "echo still here\ntouch done\n");
    fs::current_path(dir);
    const std::string log = (home.Root() / "game.log").string();
    const kr::platform::StartedGame game = kr::platform::StartGame("patient", {}, log);
    ASSERT_GE(game.fd, 0);
    ::close(game.fd);
    for (int i = 0; i < 200 && ReadBytes(dir / "watcher").empty(); ++i) std::this_thread::sleep_for(20ms);
    const pid_t watcher = std::atoi(ReadBytes(dir / "watcher").c_str());
    ASSERT_GT(watcher, 1);
    ASSERT_EQ(ReadBytes("/proc/" + std::to_string(watcher) + "/comm"), "kestrune-log\n");
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ASSERT_EQ(::kill(watcher, signal), 0);
    std::this_thread::sleep_for(100ms);
    WriteBytes(dir / "go", "");
    for (int i = 0; i < 200 && !fs::exists(dir / "done"); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(fs::exists(dir / "done")) << "the game died with its watcher";
    for (int i = 0; i < 100 && !ReadBytes(log).ends_with("still here\n"); ++i) std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(ReadBytes(log).ends_with("still here\n")) << ReadBytes(log);
}

// A game that cannot start is refused at the start and leaves no log.
TEST(GameWatch, WhatCannotStartIsRefusedAtOnce) {
    kr::test::TempHome home;
    kr::test::ProcessState restore;
    fs::current_path(home.Root());
    kr::DesktopPrograms outside(1s);
    EXPECT_FALSE(outside.WinExec("no-such-game -game x", {}));
    WriteBytes(home.Root() / "notrun", "not a program");
    EXPECT_FALSE(outside.WinExec("notrun", {}));
    EXPECT_FALSE(fs::exists(home.Root() / "state/kestrune/game.log"));
}

TEST(GameWatch, LastLinesAndTheMessage) {
    struct Case {
        std::string output;
        std::size_t count;
        std::string lines;
    };
    const std::vector<Case> cases = {
        {"", 10, ""},
        {"one\ntwo\nthree\n\n \n", 2, "two\nthree"},  // blank lines at the end do not count
        {"a\r\nb\r\n", 10, "a\nb"},
        {"\x1b[31mred\x1b[0m\tcell\n", 10, "[31mred[0m\tcell"},  // control characters go, tabs stay
        {std::string(300, 'x') + "\n", 10, std::string(200, 'x')},
        {"\n\nafter blanks\n\nand a gap", 10, "after blanks\n\nand a gap"},
    };
    for (const Case& c : cases) EXPECT_EQ(kr::LastLines(c.output, c.count), c.lines) << c.output;

    EXPECT_EQ(kr::GameFailureMessage("/usr/games/quakespasm", "exit status 1", "QUAKE ERROR: no pak0.pak",
                                     "/home/a/.local/state/kestrune/game.log"),
              "The game \"/usr/games/quakespasm\" ended within its first seconds, with exit status 1. Its last lines "
              "of output:\n\nQUAKE ERROR: no pak0.pak\n\nIts output is kept in "
              "/home/a/.local/state/kestrune/game.log.");
    EXPECT_EQ(kr::GameFailureMessage("/g/quake", "signal 9 (SIGKILL, Killed)", "", ""),
              "The game \"/g/quake\" ended within its first seconds, with signal 9 (SIGKILL, Killed). It wrote "
              "nothing.");

    // The log's last lines: its first line (the command line) is no output;
    // from within a long log the cut line at the front goes.
    kr::test::TempHome home;
    const fs::path log = home.Root() / "game.log";
    WriteBytes(log, "quake -game x\n\n");
    EXPECT_EQ(kr::LastLinesOfLog(log.string(), 10), "");
    WriteBytes(log, "quake\n\n" + std::string(20000, 'y') + "\nend\n");
    EXPECT_EQ(kr::LastLinesOfLog(log.string(), 10), "end");
    EXPECT_EQ(kr::LastLinesOfLog((home.Root() / "missing.log").string(), 10), "");
}

}  // namespace
