// SPDX-License-Identifier: GPL-3.0-or-later
// The one launch path without windows: the checks of the game directory and
// executable, in the order they run, with the system's part recorded.
#include "GameLaunch.h"

#include "FileHelpers.h"
#include "TempHome.h"
#include "platform/engines.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using kr::LaunchProblem;

namespace {

#ifdef _WIN32
const std::string kExe = ".exe";
#else
const std::string kExe;
#endif

// What the launch asked of the system; each answer is the test's.
struct SystemRecord {
    std::optional<std::string> directory, started;
    kr::platform::LaunchWrapper startedIn;
    bool directoryWorks = true, startWorks = true;
    std::string installed = "gamemoderun";  // the one program a wrapper finds
    kr::GameStarter Starter() {
        return {[this](const std::string& dir) {
                    directory = dir;
                    return directoryWorks;
                },
                [this](const std::string& line, const kr::platform::LaunchWrapper& wrapper) {
                    started = line;
                    startedIn = wrapper;
                    return startWorks;
                },
                [this](const std::string& name) { return name == installed; }};
    }
};

}  // namespace

TEST(GameLaunch, EveryKindOfExecutableStartsAndEveryProblemStopsBeforeTheSystemIsAsked) {
    kr::test::TempHome home;
    const fs::path withExe = home.Dir("Quake");
    kr::test::MakeFile(withExe / ("quake" + kExe), true);
    const fs::path data = home.Dir("Quake Data");  // the game data alone
    fs::create_directories(data / "id1");
    const fs::path bin = home.Dir("bin");
    kr::test::MakeFile(bin / ("quakespasm" + kExe), true);
    kr::test::MakeFile(bin / ("my-engine" + kExe), true);
    kr::test::MakeFile(bin / "notes.txt", false);
    kr::platform::UseEngineDirectories(std::vector<std::string>{kr::platform::PathText(bin)});
    const std::string withExeDir = kr::platform::PathText(withExe), dataDir = kr::platform::PathText(data);
    const std::string fullPath = kr::platform::PathText(bin / ("my-engine" + kExe));

    const struct Case {
        const char* what;
        std::string dir, exe, line;
        LaunchProblem problem;
        bool directoryWorks = true, startWorks = true;
        kr::platform::LaunchWrapper wrapper = {};
    } cases[] = {
        {"a file of the game directory", withExeDir, "quake" + kExe, "quake -x", LaunchProblem::None},
        {"an engine of the system by its bare name", dataDir, "quakespasm", "quakespasm -x", LaunchProblem::None},
        {"a program by its full path", dataDir, fullPath, fullPath + " -x", LaunchProblem::None},
        {"a full path that is no program", dataDir, kr::platform::PathText(bin / "notes.txt"), "x",
         LaunchProblem::NoGameExe},
        {"an engine that is not installed", dataDir, "vkquake", "vkquake", LaunchProblem::NoGameExe},
        {"a file of another directory", dataDir, "quake" + kExe, "quake", LaunchProblem::NoGameExe},
        {"no executable", withExeDir, "", " -sspeed 11025", LaunchProblem::NoGameExe},
        {"the game directory gone", withExeDir + "/gone", "quake" + kExe, "quake", LaunchProblem::NoGameDir},
        {"no game directory", "", "quakespasm", "quakespasm", LaunchProblem::NoGameDir},
        {"a file as the game directory", kr::platform::PathText(bin / "notes.txt"), "quakespasm", "quakespasm",
         LaunchProblem::NoGameDir},
        {"nothing composed", withExeDir, "quake" + kExe, "", LaunchProblem::NoCommandLine},
        {"the directory refused", withExeDir, "quake" + kExe, "quake", LaunchProblem::NoCurrentDirectory, false},
        {"nothing started", withExeDir, "quake" + kExe, "quake", LaunchProblem::NotStarted, true, false},
        {"inside a wrapper", dataDir, "quakespasm", "quakespasm -x", LaunchProblem::None, true, true,
         kr::platform::ReadLaunchWrapper("gamemoderun mangohud", "MANGOHUD=1 \"A_B=x y\"")},
        {"a wrapper that is not installed", dataDir, "quakespasm", "quakespasm", LaunchProblem::NoPrefixProgram, true,
         true, kr::platform::ReadLaunchWrapper("prime-run", "")},
        {"a variable without its value", dataDir, "quakespasm", "quakespasm", LaunchProblem::BadEnvironment, true, true,
         kr::platform::ReadLaunchWrapper("", "MANGOHUD")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SystemRecord system;
        system.directoryWorks = c.directoryWorks;
        system.startWorks = c.startWorks;
        EXPECT_EQ(kr::LaunchGame(c.dir, c.exe, c.line, c.wrapper, system.Starter()), c.problem);
        const bool reachesDirectory = c.problem == LaunchProblem::None || c.problem == LaunchProblem::NotStarted ||
                                      c.problem == LaunchProblem::NoCurrentDirectory ||
                                      c.problem == LaunchProblem::NoPrefixProgram;
        EXPECT_EQ(system.directory, reachesDirectory ? std::optional(c.dir) : std::nullopt);
        const bool reachesStart = c.problem == LaunchProblem::None || c.problem == LaunchProblem::NotStarted;
        EXPECT_EQ(system.started, reachesStart ? std::optional(c.line) : std::nullopt);
        if (reachesStart) {
            EXPECT_EQ(system.startedIn, c.wrapper);
        }
    }
}

// The system's buffers take 254 bytes: the line is cut there, never inside a
// character; a longer directory would name another one when cut, so nothing starts.
TEST(GameLaunch, TheSystemGetsAtMost254Bytes) {
    kr::test::TempHome home;
    const fs::path game = home.Dir("Quake");
    kr::test::MakeFile(game / ("quake" + kExe), true);
    const std::string gameDir = kr::platform::PathText(game);
    const std::string exe = "quake" + kExe;
    const std::string head = exe + " +name " + std::string(253 - exe.size() - 7, 'x');  // 253 bytes
    SystemRecord system;
    ASSERT_EQ(kr::LaunchGame(gameDir, exe, head + "\xc3\xa9 +map e1m1", {}, system.Starter()), LaunchProblem::None);
    EXPECT_EQ(system.started, head);  // the two bytes of the e would end at 255

#ifndef _WIN32  // Windows' own path limit is shorter than the case needs
    fs::path deep = game;
    while (kr::platform::PathText(deep).size() <= 254) deep /= std::string(40, 'd');
    fs::create_directories(deep);
    kr::test::MakeFile(deep / "quake", true);
    SystemRecord tooLong;
    EXPECT_EQ(kr::LaunchGame(kr::platform::PathText(deep), "quake", "quake", {}, tooLong.Starter()),
              LaunchProblem::GameDirTooLong);
    EXPECT_EQ(tooLong.directory, std::nullopt);
#endif
}
