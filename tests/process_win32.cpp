// SPDX-License-Identifier: GPL-3.0-or-later
// Starting programs on Windows: the words of the launch's command line reach
// the program as its arguments, whatever blanks and backslashes they hold, in
// the current directory; a started program is watched until it ends; the
// opener refuses what it cannot open.
#include "FileHelpers.h"
#include "TempHome.h"
#include "platform/commandline.h"
#include "platform/files.h"
#include "platform/process.h"
#include "text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace kr::platform;
using Lines = std::vector<std::string>;

namespace {

// A game folder with the recorder as its "QUAKE.EXE", the current directory
// for the test and put back at the end; KR_RECORD names the record.
struct StandInGame {
    kr::test::TempHome home;
    fs::path saved = fs::current_path();
    fs::path game = home.Dir("Games\\Quake");
    fs::path record = home.Root() / "record.txt";
    StandInGame() {
        fs::copy_file(KR_RECORDER, game / "QUAKE.EXE");
        _putenv_s("KR_RECORD", record.string().c_str());
        EXPECT_TRUE(ChangeDirectory(game.string()));
    }
    ~StandInGame() {
        fs::current_path(saved);
        _putenv_s("KR_RECORD", "");
    }
};

}  // namespace

TEST(ProcessOnWindows, TheWordsReachTheProgramInTheCurrentDirectory) {
    StandInGame stand;
    struct Case {
        std::string line;
        Lines arguments;
    };
    const std::vector<Case> cases = {
        {"quake -width 640 +map e1m1", {"-width", "640", "+map", "e1m1"}},
        {"quake \"+name Big Bad\" -game \"my mod\"", {"+name Big Bad", "-game", "my mod"}},
        {"quake -basedir \"C:\\Games\\Quake 1\\\\\" x", {"-basedir", "C:\\Games\\Quake 1\\\\", "x"}},
        {"quake.exe a\\\\b", {"a\\\\b"}},
    };
    for (const Case& c : cases) {
        fs::remove(stand.record);
        ASSERT_TRUE(FindsProgramToStart(CommandLineReadings(c.line).front().program)) << c.line;
        ASSERT_TRUE(StartDetached(c.line)) << c.line;
        Lines expected = {stand.game.string(), CommandLineReadings(c.line).front().program};
        expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
        const Lines got = kr::test::WaitForLines(stand.record, expected.size());
        EXPECT_EQ(got, expected) << c.line;
    }
}

TEST(ProcessOnWindows, AWrapperRunsTheGameByItsPathWithItsVariables) {
    StandInGame stand;
    fs::copy_file(KR_RECORDER, stand.game / "wrapper.exe");
    _putenv_s("KR_RECORD_ENV", "KR_EXTRA");
    ASSERT_TRUE(StartDetached("quake -fullscreen", ReadLaunchWrapper("wrapper --fast", "KR_EXTRA=on")));
    const Lines got = kr::test::WaitForLines(stand.record, 6);
    _putenv_s("KR_RECORD_ENV", "");
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[1], "wrapper");
    EXPECT_EQ(got[2], "--fast");
    EXPECT_EQ(got[3], (stand.game / "quake.exe").string());  // found as "quake", by the system in any case
    EXPECT_EQ(got[4], "-fullscreen");
    EXPECT_EQ(got[5], "KR_EXTRA=on");
}

TEST(ProcessOnWindows, AWatchedProgramIsRunningUntilItEnds) {
    StandInGame stand;
    const Watched started = StartWatched("QUAKE.EXE -record");  // a watched start takes no current directory
    EXPECT_EQ(started.pid, -1);
    const Watched watched = StartWatched((stand.game / "QUAKE.EXE").string() + " -record");
    ASSERT_GT(watched.pid, 0);
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
        ended = !WatchedRunning(watched.fd);
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(kr::test::WaitForLines(stand.record, 3).back(), "-record");
    CloseWatch(watched.fd);
    EXPECT_FALSE(WatchedRunning(watched.fd));  // released: no longer known
}

// The game's start: its output goes to the log, which begins with the command
// line; how it ended is read from its process (the recorder ends with 2
// when it has nowhere to record).
TEST(ProcessOnWindows, AStartedGameIsWatchedAndSaysHowItEnded) {
    StandInGame stand;
    const std::string log = (stand.home.Root() / "game.log").string();
    const struct {
        bool recording;
        int code;
    } cases[] = {{true, 0}, {false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        if (!c.recording) _putenv_s("KR_RECORD", "");
        const StartedGame game = StartGame("QUAKE.EXE -game ad", {}, log);
        ASSERT_GE(game.fd, 0);
        EXPECT_EQ(game.log, log);
        const std::optional<GameEnd> end = WaitForGameEnd(game.fd, 10000);
        ASSERT_TRUE(end.has_value());
        EXPECT_FALSE(end->signalled);
        EXPECT_EQ(end->code, c.code);
        EXPECT_EQ(DescribeGameEnd(*end), "exit status " + std::to_string(c.code));
        CloseWatch(game.fd);
        EXPECT_FALSE(WaitForGameEnd(game.fd, 0).has_value());  // released: no longer known
        EXPECT_EQ(kr::test::ReadBytes(log).rfind("QUAKE.EXE -game ad\n", 0), 0u);
    }
}

TEST(ProcessOnWindows, NothingIsStartedForAMissingProgram) {
    StandInGame stand;
    EXPECT_FALSE(FindsProgramToStart("glquake"));
    EXPECT_FALSE(StartDetached("glquake -width 640"));
    EXPECT_EQ(ProgramOfCommandLine("glquake -width 640"), "");
    EXPECT_THROW(OpenWithDesktop((stand.home.Root() / "no such file.txt").string()), kr::Error);
}
