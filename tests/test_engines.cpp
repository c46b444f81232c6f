// SPDX-License-Identifier: GPL-3.0-or-later
// Quake engines installed on the system, the game folder that holds only the
// data, the game directory as the disk spells it, and program names with
// blanks at launch.
#include "FileHelpers.h"
#include "ProcessState.h"
#include "TempHome.h"
#include "platform/engines.h"
#include "platform/files.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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
        {"", ""},
    };
    for (const auto& [exe, folder] : cases) EXPECT_EQ(EngineUserFolder(exe), folder) << exe;
}

TEST(Engines, UsrGamesIsSearchedWithoutBeingOnPath) {
    if (!IsExecutableFile("/usr/games/quakespasm")) GTEST_SKIP() << "quakespasm is not installed";
    ProcessState restore;
    setenv("PATH", "/usr/bin:/bin", 1);
    UseEngineDirectories(std::nullopt);
    const auto engines = InstalledEngines();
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
