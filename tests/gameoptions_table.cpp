// SPDX-License-Identifier: GPL-3.0-or-later
// The saved games: the head of a save file, read from memory and from files.
#include "ByteSource.h"
#include "FileHelpers.h"
#include "SavedGames.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

// A save file's head as the engine writes it, with the lines after the map's.
std::string Save(const std::string& comment, const std::string& skill = "2", const std::string& map = "e1m3",
                 const std::string& version = "5") {
    // The lines in order are version, comment, spawn parameters, skill and map, so a test can
    // damage one field by its argument and leave the others whole.
    std::string text = version + "\n" + comment + "\n";
    for (int i = 0; i < 16; ++i) text += "0.000000\n";
    return text + skill + "\n" + map + "\n12.500000\nm\nm\n";
}

// Underscores stand for blanks here. The title read from it is "The Necropolis": the part from
// "kills:" on is dropped, and so is the padding before it.
const std::string Slipgate = "The_Necropolis_________kills:__3/_35";

}  // namespace

TEST(SaveHead, ReadsTheLevelSkillAndMapAndRefusesDamagedFiles) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* title;
        const char* map;
        int skill;
        const char* error;  // "" when read
    };
    const std::string whole = Save(Slipgate);
    // The cut at 60 bytes falls in the third spawn parameter line. With a comment of 3000 bytes
    // the map's name starts only at byte 3149 (2 + 3001 + 144 + 2), past the bounded head, so it
    // gives the same error as a file that really ends early.
    const Case cases[] = {
        {"as the engine writes it", whole, "The Necropolis", "e1m3", 2, ""},
        {"line ends of another system", Save("Ziggurat_Vertigo_______kills:__0/__9\r"), "Ziggurat Vertigo", "e1m3", 2,
         ""},
        {"no kills in the comment", Save("Start"), "Start", "e1m3", 2, ""},
        {"an empty comment gives no title", Save(""), "", "e1m3", 2, ""},
        {"a comment longer than the engine's", Save(std::string(60, 'x')), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
         "e1m3", 2, ""},
        {"a file that ends at the map's line", whole.substr(0, whole.find("e1m3") + 4), "The Necropolis", "e1m3", 2,
         ""},
        {"empty", "", "", "", -1, "not a saved game of version 5"},
        {"another version", Save(Slipgate, "2", "e1m3", "6"), "", "", -1, "not a saved game of version 5"},
        {"binary bytes", std::string("\x00\x01\x02\xff", 4), "", "", -1, "not a saved game of version 5"},
        {"cut in the spawn parameters", whole.substr(0, 60), "", "", -1, "the file ends before the map's name"},
        {"a skill beyond nightmare", Save(Slipgate, "4"), "", "", -1, "the skill is not 0 to 3"},
        {"a skill that is no number", Save(Slipgate, "hard"), "", "", -1, "the skill is not 0 to 3"},
        {"no map's name", Save(Slipgate, "1", ""), "", "", -1, "no map's name where it belongs"},
        {"a map's name with a blank", Save(Slipgate, "1", "e1 m1"), "", "", -1, "no map's name where it belongs"},
        {"the map beyond the head that is read", Save(std::string(3000, 'x')), "", "", -1,
         "the file ends before the map's name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kr::SaveHead head = kr::ReadSaveHead(kr::BytesSource(c.bytes));
        // The other fields are compared for refused files too: a failed read leaves title and map
        // empty and the skill at -1, with nothing half read.
        EXPECT_EQ(head.error, c.error);
        EXPECT_EQ(head.title, c.title);
        EXPECT_EQ(head.map, c.map);
        EXPECT_EQ(head.skill, c.skill);
    }
}

TEST(SaveHead, TheNameLoadTakes) {
    struct Case {
        const char* file;
        std::optional<std::string> name;
    };
    // Only a lower-case ".sav" is taken off, because the engine's load adds that spelling to a
    // name without an ending. "S0.SAV" must stay whole to be found where letter case counts.
    const Case cases[] = {
        {"s0.sav", "s0"},
        {"S0.SAV", "S0.SAV"},
        {"quick.Sav", "quick.Sav"},
        {".sav", std::nullopt},
        {"s0.sav.bak", std::nullopt},
        {"my save.sav", std::nullopt},
        {"a\"b.sav", std::nullopt},
        // No engine's command line carries these: "+load" would run a command
        // of its own or load another save. A '-' passes here; the launch
        // refuses it for tyr-quake alone.
        {"s+quit.sav", std::nullopt},
        {"s;quit.sav", std::nullopt},
        {"s(1).sav", std::nullopt},
        {"my-save.sav", "my-save"},
    };
    for (const Case& c : cases) EXPECT_EQ(kr::LoadNameOf(c.file), c.name) << c.file;
}

// The saves of id1 (any letter case) without a patch, the patch's with one:
// the folder the engine's "load" reads. A damaged file is listed with its
// reason; other files are not listed.
TEST(SavedGames, ListsTheSavesOfTheFolderTheEngineLoadsFrom) {
    kr::test::TempHome home;
    const std::filesystem::path game = home.Dir("quake");
    kr::test::WriteBytes(game / "ID1" / "s1.sav", Save(Slipgate, "0"));
    kr::test::WriteBytes(game / "ID1" / "QUICK.SAV", Save("Start", "3", "start"));
    // The version is right and a comment follows, but the file ends there, so it passes the
    // version check and fails later.
    kr::test::WriteBytes(game / "ID1" / "broken.sav", "5\nshort\n");
    kr::test::WriteBytes(game / "ID1" / "config.cfg", "bind x y\n");
    kr::test::WriteBytes(game / "mod" / "m.sav", Save("Mod_level", "1", "mod1"));

    const auto id1 = kr::ListSavedGames(game.string(), std::nullopt);
    // An assertion, since the lines below index the three entries.
    ASSERT_EQ(id1.size(), 3u);
    // The order ignores letter case: by plain bytes "QUICK.SAV" would come before "broken".
    EXPECT_EQ(id1[0].name, "broken");
    EXPECT_EQ(id1[0].head.error, "the file ends before the map's name");
    EXPECT_EQ(kr::SavedGameLine(id1[0], "2024-05-01 12:30"),
              "broken  (cannot be loaded: the file ends before the map's name)");
    EXPECT_EQ(id1[1].name, "QUICK.SAV");
    EXPECT_EQ(kr::SavedGameLine(id1[1], "2024-05-01 12:30"), "QUICK.SAV  Start (start), Nightmare, 2024-05-01 12:30");
    EXPECT_EQ(id1[2].name, "s1");
    // Compares the files themselves, so the spelling of the listed path does not matter.
    EXPECT_TRUE(std::filesystem::equivalent(id1[2].path, game / "ID1" / "s1.sav")) << id1[2].path;
    // With an empty time the line ends after the skill, without a trailing comma.
    EXPECT_EQ(kr::SavedGameLine(id1[2], ""), "s1  The Necropolis (e1m3), Easy");

    const auto patch = kr::ListSavedGames(game.string(), (game / "mod").string());
    // With a patch its folder alone is read; the three saves of id1 are not added.
    ASSERT_EQ(patch.size(), 1u);
    EXPECT_EQ(kr::SavedGameLine(patch[0], ""), "m  Mod level (mod1), Normal");

    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(kr::ListSavedGames((home.Dir("empty") / "none").string(), std::nullopt).empty());
}
