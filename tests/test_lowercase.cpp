// SPDX-License-Identifier: GPL-3.0-or-later
// The view of a game folder in lower-case names that the engine is started
// in: when a game folder needs one, what it holds, and that keeping it up to
// date never touches the player's files nor what the engine wrote into it.
#include "FileHelpers.h"
#include "SteamTree.h"
#include "TempHome.h"
#include "platform/lowercase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using kr::platform::ViewEntry;
using kr::test::MakeFile;
using kr::test::WriteBytes;
using Kind = ViewEntry::Kind;

namespace {

class LowerCaseView : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_DATA_HOME", (home.Root() / "data").c_str(), 1); }
    void TearDown() override { unsetenv("XDG_DATA_HOME"); }
    kr::test::TempHome home;
};

TEST_F(LowerCaseView, IsNeededWhenANameTheEngineLooksUpHoldsUpperCase) {
    const struct {
        std::vector<const char*> files;
        const char* first;  // the first upper-case name, "" when no view is needed
    } cases[] = {
        {{"id1/pak0.pak", "id1/maps/e1m1.bsp", "quake.sh"}, ""},
        {{"id1/pak0.pak", "QUAKE.EXE", "README.TXT"}, ""},  // the top level's files: the launch finds them in any case
        {{"ID1/pak0.pak"}, "ID1"},
        {{"id1/PAK0.PAK"}, "id1/PAK0.PAK"},
        {{"id1/pak0.pak", "id1/Maps/start.bsp"}, "id1/Maps"},
        {{"id1/pak0.pak", "MyMod/progs.dat"}, "MyMod"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const fs::path game = home.Dir("game" + std::to_string(n++));
        for (const char* file : c.files) MakeFile(game / file);
        EXPECT_EQ(kr::platform::FirstUpperCaseName(game.string()), c.first) << game;
        EXPECT_EQ(kr::platform::NeedsLowerCaseView(game.string()), *c.first != '\0') << game;
    }
    EXPECT_FALSE(kr::platform::NeedsLowerCaseView((home.Root() / "missing").string()));
}

// Folders in lower case, each file a link to the player's; the top level's
// folders also under their own names; of two names one in lower case, the
// lower-case one; deeper than the limit, one link to the player's folder.
TEST_F(LowerCaseView, HoldsEveryNameInLowerCaseLinkedToThePlayersFiles) {
    const fs::path game = home.Dir("Quake");
    for (const char* file : {"ID1/PAK0.PAK", "ID1/pak1.pak", "ID1/PAK1.PAK", "ID1/GFX/POP.LMP", "ID1/A/B/DEEP.BSP",
                             "MyMod/PROGS.DAT", "Quake.exe"})
        MakeFile(game / file);
    const std::string g = game.string();
    kr::platform::ViewLimits limits;
    limits.maxDepth = 3;
    const std::vector<ViewEntry> expected = {
        {"MyMod", Kind::Link, "mymod"},  // sorted by name: upper case before lower case
        {"Quake.exe", Kind::Link, g + "/Quake.exe"},
        {"id1", Kind::Folder, ""},
        {"id1/pak1.pak", Kind::Link, g + "/ID1/pak1.pak"},  // already lower case: taken over PAK1.PAK
        {"id1/a", Kind::Folder, ""},
        {"id1/a/b", Kind::Link, g + "/ID1/A/B"},  // at the depth limit
        {"id1/gfx", Kind::Folder, ""},
        {"id1/gfx/pop.lmp", Kind::Link, g + "/ID1/GFX/POP.LMP"},
        {"id1/pak0.pak", Kind::Link, g + "/ID1/PAK0.PAK"},
        {"ID1", Kind::Link, "id1"},
        {"mymod", Kind::Folder, ""},
        {"mymod/progs.dat", Kind::Link, g + "/MyMod/PROGS.DAT"},
    };
    const auto plan = kr::platform::LowerCaseViewPlan(g, limits);
    EXPECT_EQ(plan.size(), expected.size());
    for (const ViewEntry& entry : expected)
        EXPECT_NE(std::find(plan.begin(), plan.end(), entry), plan.end()) << entry.path << " -> " << entry.target;
    // A folder comes before what it holds.
    const auto at = [&plan](const std::string& path) {
        return std::find_if(plan.begin(), plan.end(), [&](const ViewEntry& e) { return e.path == path; });
    };
    EXPECT_LT(at("id1"), at("id1/gfx"));
    EXPECT_LT(at("id1/gfx"), at("id1/gfx/pop.lmp"));
}

TEST_F(LowerCaseView, UpdatesLeaveThePlayersFilesAndTheEnginesOwnAlone) {
    const kr::test::SteamTree steam = kr::test::MakeSteamTree(home.Root());
    const std::string game = steam.original.string();
    const auto before = kr::test::Snapshot(steam.original);

    const kr::platform::ViewUpdate first = kr::platform::UpdateLowerCaseView(game);
    EXPECT_TRUE(first.made);
    EXPECT_EQ(first.folder, kr::platform::LowerCaseViewFolder(game));
    EXPECT_EQ(fs::path(first.folder).parent_path(), home.Root() / "data/kestrune/lower-case");
    const fs::path view = first.folder;
    EXPECT_EQ(kr::test::ReadBytes(view / "id1/gfx/pop.lmp"), kr::test::ReadBytes(steam.original / "ID1/GFX/POP.LMP"));
    EXPECT_EQ(fs::read_symlink(view / "id1/pak0.pak"), steam.original / "ID1/PAK0.PAK");
    EXPECT_EQ(fs::read_symlink(view / "rerelease/id1/pak0.pak"), steam.rerelease / "id1/pak0.pak");
    EXPECT_EQ(kr::platform::EngineBaseFolder(game), first.folder);
    EXPECT_EQ(kr::platform::EngineBaseFolder(steam.rerelease.string()), steam.rerelease.string());  // all lower case

    // The engine writes into its base folder; the player removes a file and adds one.
    WriteBytes(view / "id1/config.cfg", "bind w +forward\n");
    WriteBytes(view / "id1/s0.sav", "a saved game");
    fs::remove(steam.original / "README.TXT");
    WriteBytes(steam.original / "ID1/CONFIG.CFG", "the player's own\n");
    WriteBytes(steam.original / "ID1/MAPS/E1M1.BSP", "a map");
    const auto changed = kr::test::Snapshot(steam.original);

    const kr::platform::ViewUpdate second = kr::platform::UpdateLowerCaseView(game);
    EXPECT_FALSE(second.made);
    EXPECT_FALSE(fs::exists(fs::symlink_status(view / "readme.txt")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(view / "README.TXT")));
    EXPECT_EQ(fs::read_symlink(view / "id1/maps/e1m1.bsp"), steam.original / "ID1/MAPS/E1M1.BSP");
    EXPECT_EQ(kr::test::ReadBytes(view / "id1/config.cfg"), "bind w +forward\n");  // the engine's file wins
    EXPECT_FALSE(fs::is_symlink(view / "id1/config.cfg"));
    EXPECT_EQ(kr::test::ReadBytes(view / "id1/s0.sav"), "a saved game");
    EXPECT_EQ(kr::test::Snapshot(steam.original), changed);  // the player's files as they were
    EXPECT_NE(changed, before);
}

TEST_F(LowerCaseView, FoldersOfTwoGameFoldersDiffer) {
    const std::string a = kr::platform::LowerCaseViewFolder("/games/Quake");
    const std::string b = kr::platform::LowerCaseViewFolder("/other/Quake");
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(a).filename().string().substr(0, 6), "Quake-");
    EXPECT_EQ(fs::path(kr::platform::LowerCaseViewFolder("/a b/Q;u\"ake")).filename().string().substr(0, 7), "Q_u_ake");
}

}  // namespace
