// SPDX-License-Identifier: GPL-3.0-or-later
// The game folder's mods on Linux's file system, where names differ by letter
// case and a folder may hold files that are not regular files. The cases that
// the Windows build runs too are in gamemods_table.cpp.
#include "FileHelpers.h"
#include "GameMods.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(GameMods, TwoSpellingsAreTwoFoldersAndOnlyRegularFilesAreRead) {
    kr::test::TempHome home;
    const auto game = home.Dir("quake");
    kr::test::WriteBytes(game / "hipnotic/pak0.pak", "PACK");
    kr::test::WriteBytes(game / "Hipnotic/pak0.pak", "PACK");
    kr::test::WriteBytes(game / "Mod/progs.dat", "x");
    kr::test::WriteBytes(game / "mod/progs.dat", "x");
    kr::test::WriteBytes(game / "mod/readme.txt", "The lower-case one\n");
    // A pipe where the title would be: never opened (the listing would wait on it).
    ASSERT_EQ(::mkfifo((game / "Mod/modinfo.txt").c_str(), 0600), 0);
    kr::test::WriteBytes(game / "Mod/mod.txt", "The capital one\n");

    std::vector<std::string> rows;
    for (const kr::GameMod& mod : kr::ListGameMods(game.string())) rows.push_back(kr::ModListText(mod));
    EXPECT_EQ(rows, std::vector<std::string>({"Scourge of Armagon (Hipnotic)", "Scourge of Armagon (hipnotic)",
                                              "The capital one (Mod)", "The lower-case one (mod)"}));
}
