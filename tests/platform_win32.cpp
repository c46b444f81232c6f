// SPDX-License-Identifier: GPL-3.0-or-later
// The file rules on Windows: paths joined with '\', names the system itself
// finds in any case, programs are the "*.exe" files, PATH's entries separated
// by ';', and UTF-8 names reaching the system as 16-bit text.
#include "FileHelpers.h"
#include "GameExecFile.h"
#include "TempHome.h"
#include "platform/engines.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using kr::test::WriteBytes;

namespace fs = std::filesystem;
using namespace kr::platform;

namespace {

using Names = std::vector<std::string>;

// A game directory: id1 data, a program, documents, and entries that look like
// matches but are not files.
struct GameTree {
    kr::test::TempHome home;
    fs::path game = home.Dir("Quake");
    GameTree() {
        WriteBytes(game / "ID1" / "PAK0.PAK", "pak");
        WriteBytes(game / "QUAKE.EXE", "MZ");
        WriteBytes(game / "quake.x86", "a Linux program");
        WriteBytes(game / "README.TXT", "");
        WriteBytes(game / "notes.Diz", "");
        WriteBytes(game / "alpha.txt", "");
        fs::create_directories(game / "tools.exe");  // a folder is no program
    }
    std::string G(const std::string& rest = "") const { return rest.empty() ? game.string() : (game / rest).string(); }
};

// Restores PATH at the end of a test.
struct PathVariable {
    std::wstring saved = _wgetenv(L"PATH") ? _wgetenv(L"PATH") : L"";
    ~PathVariable() { _wputenv_s(L"PATH", saved.c_str()); }
};

}  // namespace

TEST(FilesOnWindows, JoinPathUsesBackslashes) {
    EXPECT_EQ(JoinPath("C:\\Games\\Quake", "ID1\\KR.CFG"), "C:\\Games\\Quake\\ID1\\KR.CFG");
    EXPECT_EQ(JoinPath("C:\\Games\\Quake", "id1/maps"), "C:\\Games\\Quake\\id1\\maps");
    EXPECT_EQ(JoinPath("C:\\", "QUAKE.EXE"), "C:\\QUAKE.EXE");
    EXPECT_EQ(JoinPath("C:/Games/", "\\x"), "C:/Games/x");
    EXPECT_EQ(JoinPath("", "QUAKE.EXE"), "\\QUAKE.EXE");  // the root of the current drive
    EXPECT_EQ(JoinPath("C:\\Games", ""), "C:\\Games");
}

TEST(FilesOnWindows, NamesAreFoundInAnyCaseAsWritten) {
    GameTree t;
    EXPECT_EQ(FindPath(t.G("id1\\pak0.pak")), t.G("id1\\pak0.pak"));
    EXPECT_EQ(FindPath(t.G("id1/PAK1.PAK")), std::nullopt);
    EXPECT_EQ(FindPath(t.G("QUAKE.EXE\\id1")), std::nullopt);  // a file is no folder
    EXPECT_TRUE(FileTest(t.G("id1\\pak0.pak")));
    EXPECT_TRUE(FileTest(t.G("quake.exe")));
    EXPECT_FALSE(FileTest(t.G("ID1")));
    EXPECT_FALSE(FileTest(t.G("tools.exe")));
    EXPECT_EQ(DirectoryOnDisk(t.G("..\\QUAKE")), t.G("..\\QUAKE"));
    // A new file is made as named: the system finds it in any case.
    const fs::path empty = t.home.Dir("empty");
    EXPECT_EQ(PathForFile(empty.string(), "ID1\\KR.CFG"), (empty / "ID1" / "KR.CFG").string());
    EXPECT_EQ(PathForFile(t.G(), "id1\\kr.cfg"), t.G("id1\\kr.cfg"));
}

TEST(FilesOnWindows, ProgramsAreTheExeFiles) {
    GameTree t;
    EXPECT_TRUE(FileTest(t.G("*.exe")));
    EXPECT_FALSE(FileTest(t.G("id1\\*.exe")));
    EXPECT_TRUE(FileTest(t.G("ID1\\*.PAK")));
    EXPECT_EQ(ListFiles(t.G(), "*.exe"), Names{"QUAKE.EXE"});
    EXPECT_EQ(ListFiles(t.G(), "*.txt;*.diz;*.doc"), (Names{"alpha.txt", "notes.Diz", "README.TXT"}));
    EXPECT_TRUE(IsExecutableFile(t.G("quake.exe")));
    EXPECT_FALSE(IsExecutableFile(t.G("quake.x86")));
    EXPECT_FALSE(IsExecutableFile(t.G("tools.exe")));

    EXPECT_TRUE(IsGameDir(t.G()));
    const fs::path dataOnly = t.home.Dir("data-only");
    fs::create_directories(dataOnly / "Id1");
    WriteBytes(dataOnly / "quake.x86", "");
    EXPECT_TRUE(HoldsGameData(dataOnly.string()));
    EXPECT_FALSE(IsGameDir(dataOnly.string()));
    // An engine installed elsewhere makes the data folder a game folder.
    const fs::path bin = t.home.Dir("bin");
    WriteBytes(bin / "vkQuake.exe", "MZ");
    WriteBytes(bin / "quakespasm", "no .exe: not a program here");
    UseEngineDirectories(std::vector<std::string>{bin.string()});
    EXPECT_EQ(InstalledEngines(), (std::vector<Engine>{{"vkquake", bin.string()}}));
    EXPECT_TRUE(IsGameDir(dataOnly.string()));
    // These engines keep a user's files in the game folder here.
    EXPECT_EQ(EngineUserFolder("quakespasm"), "");
    EXPECT_EQ(EngineUserFolder("C:\\Games\\vkquake.exe"), "");
}

TEST(FilesOnWindows, ProgramDirectoriesAreThePathEntries) {
    PathVariable restore;
    _wputenv_s(L"PATH", L"C:\\Windows;;D:\\Games\\Quake Engines;");
    EXPECT_EQ(ProgramDirectories(), (Names{"C:\\Windows", "D:\\Games\\Quake Engines"}));
}

TEST(FilesOnWindows, Utf8NamesReachTheSystem) {
    kr::test::TempHome home;
    const std::string game = JoinPath(home.Root().string(), "Spiele \xc3\x9c\xe2\x82\xac");  // "Spiele Ü€"
    const fs::path onDisk = home.Root() / L"Spiele \u00dc\u20ac";
    fs::create_directories(onDisk / "id1");
    WriteBytes(onDisk / L"Caf\u00e9.exe", "MZ");
    EXPECT_TRUE(IsGameDir(game));
    EXPECT_EQ(ListFiles(game, "*.exe"), Names{"Caf\xc3\xa9.exe"});

    // The game's script, written and read through the UTF-8 path.
    kr::WriteGameExecFile(kr::GameExecFilePath(game), {"name R\xc3\xa4uber"});
    EXPECT_EQ(kr::test::ReadBytes(onDisk / "id1" / "KR.CFG"), "name R\xc3\xa4uber\r\n");
    EXPECT_EQ(kr::ReadLines(JoinPath(game, "ID1\\kr.cfg")), Names{"name R\xc3\xa4uber"});
}

TEST(FilesOnWindows, LauncherDirectoryIsTheProgramsFolder) {
    kr::test::TempHome home;
    EXPECT_EQ(LauncherDirectory(), (home.Root() / "config" / "Kestrune").string());
    UseLauncherDirectory(std::nullopt);
    EXPECT_TRUE(fs::is_regular_file(FilePath(LauncherDirectory()) / "test_platform.exe")) << LauncherDirectory();
}
