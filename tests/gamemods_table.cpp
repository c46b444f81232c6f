// SPDX-License-Identifier: GPL-3.0-or-later
// The game folder's mods without widgets: which folders count, the mission
// packs by name, and the titles read from the mods' own files, with the bounds
// that keep an outside file's text to one short plain line. The Windows build
// runs them too.
#include "FileHelpers.h"
#include "GameMods.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TitleCase {
    const char* what;
    std::string text;
    std::string title;
};

}  // namespace

TEST(ModTitles, ALineIsCleanedAndCut) {
    const std::string eighty(80, 'x');
    const std::string umlauts = [] {
        std::string s;
        for (int i = 0; i < 85; ++i) s += "\xC3\xA4";  // two bytes, one character
        return s;
    }();
    const TitleCase cases[] = {
        {"plain", "Arcane Dimensions", "Arcane Dimensions"},
        {"blanks at the ends", " \t Quoth \r", "Quoth"},
        {"a tab inside", "Copper\tv1.30", "Copper v1.30"},
        {"C0 controls and DEL",
         "A\x01\x1b[31mB\x7f"
         "C",
         "A[31mBC"},
        {"C1 controls (U+0085, U+009B)",
         "A\xC2\x85"
         "B\xC2\x9B"
         "C",
         "ABC"},
        {"U+00A0 is no control",
         "A\xC2\xA0"
         "B",
         "A\xC2\xA0"
         "B"},
        {"eighty characters", eighty, eighty},
        {"cut after eighty", eighty + "yz", eighty},
        {"cut counts characters", umlauts, umlauts.substr(0, 160)},
        {"invalid bytes kept, one each", std::string(90, '\xFF'), std::string(80, '\xFF')},
        {"a cut lead byte is not split", std::string(79, 'x') + "\xE2\x82\xAC" + "!",
         std::string(79, 'x') + "\xE2\x82\xAC"},
        {"blanks before the cut trimmed", std::string(79, 'x') + " y", std::string(79, 'x')},
        {"controls only", "\x01\x02", ""},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kr::CleanTitle(c.text), c.title);
    }
}

TEST(ModTitles, ModInfoAndReadmeLines) {
    // FirstLineTitle: the readme's rule.
    const TitleCase readmes[] = {
        {"first line", "Travail\nby Ritual\n", "Travail"},
        {"blank and control-only lines skipped", "\n  \r\n\x01\nQuoth 2\n", "Quoth 2"},
        {"byte order mark", "\xEF\xBB\xBFThe Lost Chapters\r\n", "The Lost Chapters"},
        {"no line break at all", "Nehahra", "Nehahra"},
        {"empty", "", ""},
    };
    for (const TitleCase& c : readmes) {
        SCOPED_TRACE(std::string("readme: ") + c.what);
        EXPECT_EQ(kr::FirstLineTitle(c.text), c.title);
    }
    // ModInfoTitle: a title or name key, else the first line unless it is a key.
    const TitleCase infos[] = {
        {"a plain first line", "Arcane Dimensions\nversion 1.81\n", "Arcane Dimensions"},
        {"a title key", "version = 1.2\ntitle = Alkaline\nauthor = mfx\n", "Alkaline"},
        {"keys in any case, with a colon", "Author: someone\nTITLE: Copper\n", "Copper"},
        {"title over name", "name=copper\ntitle=\"Copper: a Quake mod\"\n", "Copper: a Quake mod"},
        {"name alone, quoted", "name = \"Dwell\"\n", "Dwell"},
        {"an empty title gives way to name", "title =\nname = Dwell\n", "Dwell"},
        {"key-value without a title: none", "version = 1.2\nauthor = mfx\n", ""},
        {"a colon in a title line is no key-value file", "Quoth: chapter 2\n", "Quoth: chapter 2"},
        {"a phrase before '=' is no key", "Fire and Ice = a remix\n", "Fire and Ice = a remix"},
        {"a title's value cleaned", "title = \x1b[1mLoud\t Title \n", "[1mLoud  Title"},
    };
    for (const TitleCase& c : infos) {
        SCOPED_TRACE(std::string("modinfo: ") + c.what);
        EXPECT_EQ(kr::ModInfoTitle(c.text), c.title);
    }
}

namespace {

// Each mod as "shown text | kind".
std::vector<std::string> Rows(const std::vector<kr::GameMod>& mods) {
    std::vector<std::string> rows;
    for (const kr::GameMod& mod : mods) {
        const char* kind = mod.kind == kr::ModKind::MissionPack ? "pack"
                           : mod.kind == kr::ModKind::AddOn     ? "add-on"
                                                                : "mod";
        rows.push_back(kr::ModListText(mod) + " | " + kind);
    }
    return rows;
}

}  // namespace

TEST(GameMods, FoldersWithGameDataInOrderWithTheirTitles) {
    kr::test::TempHome home;
    const auto game = home.Dir("quake");
    using kr::test::WriteBytes;
    WriteBytes(game / "id1/pak0.pak", "PACK");
    WriteBytes(game / "ID1x/progs.dat", "x");  // only id1 itself is left out
    // The known folders, in any case, listed where present: in release order.
    WriteBytes(game / "ctf/pak0.pak", "PACK");
    std::filesystem::create_directories(game / "Rogue");  // present: listed even without data
    WriteBytes(game / "HIPNOTIC/modinfo.txt", "Not this title\n");
    WriteBytes(game / "mg1/pak0.pak", "PACK");
    // Mods: progs.dat, a pak file, a maps folder, each in any case.
    WriteBytes(game / "ad/modinfo.txt", "\n\nArcane Dimensions\n");
    WriteBytes(game / "ad/PAK0.PAK", "PACK");
    WriteBytes(game / "alk/MODINFO.TXT", "version=1.1\ntitle=Alkaline\n");
    WriteBytes(game / "alk/progs.dat", "x");
    WriteBytes(game / "copper/modinfo.txt", "version=1.30\n");  // no title: the readme's
    WriteBytes(game / "copper/ReadMe.TXT", "Copper\n");
    WriteBytes(game / "copper/PROGS.DAT", "x");
    WriteBytes(game / "Quoth/Quoth.TXT", "Quoth - Kell's mod\n");
    std::filesystem::create_directories(game / "Quoth/MAPS");
    WriteBytes(game / "bare/pak3.pak", "PACK");  // nothing to read: the folder's name
    WriteBytes(game / "bare/notes.txt", "Not a readme\n");
    WriteBytes(game / "late/progs.dat", "x");  // the title past the bytes that are read
    WriteBytes(game / "late/readme.txt", std::string(kr::ModTitleReadSize, '\n') + "Too far\n");
    // No game data: left out.
    WriteBytes(game / "docs/readme.txt", "Manuals\n");
    WriteBytes(game / "saves/progs.dat.bak", "x");
    WriteBytes(game / "other/pak0.pk3", "PK");
    std::filesystem::create_directories(game / "nested/sub/maps");
    std::filesystem::create_directories(game / ".hidden/maps");
    WriteBytes(game / "progs.dat", "x");  // files of the game folder itself are no folders

    EXPECT_EQ(Rows(kr::ListGameMods(game.string())), std::vector<std::string>({
                                                         "Scourge of Armagon (HIPNOTIC) | pack",
                                                         "Dissolution of Eternity (Rogue) | pack",
                                                         "Dimension of the Machine (mg1) | add-on",
                                                         "Capture the Flag (ctf) | add-on",
                                                         "Arcane Dimensions (ad) | mod",
                                                         "Alkaline (alk) | mod",
                                                         "bare | mod",
                                                         "Copper (copper) | mod",
                                                         "ID1x | mod",
                                                         "late | mod",
                                                         "Quoth - Kell's mod (Quoth) | mod",
                                                     }));
    EXPECT_TRUE(kr::ListGameMods((game / "missing").string()).empty());
}
