// SPDX-License-Identifier: GPL-3.0-or-later
// The game's archives and maps without widgets: the pak directory, the map
// title of the entity lump, its plain text, and the maps of a game folder,
// as tables over data the tests make (damaged and truncated files among
// them). The zip archives' cases are in test_archives.cpp.
#include "FileHelpers.h"
#include "GameArchives.h"
#include "GameData.h"
#include "GameMaps.h"
#include "MapTitle.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using kr::test::ArchiveFile;
using kr::test::BspVersion;
using kr::test::Entities;
using kr::test::Map;
using kr::test::MapBytes;
using kr::test::PakBytes;

namespace {

// Overwrites four bytes with the value, lowest byte first: 255 becomes ff 00 00 00. The string is
// not grown, so at + 4 must not exceed its size.
void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// Order and number matter: the damage table below reaches into the directory by position,
// expecting progs.dat first, maps/e1m1.bsp second and four entries in all. The folder test also
// uses these files as its pak0.pak, so the two map titles appear in its expected rows.
const std::vector<ArchiveFile> SomeFiles = {
    {"progs.dat", std::string(100, 'p')},
    {"maps/e1m1.bsp", Map("the Slipgate Complex")},
    {"sound/items/r_item1.wav", std::string(33, 'w')},
    {"maps/start.bsp", Map("Introduction", BspVersion::Bsp2)},
};

kr::PakDirectory Directory(const std::string& bytes) {
    kr::BytesSource source(bytes);
    return kr::ReadPakDirectory(source);
}

}  // namespace

// Checks the directory against the bytes themselves: the offset and size of each entry, applied to
// the pak, must cut out exactly the content that was packed, in the order it was packed.
TEST(PakFiles, DirectoryNamesWhereEachFileLies) {
    const std::string pak = PakBytes(SomeFiles);
    const kr::PakDirectory dir = Directory(pak);
    // The two ASSERT lines end the test here, before the loop could index entries that a refused
    // or shortened directory does not have.
    ASSERT_EQ(dir.error, "");
    ASSERT_EQ(dir.entries.size(), SomeFiles.size());
    for (std::size_t i = 0; i < SomeFiles.size(); ++i) {
        EXPECT_EQ(dir.entries[i].name, SomeFiles[i].name);
        EXPECT_EQ(pak.substr(dir.entries[i].offset, dir.entries[i].size), SomeFiles[i].bytes);
    }
    EXPECT_EQ(Directory(PakBytes({})).entries.size(), 0u);  // an empty pak is a pak
    EXPECT_EQ(Directory(PakBytes({})).error, "");

    // A name of 55 letters fills its field but for the end.
    const std::string longName = "maps/" + std::string(46, 'x') + ".bsp";
    // The name is 5 + 46 + 4 = 55 letters, and its field has 56 bytes, which leaves one for the
    // closing NUL. If the pak were refused, at(0) would throw and fail the test instead of reading
    // past an empty list.
    EXPECT_EQ(Directory(PakBytes({{longName, "x"}})).entries.at(0).name, longName);
}

// Each case spoils one thing in a good pak and names a part of the reason it must be refused with.
// The reason matters as much as the refusal, since it shows which of the reader's checks caught
// the damage.
TEST(PakFiles, DamagedFilesAreRefusedWithAReason) {
    const std::string good = PakBytes(SomeFiles);
    // The directory is the last thing in the pak, at 64 bytes an entry, so four entries start 256
    // bytes before the end. Within an entry the name is at 0, the offset at 56 and the size at 60;
    // thus dirOffset + 60 is the size of progs.dat and dirOffset + 128 the name of the third file.
    const std::size_t dirOffset = good.size() - 64 * SomeFiles.size();
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* reason;
    };
    // In the header, the directory's offset is at 4 and its length at 8. Some cases also fix the
    // order of the checks: 64 * 65537 is a multiple of 64 but far longer than this file, and the
    // reason must still be the number of entries, not a directory outside the file. A length of
    // 255 stays inside the file, so only the rule about multiples of 64 can refuse it.
    const Case cases[] = {
        {"empty file", [](std::string& b) { b.clear(); }, "too short"},
        {"header cut", [](std::string& b) { b.resize(11); }, "too short"},
        {"another magic", [](std::string& b) { b[3] = 'X'; }, "does not begin with PACK"},
        {"last byte cut", [](std::string& b) { b.pop_back(); }, "directory lies outside"},
        {"directory behind the end", [](std::string& b) { Put32(b, 4, b.size()); }, "directory lies outside"},
        {"directory inside the header", [](std::string& b) { Put32(b, 4, 4); }, "directory lies outside"},
        {"negative directory offset", [](std::string& b) { Put32(b, 4, 0xfffffff0u); }, "negative"},
        {"negative directory length", [](std::string& b) { Put32(b, 8, 0x80000000u); }, "negative"},
        {"length no multiple of 64", [](std::string& b) { Put32(b, 8, 64 * 4 - 1); }, "no multiple of 64"},
        {"too many entries", [](std::string& b) { Put32(b, 8, 64 * (kr::MaxPakEntries + 1)); }, "more than 65536"},
        {"offset and length wrap around 32 bits",
         [&](std::string& b) {
             // Neither number is negative, so a check of the sign alone lets both through. Their
             // sum is 0xfffffffe, which is -2 in signed 32 bits and would seem to lie before the
             // end of the file; the reader has to add them in a wider type.
             Put32(b, dirOffset + 64 + 56, 0x7fffffffu);
             Put32(b, dirOffset + 64 + 60, 0x7fffffffu);
         },
         "maps/e1m1.bsp lies outside"},
        {"entry past the end", [&](std::string& b) { Put32(b, dirOffset + 60, b.size()); }, "progs.dat lies outside"},
        {"negative entry length", [&](std::string& b) { Put32(b, dirOffset + 60, 0xffffffffu); }, "lies outside"},
        {"name without an end", [&](std::string& b) { std::memset(b.data() + dirOffset + 128, 'n', 56); },
         "has no end"},
        {"empty name", [&](std::string& b) { b[dirOffset] = '\0'; }, "has no name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps the damages from adding up and keeps dirOffset true for
        // the lambdas that use it.
        std::string bytes = good;
        c.damage(bytes);
        const kr::PakDirectory dir = Directory(bytes);
        EXPECT_NE(dir.error.find(c.reason), std::string::npos) << dir.error;
        // A refusal is complete: with only the third name damaged, the two good entries before it
        // must not be returned either.
        EXPECT_TRUE(dir.entries.empty());
    }
}

TEST(MapTitles, FromTheFirstEntityOfEachVersion) {
    struct Case {
        const char* what;
        std::string bsp;
        const char* title;
    };
    // The long value stands before the message, so the title is found only if the reader goes on
    // past 40000 letters of the same entity.
    const std::string bigWorld = "{\n\"wad\" \"" + std::string(40000, 'w') + "\"\n\"message\" \"Far In\"\n}\n";
    // The message with two lines holds a backslash and an n, as a map file does, and its title
    // gets a blank there. Gold letters are plain ones with the top bit set: 0xc7 less 0x80 is
    // 0x47, a G.
    const Case cases[] = {
        {"version 29", Map("The Slipgate Complex"), "The Slipgate Complex"},
        {"BSP2", Map("Dimension of the Doomed", BspVersion::Bsp2), "Dimension of the Doomed"},
        {"2PSB", Map("The Grisly Grotto", BspVersion::Bsp2Reversed), "The Grisly Grotto"},
        {"no message", Map(""), ""},
        {"a message of a later entity only",
         MapBytes("{\n\"classname\" \"worldspawn\"\n}\n{\n\"message\" \"not the title\"\n}\n"), ""},
        {"two lines", Map("Castle of the\\nDamned"), "Castle of the Damned"},
        {"gold letters", Map("\xc7\xef\xec\xe4 Hall"), "Gold Hall"},
        {"a worldspawn beyond the first read", MapBytes(bigWorld), "Far In"},
        {"no geometry", MapBytes(Entities("Bare"), BspVersion::Bsp29, 0), "Bare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kr::BytesSource source(c.bsp);
        const kr::MapTitleRead read = kr::ReadMapTitle(source);
        // A map without a message is good and has an empty title, so only the error tells it from
        // a damaged map.
        EXPECT_EQ(read.error, "");
        EXPECT_EQ(read.title, c.title);
    }
}

// Two kinds of damage: changes to the header, where the version is at 0 and the entity lump's
// offset and length are at 4 and 8, and maps built anew around bad entity text. The latter have a
// header that fits, so it is the text that must be refused, as "not whole".
TEST(MapTitles, DamagedMapsAreRefusedWithAReason) {
    const std::string good = Map("Title");
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", [](std::string& b) { b.clear(); }, "too short"},
        {"header cut", [](std::string& b) { b.resize(100); }, "too short"},
        {"Half-Life's version 30", [](std::string& b) { Put32(b, 0, 30); }, "unknown version"},
        {"Quake 2's IBSP", [](std::string& b) { std::memcpy(b.data(), "IBSP", 4); }, "unknown version"},
        {"entity lump cut short", [](std::string& b) { b.resize(b.size() - 5); }, "outside the file"},
        {"entity lump behind the end", [](std::string& b) { Put32(b, 4, b.size() + 1); }, "outside the file"},
        {"entity lump inside the header", [](std::string& b) { Put32(b, 4, 8); }, "outside the file"},
        {"negative entity length", [](std::string& b) { Put32(b, 8, 0xffffffffu); }, "outside the file"},
        {"offset and length wrap around",
         [](std::string& b) {
             // Offset and length each look possible alone, but their signed 32-bit sum is -2, so
             // the end of the lump has to be computed in a wider type.
             Put32(b, 4, 0x7fffffffu);
             Put32(b, 8, 0x7fffffffu);
         },
         "outside the file"},
        {"no entity", [](std::string& b) { b = MapBytes("\"message\" \"x\"\n"); }, "not whole"},
        {"unclosed quote", [](std::string& b) { b = MapBytes("{\n\"message\" \"Endless\n"); }, "not whole"},
        {"no closing brace", [](std::string& b) { b = MapBytes("{\n\"message\" \"Open\"\n"); }, "not whole"},
        {"a key without a value", [](std::string& b) { b = MapBytes("{\n\"message\"\n}\n"); }, "not whole"},
        {"a lump of NULs", [](std::string& b) { b = MapBytes(std::string(64, '\0')); }, "not whole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.damage(bytes);
        kr::BytesSource source(bytes);
        const kr::MapTitleRead read = kr::ReadMapTitle(source);
        EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
        EXPECT_EQ(read.title, "");
    }
}

// Works on the entity text alone, without a map around it. The result is empty both when there is
// no message and when the text is not whole, so this function does not tell the two apart.
TEST(MapTitles, TheEnginesReadingOfTheEntityText) {
    struct Case {
        const char* what;
        std::string entities;
        std::optional<std::string> message;
    };
    // Only a backslash with n becomes a line break. Before another letter the backslash stays and
    // the letter goes, so a\tb is read as a\b, and a backslash before a quote does not keep the
    // string open. Keys are compared with their case, after trailing blanks are cut.
    const Case cases[] = {
        {"line break", "{ \"message\" \"a\\nb\" }", "a\nb"},
        {"other backslash", "{ \"message\" \"a\\tb\\\" }", "a\\b\\"},
        {"comments and bare words", "// made by hand\n{ classname worldspawn // the world\n message Bare }", "Bare"},
        {"key with a trailing blank", "{ \"message \" \"Trimmed\" }", "Trimmed"},
        {"the last message counts", "{ \"message\" \"one\" \"message\" \"two\" }", "two"},
        {"braces inside quotes", "{ \"message\" \"{x}\" }", "{x}"},
        {"no message", "{ \"classname\" \"worldspawn\" }", std::nullopt},
        {"MESSAGE is another key", "{ \"MESSAGE\" \"x\" }", std::nullopt},
        {"not whole", "{ \"message\" \"x\"", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kr::WorldspawnMessage(c.entities), c.message);
    }
}

TEST(MapTitles, QuakeTextBecomesShortPlainText) {
    // "The " and 70 letters make 74, and " and" brings it to 78; the next word would make it 82.
    // The expected cut lies between the two, so this string depends on kr::MaxTitleLength and must
    // be adapted if that changes.
    const std::string longWords = "The " + std::string(70, 'a') + " and the rest of a long title";
    struct Case {
        std::string message;
        std::string plain;
    };
    // The top bit only marks gold and is dropped first: 0xd4 becomes T, and the two bytes c3 a9
    // become C and a closing bracket. Codes 0x12 to 0x1b are the digits 0 to 9, so 0x1b gives 9.
    // Some literals are split because a hex escape would take a following b or c as one more
    // digit.
    const Case cases[] = {
        {"The Necropolis", "The Necropolis"},
        {"\xd4\xe8\xe5 \xce\xe5\xe3\xf2\xef", "The Necro"},  // gold letters
        {"\x10\x31\x12\x1b\x11", "[109]"},                   // brackets and gold digits
        {"\x90\x92\x91", "[0]"},                             // the same in the gold half
        {"a\x1d\x1e\x1f"
         "b\x1c"
         "c",
         "a---b.c"},                                      // bar pieces and the dot
        {"\x05\x0e\x0f", "..."},                          // bullets
        {"\x01\x02x\x7f\x03\x04\x0b\x0c", "x"},           // frames and arrows dropped
        {"  Two\n\nlines\t\r here  ", "Two lines here"},  // blanks folded
        {"\x8aGold\x8a", "Gold"},                         // a gold line break
        {"", ""},
        {std::string(200, 'x'), std::string(kr::MaxTitleLength, 'x')},  // cut without a blank
        {longWords, "The " + std::string(70, 'a') + " and"},            // cut at a near blank
        {"\xc3\xa9t\xc3\xa9", "C)tC)"},                                 // not UTF-8 to the game
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string plain = kr::PlainTitle(c.message);
        EXPECT_EQ(plain, c.plain);
        // The limit is in bytes and holds for each case, cut or not.
        EXPECT_LE(plain.size(), kr::MaxTitleLength);
    }
}

// Folder and extension match in either case, while the name keeps its own letters, as DM6 shows.
// Names beginning with b_ are left out, in capitals too; the underscore is part of that rule, so
// bridge remains a map.
TEST(GameMaps, EntryNamesThatAreMaps) {
    struct Case {
        const char* entry;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"maps/e1m1.bsp", "e1m1"},           {"MAPS/DM6.BSP", "DM6"},
        {"maps/e1m1.lit", std::nullopt},     {"maps/.bsp", std::nullopt},
        {"maps/sub/m.bsp", std::nullopt},  // a sub-folder: no map of the map command
        {"progs/maps/x.bsp", std::nullopt},  {"maps/b_batt0.bsp", std::nullopt},  // the game's item models
        {"maps/B_SHELL1.BSP", std::nullopt}, {"maps/bridge.bsp", "bridge"},
        {"e1m1.bsp", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(kr::MapNameOfEntry(c.entry), c.name);
    }
}

namespace {

// Puts name, title and source of each map in one string and keeps the list's order, so that one
// comparison checks all of it and a failure prints readable rows.
std::vector<std::string> Rows(const kr::GameMapList& list) {
    std::vector<std::string> rows;
    for (const kr::GameMap& map : list.maps) rows.push_back(map.name + " | " + map.title + " | " + kr::MapSource(map));
    return rows;
}

}  // namespace

// Builds one game folder step by step and lists it twice, first without the patch and then with
// it. Several maps exist in two places under different titles, so each row shows which copy won.
TEST(GameMaps, PaksLooseMapsAndThePatchInTheEnginesOrder) {
    kr::test::TempHome home;
    const auto game = home.Dir("quake");
    const auto id1 = game / "id1";
    kr::test::WriteBytes(id1 / "pak0.pak", PakBytes(SomeFiles));
    // The file name in capitals is found too, and is shown as it stands on the disk. This e1m1
    // must win over the one in pak0.pak, because the pak with the higher number hides the lower.
    kr::test::WriteBytes(id1 / "PAK1.PAK", PakBytes({{"maps/e1m1.bsp", Map("Slipgate, pak1")},
                                                     {"maps/e2m1.bsp", Map("The Installation")},
                                                     {"maps/b_batt0.bsp", Map("")}}));
    kr::test::WriteBytes(id1 / "pak2.pak", "PACK damaged");                           // passed over
    kr::test::WriteBytes(id1 / "pak4.pak", PakBytes({{"maps/gap.bsp", Map("")}}));    // after a gap: not read
    kr::test::WriteBytes(id1 / "pak01.pak", PakBytes({{"maps/zero.bsp", Map("")}}));  // not a number of the engine
    kr::test::WriteBytes(id1 / "maps/start.bsp", Map("Loose start"));                 // a pak hides the loose file
    kr::test::WriteBytes(id1 / "maps/DM1.BSP", Map("Place of Life"));
    kr::test::WriteBytes(id1 / "maps/broken.bsp", "BSP");  // no map: left out
    kr::test::WriteBytes(id1 / "maps/notes.txt", "x");
    kr::test::WriteBytes(id1 / "maps/e1m3.bsp", Map("The Necropolis"));

    // Without a patch only id1 is searched. The rows come sorted by name, whatever the source:
    // loose maps stand between those from paks. The title Introduction for start proves that the
    // pak's copy was taken and not the loose one.
    const kr::GameMapList only = kr::ListGameMaps(game.string(), std::nullopt);
    EXPECT_EQ(only.folders, std::vector<std::string>({id1.string()}));
    EXPECT_EQ(Rows(only), std::vector<std::string>({
                              "DM1 | Place of Life | id1: maps/DM1.BSP",
                              "e1m1 | Slipgate, pak1 | id1: PAK1.PAK",
                              "e1m3 | The Necropolis | id1: maps/e1m3.bsp",
                              "e2m1 | The Installation | id1: PAK1.PAK",
                              "start | Introduction | id1: pak0.pak",
                          }));

    // The patch's own pak and loose maps; its e1m1 hides id1's.
    const auto patch = game / "hipnotic";
    kr::test::WriteBytes(patch / "pak0.pak", PakBytes({{"maps/hip1m1.bsp", Map("The Pumping Station")},
                                                       {"maps/e1m1.bsp", Map("Patched Slipgate")}}));
    kr::test::WriteBytes(patch / "maps/hipend.bsp", Map("The End", BspVersion::Bsp2));
    // A damaged map of the patch hides id1's good one, as the engine loads it: neither is offered.
    kr::test::WriteBytes(patch / "maps/e1m3.bsp", Map("The Necropolis").substr(0, 20));
    const kr::GameMapList both = kr::ListGameMaps(game.string(), patch.string());
    // The folders are given in the order id1, patch, although the patch's files win. The maps of
    // both are sorted together, not folder by folder.
    EXPECT_EQ(both.folders, std::vector<std::string>({id1.string(), patch.string()}));
    EXPECT_EQ(Rows(both), std::vector<std::string>({
                              "DM1 | Place of Life | id1: maps/DM1.BSP",
                              "e1m1 | Patched Slipgate | hipnotic: pak0.pak",
                              "e2m1 | The Installation | id1: PAK1.PAK",
                              "hip1m1 | The Pumping Station | hipnotic: pak0.pak",
                              "hipend | The End | hipnotic: maps/hipend.bsp",
                              "start | Introduction | id1: pak0.pak",
                          }));

    // No game data at all: nothing, and the folders looked in.
    const auto empty = home.Dir("empty");
    // Neither id1 nor rogue was made here. Both are still reported, so that a caller with an empty
    // list can say where it looked.
    const kr::GameMapList none = kr::ListGameMaps(empty.string(), (empty / "rogue").string());
    EXPECT_TRUE(none.maps.empty());
    EXPECT_EQ(none.folders.size(), 2u);
}
