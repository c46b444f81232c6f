// SPDX-License-Identifier: GPL-3.0-or-later
// The one launch path without windows: the checks of the game directory and
// executable, in the order they run, with the system's part recorded.
#include "GameLaunch.h"

#include "FileHelpers.h"
#include "TempHome.h"
#include "platform/engines.h"
#include "platform/commandline.h"
#include "platform/files.h"
#include "platform/flatpak.h"
#include "text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using kr::LaunchProblem;

namespace {

#ifdef _WIN32
// Added to the file names the tests create, so that they count as programs on Windows.
const std::string kExe = ".exe";
#else
const std::string kExe;
#endif

// What the launch asked of the system; each answer is the test's.
struct SystemRecord {
    // Both stay empty until the launch asks, so an empty value proves that the step was never
    // reached.
    std::optional<std::string> directory, started;
    kr::platform::LaunchWrapper startedIn;
    bool directoryWorks = true, startWorks = true, scriptWorks = true;
    bool scriptWritten = false;
    std::string installed = "gamemoderun";                 // the one program a wrapper finds
    std::optional<std::string> base;                       // the base folder given for the game directory, when any
    std::string wrappedProgram = "/usr/games/quakespasm";  // what the engine is given inside a wrapper
    // The functions are matched by position: change the directory, start the line, look for a
    // wrapper's program, give the base folder, write the console script, name the program for a
    // wrapper. They hold a pointer to this record, so it must outlive the starter and stay where
    // it is.
    kr::GameStarter Starter() {
        return {[this](const std::string& dir) {
                    // Recorded before the answer is given, so a refused directory still shows as
                    // asked for.
                    directory = dir;
                    return directoryWorks;
                },
                [this](const std::string& line, const kr::platform::LaunchWrapper& wrapper) {
                    started = line;
                    startedIn = wrapper;
                    return startWorks;
                },
                [this](const std::string& name) { return name == installed; },
                [this](const std::string& dir) { return base.value_or(dir); },
                [this] {
                    EXPECT_FALSE(directory) << "the script is written before the directory changes";
                    // Thrown before the flag is set, so scriptWritten stays false when writing
                    // fails.
                    if (!scriptWorks) throw kr::Error("Cannot write the console script");
                    scriptWritten = true;
                },
                [this](const std::string&) { return wrappedProgram; }};
    }
};

}  // namespace

TEST(GameLaunch, EveryKindOfExecutableStartsAndEveryProblemStopsBeforeTheSystemIsAsked) {
    kr::test::TempHome home;
    const fs::path withExe = home.Dir("Quake");
    kr::test::MakeFile(withExe / ("quake" + kExe), true);
    // No engine lies here, so the cases with this folder must find theirs in bin or by a full
    // path.
    const fs::path data = home.Dir("Quake Data");  // the game data alone
    fs::create_directories(data / "id1");
    const fs::path bin = home.Dir("bin");
    kr::test::MakeFile(bin / ("quakespasm" + kExe), true);
    kr::test::MakeFile(bin / ("my-engine" + kExe), true);
    kr::test::MakeFile(bin / "notes.txt", false);
    // The search for bare engine names is pointed at bin, which holds quakespasm but no vkquake.
    // The cases for an installed and a missing engine rest on this.
    kr::platform::UseEngineDirectories(std::vector<std::string>{kr::platform::PathText(bin)});
    const std::string withExeDir = kr::platform::PathText(withExe), dataDir = kr::platform::PathText(data);
    const std::string fullPath = kr::platform::PathText(bin / ("my-engine" + kExe));

    // Each failing row breaks one check and shows what comes first. "no executable" still has a
    // line of options and reports the executable; "no game directory" names an engine that can be
    // found, so only the directory is at fault. In "inside a wrapper" the record finds gamemoderun
    // but not mangohud, and the launch still goes on.
    const struct Case {
        const char* what;
        std::string dir, exe, line;
        LaunchProblem problem;
        // The system's answers default to success, so only the rows about a refused directory or a
        // failed start set them to false.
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
        // A new record for each case, so that nothing asked in an earlier one can satisfy the
        // checks below.
        SystemRecord system;
        system.directoryWorks = c.directoryWorks;
        system.startWorks = c.startWorks;
        EXPECT_EQ(kr::LaunchGame(c.dir, c.exe, c.line, c.wrapper, system.Starter()), c.problem);
        // A missing wrapper program is in this list because it is noticed only after the script is
        // written and the directory changed. A bad environment variable is not: it stops the
        // launch before either step.
        const bool reachesDirectory = c.problem == LaunchProblem::None || c.problem == LaunchProblem::NotStarted ||
                                      c.problem == LaunchProblem::NoCurrentDirectory ||
                                      c.problem == LaunchProblem::NoPrefixProgram;
        // No base folder is set here, so the starter hands the game directory back unchanged and
        // the two can be compared directly.
        EXPECT_EQ(system.directory, reachesDirectory ? std::optional(c.dir) : std::nullopt);
        EXPECT_EQ(system.scriptWritten, reachesDirectory) << "the console script, once every check has passed";
        // NotStarted counts as reached: the line was handed over and the system then refused it.
        const bool reachesStart = c.problem == LaunchProblem::None || c.problem == LaunchProblem::NotStarted;
        EXPECT_EQ(system.started, reachesStart ? std::optional(c.line) : std::nullopt);
        if (reachesStart) {
            // The wrapper travels beside the line, not inside it: the started line equals the
            // composed one even when a wrapper is given.
            EXPECT_EQ(system.startedIn, c.wrapper);
        }
    }

    // A script that cannot be written ends the launch with its error: nothing starts.
    SystemRecord system;
    system.scriptWorks = false;
    // This failure leaves as an exception and not as a LaunchProblem, so a caller has to handle
    // both.
    EXPECT_THROW(kr::LaunchGame(dataDir, "quakespasm", "quakespasm -x", {}, system.Starter()), kr::Error);
    // The script comes first, so its failure leaves the current directory as it was.
    EXPECT_EQ(system.directory, std::nullopt);
    EXPECT_EQ(system.started, std::nullopt);
}

// The system's buffers take 254 bytes: the line is cut there, never inside a
// character; a longer directory would name another one when cut, so nothing starts.
TEST(GameLaunch, TheSystemGetsAtMost254Bytes) {
    kr::test::TempHome home;
    const fs::path game = home.Dir("Quake");
    kr::test::MakeFile(game / ("quake" + kExe), true);
    const std::string gameDir = kr::platform::PathText(game);
    const std::string exe = "quake" + kExe;
    // The 7 is the length of " +name ". With "quake" that makes 5 + 7 + 241 = 253 bytes, so
    // exactly one byte is left below the limit.
    const std::string head = exe + " +name " + std::string(253 - exe.size() - 7, 'x');  // 253 bytes
    SystemRecord system;
    // The two-byte character after head would fill bytes 254 and 255. A plain cut at 254 would
    // keep its first half, so the whole character has to go.
    ASSERT_EQ(kr::LaunchGame(gameDir, exe, head + "\xc3\xa9 +map e1m1", {}, system.Starter()), LaunchProblem::None);
    EXPECT_EQ(system.started, head);  // the two bytes of the e would end at 255

#ifndef _WIN32  // Windows' own path limit is shorter than the case needs
    // Each round adds a separator and 40 letters, so the path ends somewhere from 255 to 295 bytes
    // while each single name stays short enough for the file system.
    fs::path deep = game;
    while (kr::platform::PathText(deep).size() <= 254) deep /= std::string(40, 'd');
    fs::create_directories(deep);
    // The program exists, so the length of the path is the only thing left to refuse.
    kr::test::MakeFile(deep / "quake", true);
    SystemRecord tooLong;
    EXPECT_EQ(kr::LaunchGame(kr::platform::PathText(deep), "quake", "quake", {}, tooLong.Starter()),
              LaunchProblem::GameDirTooLong);
    EXPECT_EQ(tooLong.directory, std::nullopt);
#endif
}

TEST(GameLaunch, AFlatpakEngineIsStoredAsTheWordsThatRunIt) {
    // Only "flatpak run ", with single blanks, followed by one bare app id counts. A second blank,
    // further options, quotes or a path before flatpak give an empty id, and the text is then no
    // Flatpak engine.
    const std::pair<const char*, const char*> cases[] = {
        {"flatpak run io.github.Novum.vkQuake", "io.github.Novum.vkQuake"},
        {"flatpak run io.github.ezQuake", "io.github.ezQuake"},
        {"flatpak run ", ""},
        {"flatpak  run io.github.ezQuake", ""},
        {"flatpak run io.github.ezQuake -nocd", ""},
        {"flatpak run \"io.github.ezQuake\"", ""},
        {"/usr/bin/flatpak run io.github.ezQuake", ""},
        {"vkquake", ""},
        {"", ""},
    };
    for (const auto& [exe, appId] : cases) EXPECT_EQ(kr::platform::FlatpakAppOf(exe), appId) << exe;
    // Round trip: the command built for each known app must be recognised again as that same app.
    for (const std::string& appId : kr::platform::KnownFlatpakApps())
        EXPECT_EQ(kr::platform::FlatpakAppOf(kr::platform::FlatpakCommand(appId)), appId);
}

// The line a Flatpak engine starts with, read back as the start reads it:
// the game folder is one word whatever blanks it holds.
TEST(GameLaunch, AFlatpakEngineGetsTheGameFolderAsOneWordBeforeItsAppId) {
    const std::string vk = "flatpak run io.github.Novum.vkQuake";
    // The rows with an empty started must pass through untouched. In "a line of another engine"
    // the line begins with the executable's text, but the X directly after it makes it another
    // word, so matching the beginning alone is not enough.
    const struct Case {
        const char* what;
        std::string line, exe, dir;
        std::string started;                 // "" : the line as it is
        std::vector<std::string> arguments;  // of flatpak, as the start reads them
    } cases[] = {
        {"a folder with blanks",
         vk + " -nocd +name \"Ranger One\"",
         vk,
         "/games/My  Quake",
         "flatpak run \"--filesystem=/games/My  Quake\" io.github.Novum.vkQuake -nocd +name \"Ranger One\"",
         {"run", "--filesystem=/games/My  Quake", "io.github.Novum.vkQuake", "-nocd", "+name", "Ranger One"}},
        {"the engine alone",
         vk,
         vk,
         "/q",
         "flatpak run \"--filesystem=/q\" io.github.Novum.vkQuake",
         {"run", "--filesystem=/q", "io.github.Novum.vkQuake"}},
        {"a folder with a quote: the one above it",
         vk + " -nocd",
         vk,
         "/games/\"Q\"/id",
         "flatpak run \"--filesystem=/games\" io.github.Novum.vkQuake -nocd",
         {"run", "--filesystem=/games", "io.github.Novum.vkQuake", "-nocd"}},
        {"an engine of the system", "vkquake -nocd", "vkquake", "/games/q", "", {}},
        {"a line of another engine", vk + "X -nocd", vk, "/games/q", "", {}},
        {"a game executable that is no Flatpak", "flatpak run a b", "flatpak run a b", "/games/q", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kr::platform::EngineStart start = kr::platform::EngineStartOf(c.line, c.exe, c.dir);
        if (c.started.empty()) {
            // The unchanged line comes with a whole of 0: no beginning was put in that a cut would
            // have to spare.
            EXPECT_EQ(start, (kr::platform::EngineStart{c.line, 0}));
            continue;
        }
        EXPECT_EQ(start.line, c.started);
        // whole is the offset just behind the rewritten beginning. In the first case the text from
        // there is " -nocd +name "Ranger One"", and for the engine alone it is empty.
        EXPECT_EQ(start.line.substr(start.whole), c.line.substr(c.exe.size()));  // the engine's options follow whole
        // Reading the line back proves the quoting: the folder's two blanks survive inside one
        // argument, and the quotes themselves are gone.
        const auto readings = kr::platform::CommandLineReadings(start.line);
        ASSERT_FALSE(readings.empty());
        EXPECT_EQ(readings[0].program, "flatpak");
        EXPECT_EQ(readings[0].arguments, c.arguments);
    }
    // A quote in the folder's name would end the quoted word early, so the nearest parent without
    // one is opened instead. "/games/a"b/c" climbs two levels to "/games". Where no named folder
    // is left, as with "/a"b", the result is "host", Flatpak's word for the host's files.
    const std::pair<const char*, const char*> folders[] = {{"/games/quake", "/games/quake"},
                                                           {"/games/a\"b/c", "/games"},
                                                           {"/a\"b", "host"},
                                                           {"\"q\"", "host"}};
    for (const auto& [dir, folder] : folders) EXPECT_EQ(kr::platform::FlatpakFolderFor(dir), folder) << dir;
}

#ifndef _WIN32  // no Flatpaks on Windows
// The 254 bytes hold the Flatpak's beginning whole or nothing starts: a cut
// folder would open another one.
TEST(GameLaunch, AFlatpakEngineKeepsTheSystemsLimit) {
    kr::test::TempHome home;
    const fs::path bin = home.Dir("bin"), installation = home.Dir("flatpak");
    kr::test::MakeFile(bin / "flatpak", true);
    // This folder layout is what makes the app count as installed; without it the launch would
    // find no engine.
    fs::create_directories(installation / "app" / "io.github.ezQuake" / "current" / "active");
    kr::platform::UseEngineDirectories(std::vector<std::string>{kr::platform::PathText(bin)});
    kr::platform::UseFlatpakInstallations(std::vector<std::string>{kr::platform::PathText(installation)});
    const std::string exe = "flatpak run io.github.ezQuake";
    // The length of the beginning with an empty folder: 45 bytes, which leaves 209 for the folder.
    const std::size_t overhead = std::string("flatpak run \"--filesystem=\" io.github.ezQuake").size();

    fs::path game = home.Dir("q");
    // Fills the path up to the exact limit; the 1 is for the separator that the append puts in.
    game /= std::string(254 - overhead - kr::platform::PathText(game).size() - 1, 'd');
    fs::create_directories(game / "id1");
    const std::string dir = kr::platform::PathText(game);
    // Guards the arithmetic above: a byte more or less and the launch below would no longer test
    // the limit itself.
    ASSERT_EQ(dir.size() + overhead, 254u);
    SystemRecord fits;
    ASSERT_EQ(kr::LaunchGame(dir, exe, exe + " +map e1m1", {}, fits.Starter()), LaunchProblem::None);
    EXPECT_EQ(fits.started, "flatpak run \"--filesystem=" + dir + "\" io.github.ezQuake");  // the options cut off

    // "/e" adds two bytes, so the beginning needs 256. The directory alone has only 211 and would
    // pass the plain limit: the Flatpak's own words count as well.
    fs::create_directories(game / "e" / "id1");
    SystemRecord tooLong;
    EXPECT_EQ(kr::LaunchGame(kr::platform::PathText(game / "e"), exe, exe, {}, tooLong.Starter()),
              LaunchProblem::GameDirTooLong);
    EXPECT_EQ(tooLong.directory, std::nullopt);
}

// The engine starts in the base folder the system gives for the game
// directory (its view of lower-case names); a Flatpak's sandbox sees only the
// game directory, so it starts there.
TEST(GameLaunch, TheEngineStartsInTheBaseFolderButAFlatpakInTheGameDirectory) {
    kr::test::TempHome home;
    const fs::path bin = home.Dir("bin"), installation = home.Dir("flatpak"), game = home.Dir("Quake");
    kr::test::MakeFile(bin / "flatpak", true);
    kr::test::MakeFile(game / "quake", true);
    fs::create_directories(installation / "app" / "io.github.ezQuake" / "current" / "active");
    kr::platform::UseEngineDirectories(std::vector<std::string>{kr::platform::PathText(bin)});
    kr::platform::UseFlatpakInstallations(std::vector<std::string>{kr::platform::PathText(installation)});
    const std::string dir = kr::platform::PathText(game);
    for (const std::string exe : {"quake", "flatpak run io.github.ezQuake"}) {
        SystemRecord system;
        // This folder need not exist, as the starter only records the name it is given.
        system.base = "/view/of/quake";
        ASSERT_EQ(kr::LaunchGame(dir, exe, exe + " +map e1m1", {}, system.Starter()), LaunchProblem::None) << exe;
        // The base folder is offered in both rounds, and only the plain engine takes it. The
        // program "quake" lies in the real game directory, so the check for it does not depend on
        // the base folder.
        EXPECT_EQ(system.directory, exe == "quake" ? "/view/of/quake" : dir) << exe;
    }
}
#endif
