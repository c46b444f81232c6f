// SPDX-License-Identifier: GPL-3.0-or-later
// Quake engines installed on the system, the game folder that holds only the
// data, the game directory as the disk spells it, and program names with
// blanks at launch.
#include "FileHelpers.h"
#include "ProcessState.h"
#include "TempHome.h"
#include "platform/engines.h"
#include "platform/lowercase.h"
#include "GameLaunch.h"
#include "platform/files.h"
#include "platform/flatpak.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>

using kr::test::MakeFile;
using kr::test::ProcessState;
using kr::test::WaitForLines;

namespace fs = std::filesystem;
using namespace kr::platform;

TEST(Engines, ProgramDirectoriesArePathThenUsrGames) {
    ProcessState restore;
    using Dirs = std::vector<std::string>;
    const std::pair<const char*, Dirs> cases[] = {
        {"/usr/bin:/bin", {"/usr/bin", "/bin", "/usr/games"}},
        {"/usr/games:/usr/bin", {"/usr/games", "/usr/bin"}},
        {"/usr/bin:/usr/games/", {"/usr/bin", "/usr/games/"}},
        {"::/opt/q::", {"/opt/q", "/usr/games"}},
        {"", {"/usr/games"}},
    };
    for (const auto& [path, dirs] : cases) {
        setenv("PATH", path, 1);
        EXPECT_EQ(ProgramDirectories(), dirs) << path;
    }
}

TEST(Engines, FoundByCommandNameInTheFirstFolderThatHoldsThem) {
    kr::test::TempHome home;
    const fs::path a = home.Dir("a"), b = home.Dir("b"), locked = home.Dir("locked");
    MakeFile(a / "vkquake", true);
    MakeFile(a / "quakespasm");                         // no execute bit: not this one
    MakeFile(b / "quakespasm", true);                   // ... but this one
    MakeFile(b / "vkquake", true);                      // shadowed by a/vkquake
    MakeFile(b / "QuakeSpasm-old", true);               // not a known name
    fs::create_directories(a / "ironwail");             // a folder is no program
    fs::create_symlink("/nowhere/fteqw", a / "fteqw");  // a dangling link
    fs::create_symlink(b / "quakespasm", b / "darkplaces");
    MakeFile(locked / "ezquake", true);
    fs::permissions(locked, fs::perms::none);  // a folder that cannot be searched

    const std::vector<std::string> dirs = {(home.Root() / "missing").string(), "", a.string(), locked.string(),
                                           b.string()};
    const std::vector<Engine> expected = {{"quakespasm", b.string()},
                                          {"vkquake", a.string()},
                                          {"darkplaces", b.string()}};
    if (::geteuid() == 0) {  // root searches the locked folder all the same
        auto withLocked = expected;
        withLocked.push_back({"ezquake", locked.string()});
        EXPECT_EQ(FindEngines(dirs), withLocked);
    } else {
        EXPECT_EQ(FindEngines(dirs), expected);
    }
    EXPECT_TRUE(FindEngines({}).empty());

    // The search the launcher makes: TempHome hides the machine's engines.
    EXPECT_TRUE(InstalledEngines().empty());
    UseEngineDirectories(std::vector<std::string>{b.string()});
    EXPECT_TRUE(IsInstalledEngine("quakespasm"));
    EXPECT_FALSE(IsInstalledEngine("QuakeSpasm-old"));
    EXPECT_FALSE(IsInstalledEngine(""));
    fs::permissions(locked, fs::perms::owner_all);
}

// Debian puts its engines in /usr/games, which root's PATH lacks.
// The folders of the home folder that engines read before the game folder,
// found by the executable's file name.
TEST(Engines, TheEnginesOwnFolders) {
    const std::pair<const char*, const char*> cases[] = {
        {"quakespasm", ".quakespasm"},
        {"/usr/games/quakespasm", ".quakespasm"},
        {"vkquake", ".vkquake"},
        {"/opt/vkquake-1.30/vkquake", ".vkquake"},
        {"darkplaces", ""},
        {"fteqw", ""},
        {"quake", ""},
        {"QUAKESPASM", ""},  // another program on Linux
        {"quakespasm.sh", ""},
        {"flatpak run io.github.Novum.vkQuake", ""},  // its folder in the sandbox is not known: the game folder's
        {"", ""},
    };
    for (const auto& [exe, folder] : cases) EXPECT_EQ(EngineUserFolder(exe), folder) << exe;
}

TEST(Engines, UsrGamesIsSearchedWithoutBeingOnPath) {
    if (!IsExecutableFile("/usr/games/quakespasm")) GTEST_SKIP() << "quakespasm is not installed";
    ProcessState restore;
    setenv("PATH", "/usr/bin:/bin", 1);
    UseEngineDirectories(std::nullopt);
    UseFlatpakInstallations(std::vector<std::string>{});
    const auto engines = InstalledEngines();
    UseFlatpakInstallations(std::nullopt);
    EXPECT_NE(std::find(engines.begin(), engines.end(), Engine{"quakespasm", "/usr/games"}), engines.end());
}

TEST(Engines, DataFolderPassesWhenAnEngineIsInstalled) {
    kr::test::TempHome home;
    const fs::path bin = home.Dir("bin");
    const fs::path data = home.Dir("Quake Data");
    MakeFile(data / "Id1" / "PAK0.PAK");
    const fs::path fileAndDir = home.Dir("file-and-dir");
    MakeFile(fileAndDir / "id1");                // a file of that name first ...
    fs::create_directories(fileAndDir / "ID1");  // ... then the folder
    const fs::path danglingId1 = home.Dir("dangling");
    fs::create_symlink("/nowhere/id1", danglingId1 / "id1");
    const fs::path linkedId1 = home.Dir("linked");
    fs::create_directory_symlink(data / "Id1", linkedId1 / "ID1");
    const fs::path fileId1 = home.Dir("file-id1");
    MakeFile(fileId1 / "id1");

    struct Case {
        fs::path dir;
        bool withoutEngine, withEngine;
    };
    const Case cases[] = {
        {data, false, true},         {fileAndDir, false, true}, {linkedId1, false, true},
        {danglingId1, false, false}, {fileId1, false, false},   {home.Root() / "missing", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HoldsGameData(c.dir.string()), c.withEngine) << c.dir;
        EXPECT_EQ(IsGameDir(c.dir.string()), c.withoutEngine) << c.dir;
    }
    MakeFile(bin / "ironwail", true);
    UseEngineDirectories(std::vector<std::string>{bin.string()});
    for (const Case& c : cases) EXPECT_EQ(IsGameDir(c.dir.string()), c.withEngine) << c.dir;
    EXPECT_FALSE(IsGameDir(""));
}

TEST(Files, DirectoryOnDiskMatchesComponentsWithoutCase) {
    kr::test::TempHome home;
    const fs::path game = home.Dir("Games/Quake");
    MakeFile(game / "notes.txt");
    const std::string root = home.Root().string();
    const std::pair<std::string, std::string> cases[] = {
        {root + "/games/QUAKE", game.string()},
        {root + "/GAMES/quake/", game.string()},
        {game.string(), game.string()},
        {root + "/games/quake/notes.txt", root + "/games/quake/notes.txt"},  // a file: kept as it is
        {root + "/games/doom", root + "/games/doom"},                        // nothing on disk: kept
        {"", ""},
        {"/", "/"},
    };
    for (const auto& [stored, onDisk] : cases) EXPECT_EQ(DirectoryOnDisk(stored), onDisk) << stored;
}

// As Windows does: "My" names no program, so "My Quake" is tried, in the
// current directory and then on PATH.
TEST(Process, StartDetachedFindsProgramNamesWithBlanks) {
    kr::test::TempHome home;
    ProcessState restore;
    const fs::path record = home.Root() / "record.txt";
    setenv("KR_RECORD", record.c_str(), 1);
    const fs::path game = home.Dir("game");
    fs::copy_file(KR_RECORDER, game / "My Quake");
    const fs::path bin = home.Dir("bin");
    fs::copy_file(KR_RECORDER, bin / "Other Engine");
    setenv("PATH", (bin.string() + ":" + restore.path).c_str(), 1);
    ASSERT_TRUE(ChangeDirectory(game.string()));

    ASSERT_TRUE(StartDetached("My Quake -width 320 \"+name Ranger\""));
    EXPECT_EQ(WaitForLines(record, 5),
              (std::vector<std::string>{game.string(), "My Quake", "-width", "320", "+name Ranger"}));
    fs::remove(record);
    ASSERT_TRUE(StartDetached("Other Engine +map e1m1"));
    EXPECT_EQ(WaitForLines(record, 4), (std::vector<std::string>{game.string(), "Other Engine", "+map", "e1m1"}));
    EXPECT_FALSE(StartDetached("My Doom -width 320"));
}

// A fake installation: app/<APP-ID>/current/active is what an installed app has.
namespace {

void InstallApp(const fs::path& installation, const std::string& appId) {
    fs::create_directories(installation / "app" / appId / "x86_64" / "stable" / "0123abcd");
    fs::create_directory_symlink("x86_64/stable", installation / "app" / appId / "current");
    fs::create_directory_symlink("0123abcd", installation / "app" / appId / "x86_64" / "stable" / "active");
}

}  // namespace

TEST(Engines, FlatpakEnginesAreFoundInTheirInstallationsWhenFlatpakIsInstalled) {
    kr::test::TempHome home;
    const fs::path user = home.Dir("user"), system = home.Dir("system");
    InstallApp(user, "io.github.Novum.vkQuake");
    InstallApp(system, "io.github.Novum.vkQuake");  // shadowed by the user's
    InstallApp(system, "io.github.ezQuake");
    InstallApp(system, "net.sourceforge.quakespasm.quakespasm");  // app ids keep their case: not ours
    InstallApp(system, "org.example.Quake");                      // not a known app
    fs::create_directories(system / "app" / "io.github.andrei_drexler.ironwail" / "current");  // no active one
    const fs::path bin = home.Dir("bin"), noExec = home.Dir("noexec");
    MakeFile(bin / "flatpak", true);
    MakeFile(noExec / "flatpak");
    const std::vector<std::string> installations = {"", (home.Root() / "missing").string(), user.string(),
                                                    system.string()};

    const std::vector<Engine> both = {{"flatpak run io.github.Novum.vkQuake", user.string()},
                                      {"flatpak run io.github.ezQuake", system.string()}};
    const struct {
        const char* what;
        std::vector<std::string> programDirs;
        std::vector<Engine> expected;
    } cases[] = {
        {"flatpak on the program folders", {noExec.string(), bin.string()}, both},
        {"flatpak without its execute bit", {noExec.string()}, {}},
        {"no flatpak", {(home.Root() / "missing").string()}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(FindFlatpakEngines(installations, c.programDirs), c.expected) << c.what;
    EXPECT_TRUE(FindFlatpakEngines({}, {bin.string()}).empty());

    // Offered after the engines of the system, each known by its stored text.
    MakeFile(bin / "ironwail", true);
    UseEngineDirectories(std::vector<std::string>{bin.string()});
    EXPECT_EQ(InstalledEngines(), (std::vector<Engine>{{"ironwail", bin.string()}}));  // TempHome: no installation
    UseFlatpakInstallations(std::vector<std::string>{user.string(), system.string()});
    const std::vector<Engine> all = {{"ironwail", bin.string()}, both[0], both[1]};
    EXPECT_EQ(InstalledEngines(), all);
    EXPECT_TRUE(IsInstalledEngine("flatpak run io.github.ezQuake"));
    EXPECT_FALSE(IsInstalledEngine("flatpak run io.github.andrei_drexler.ironwail"));
    EXPECT_FALSE(IsInstalledEngine("flatpak run io.github.ezquake"));
    EXPECT_EQ(EngineFile(all[0]), (bin / "ironwail").string());
    EXPECT_EQ(EngineFile(all[2]), (system / "app" / "io.github.ezQuake").string());
}

TEST(Engines, FlatpakInstallationsFollowTheirVariables) {
    kr::test::TempHome home;
    const char* names[] = {"FLATPAK_USER_DIR", "FLATPAK_SYSTEM_DIR", "XDG_DATA_HOME"};
    std::vector<std::optional<std::string>> before;
    for (const char* name : names)
        before.push_back(std::getenv(name) ? std::optional(std::getenv(name)) : std::nullopt);
    const auto set = [](const char* name, const std::optional<std::string>& value) {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    };
    UseFlatpakInstallations(std::nullopt);
    const struct {
        const char *user, *system, *dataHome;
        std::vector<std::string> expected;
    } cases[] = {
        {nullptr, nullptr, "/data", {"/data/flatpak", "/var/lib/flatpak"}},
        {"/u/flatpak", "/s/flatpak", "/data", {"/u/flatpak", "/s/flatpak"}},
        {"", "", "/data", {"/data/flatpak", "/var/lib/flatpak"}},
    };
    for (const auto& c : cases) {
        const auto text = [](const char* value) { return value ? std::optional<std::string>(value) : std::nullopt; };
        set(names[0], text(c.user));
        set(names[1], text(c.system));
        set(names[2], text(c.dataHome));
        EXPECT_EQ(FlatpakInstallations(), c.expected) << (c.user ? c.user : "(unset)");
    }
    for (std::size_t i = 0; i < before.size(); ++i) set(names[i], before[i]);
    UseFlatpakInstallations(std::vector<std::string>{});
}

// The launch of a Flatpak engine: a stand-in flatpak on PATH records what it
// is given; the game folder, blanks and all, is one word of its own.
// The launch's real starts, as kestrune --launch makes them.
kr::GameStarter SystemStarts() {
    return {ChangeDirectory,
            [](const std::string& line, const LaunchWrapper& wrapper) { return StartDetached(line, wrapper); },
            FindsProgramToStart,
            [](const std::string& dir) { return kr::platform::EngineBaseFolder(dir); },
            {},
            WrappedProgramWord};
}

TEST(Engines, AFlatpakEngineStartsThroughFlatpakWithTheGameFolderOpenToIt) {
    kr::test::TempHome home;
    ProcessState restore;
    const fs::path bin = home.Dir("bin"), installation = home.Dir("flatpak");
    fs::copy_file(KR_RECORDER, bin / "flatpak");
    InstallApp(installation, "io.github.Novum.vkQuake");
    const fs::path game = home.Dir("My Games/Quake");
    MakeFile(game / "id1" / "pak0.pak");
    setenv("PATH", bin.c_str(), 1);
    UseEngineDirectories(std::vector<std::string>{bin.string()});
    UseFlatpakInstallations(std::vector<std::string>{installation.string()});
    const fs::path record = home.Root() / "record.txt";
    setenv("KR_RECORD", record.c_str(), 1);

    const std::string exe = "flatpak run io.github.Novum.vkQuake";
    ASSERT_TRUE(kr::PassesGameDirCheck(game.string()));
    ASSERT_EQ(kr::LaunchGame(game.string(), exe, exe + " -nocd +name \"Ranger One\"", {}, SystemStarts()),
              kr::LaunchProblem::None);
    const std::vector<std::string> expected = {
        fs::canonical(game).string(), "flatpak", "run",   "--filesystem=" + game.string(),
        "io.github.Novum.vkQuake",    "-nocd",   "+name", "Ranger One"};
    EXPECT_EQ(WaitForLines(record, expected.size()), expected);

    // Without flatpak the engine is no longer installed: the launch starts nothing.
    fs::remove(bin / "flatpak");
    EXPECT_EQ(kr::LaunchGame(game.string(), exe, exe, {}, SystemStarts()), kr::LaunchProblem::NoGameExe);
}

// Inside a wrapper the engine is given its whole path as its first word, and
// QuakeSpasm reads a '+' anywhere in it as the start of a console command: a
// game folder "Quake+echo x" would run "echo x". The launch refuses that and
// starts nothing. Without a wrapper the engine is given the stored name alone;
// tyr-quake reads no path; a Flatpak's engine gets its path in the sandbox.
TEST(Engines, InsideAWrapperTheEnginesWholePathStartsNoCommand) {
    kr::test::TempHome home;
    ProcessState restore;
    const fs::path bin = home.Dir("bin"), plusBin = home.Dir("bin+x"), installation = home.Dir("flatpak");
    fs::copy_file(KR_RECORDER, bin / "gamemoderun");
    fs::copy_file(KR_RECORDER, bin / "flatpak");
    fs::copy_file(KR_RECORDER, plusBin / "vkquake");
    InstallApp(installation, "io.github.Novum.vkQuake");
    const fs::path plain = home.Dir("Quake"), plus = home.Dir("Quake+echo x");
    for (const fs::path& dir : {plain, plus}) {
        fs::copy_file(KR_RECORDER, dir / "quake");
        MakeFile(dir / "id1" / "pak0.pak");
    }
    fs::copy_file(KR_RECORDER, plus / "tyr-quake");
    setenv("PATH", (bin.string() + ":" + plusBin.string()).c_str(), 1);
    UseEngineDirectories(std::vector<std::string>{bin.string(), plusBin.string()});
    UseFlatpakInstallations(std::vector<std::string>{installation.string()});
    const fs::path record = home.Root() / "record.txt";
    setenv("KR_RECORD", record.c_str(), 1);

    const LaunchWrapper gamemode = ReadLaunchWrapper("gamemoderun", "");
    const std::string flatpak = "flatpak run io.github.Novum.vkQuake";
    const struct Case {
        const char* what;
        fs::path dir;
        std::string exe;
        LaunchWrapper wrapper;
        std::string refused;  // the whole path refused; "" when the game starts
        std::string first;    // else the word the program after the wrapper is given
    } cases[] = {
        {"the folder's engine in a wrapper", plus, "quake", gamemode, (plus / "quake").string(), ""},
        {"the folder's engine without one", plus, "quake", {}, "", "quake"},
        {"a folder without a '+'", plain, "quake", gamemode, "", (plain / "quake").string()},
        {"a system engine in a program folder with a '+'", plain, "vkquake", gamemode, (plusBin / "vkquake").string(),
         ""},
        {"tyr-quake, which reads no path", plus, "tyr-quake", gamemode, "", (plus / "tyr-quake").string()},
        {"a Flatpak's engine", plus, flatpak, gamemode, "", (bin / "flatpak").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(record);
        kr::UnpassableInput unpassable;
        const kr::LaunchProblem problem =
            kr::LaunchGame(c.dir.string(), c.exe, c.exe + " -nocd +map e1m1", c.wrapper, SystemStarts(), &unpassable);
        if (!c.refused.empty()) {
            EXPECT_EQ(problem, kr::LaunchProblem::UnpassableProgram);
            EXPECT_EQ(unpassable.value, c.refused);
            EXPECT_EQ(kr::UnpassableText(unpassable),
                      "The game executable's path \"" + c.refused +
                          "\" holds a '+', which the engine reads as the start of a console command");
            EXPECT_FALSE(fs::exists(record)) << "nothing is started";
            continue;
        }
        ASSERT_EQ(problem, kr::LaunchProblem::None);
        const std::size_t at = c.wrapper.prefix.empty() ? 1 : 2;  // behind the working folder and the wrapper
        const std::vector<std::string> lines = WaitForLines(record, at + 1);
        ASSERT_GT(lines.size(), at);
        EXPECT_EQ(lines[at], c.first);
    }
}
