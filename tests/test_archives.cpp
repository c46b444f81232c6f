// SPDX-License-Identifier: GPL-3.0-or-later
// The zip archives ("*.pk3") through libzip: their maps and titles, damaged
// archives, and their place among a folder's paks and loose maps. The
// Windows build runs them where it has libzip for MinGW; the cases it always
// runs are in archives_table.cpp.
#include "FileHelpers.h"
#include "GameArchives.h"
#include "GameData.h"
#include "GameMaps.h"
#include "MapTitle.h"
#include "TempHome.h"

#include <gtest/gtest.h>

using kr::test::ArchiveFile;
using kr::test::BspVersion;
using kr::test::Map;
using kr::test::PakBytes;
using kr::test::Pk3Bytes;

// The index i ties three lists together: the files packed, the archive's entries and the titles,
// so the archive must keep the order in which the files went in.
TEST(ZipArchives, MapsAndTitlesOfAPk3) {
    ASSERT_TRUE(kr::ReadsZipArchives()) << kr::ZipArchivesProblem();
    const std::vector<ArchiveFile> files = {
        {"maps/ad_e1m1.bsp", Map("Tears of the False God", BspVersion::Bsp2)},
        {"progs.dat", std::string(5000, 'p')},
        {"maps/ad_start.bsp", kr::test::MapBytes(kr::test::Entities("Arcane Dimensions"), BspVersion::Bsp29, 100000)},
    };
    std::string error;
    const auto zip = kr::ZipArchive::FromBytes(Pk3Bytes(files), &error);
    ASSERT_TRUE(zip) << error;
    ASSERT_EQ(zip->Entries().size(), 3u);
    // The nullptr stands for progs.dat, which is no map: its name and size are still compared, but
    // no title is read from it.
    const char* titles[] = {"Tears of the False God", nullptr, "Arcane Dimensions"};
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(zip->Entries()[i].name, files[i].name);
        // The size is that of the bytes before packing, so 5000 for progs.dat however small it is
        // in the archive.
        EXPECT_EQ(zip->Entries()[i].size, files[i].bytes.size());
        if (!titles[i]) continue;
        const auto bsp = zip->OpenEntry(i);
        ASSERT_TRUE(bsp);
        const kr::MapTitleRead read = kr::ReadMapTitle(*bsp);
        EXPECT_EQ(read.title, titles[i]);
        // Read again from the start: the entry is opened anew.
        const kr::MapTitleRead again = kr::ReadMapTitle(*bsp);
        EXPECT_EQ(again.title, titles[i]);
    }
    // With three entries the last index is 2, so 3 is the first one past the end and must give
    // nothing.
    EXPECT_FALSE(zip->OpenEntry(3));
}

TEST(ZipArchives, DamagedArchivesAreRefusedWithAReason) {
    const std::string good = Pk3Bytes({{"maps/x.bsp", Map("X")}});
    // In turn: a zip signature with plain text behind it, an archive without its last 10 bytes,
    // which cuts into the end record a zip is found by, the first half of one, and a whole archive
    // of the other format.
    const std::string damaged[] = {std::string("PK\x03\x04 not a zip"), good.substr(0, good.size() - 10),
                                   good.substr(0, good.size() / 2), PakBytes({{"maps/x.bsp", Map("X")}})};
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        // Declared anew for each case, so that a reason left by the one before cannot pass for
        // this one's.
        std::string error;
        EXPECT_FALSE(kr::ZipArchive::FromBytes(bytes, &error));
        EXPECT_FALSE(error.empty());
    }
    // A damaged entry: its map is refused, the archive still opens.
    std::string bent = good;
    const std::size_t data = bent.find("maps/x.bsp") + 10;  // the deflated bytes follow the local header's name
    // Inverting changes every byte it touches but not the length, so the offsets kept in the
    // directory at the archive's end still hold.
    for (std::size_t i = data; i < data + 40 && i < bent.size(); ++i) bent[i] = static_cast<char>(~bent[i]);
    std::string error;
    const auto zip = kr::ZipArchive::FromBytes(bent, &error);
    ASSERT_TRUE(zip) << error;
    const auto bsp = zip->OpenEntry(0);
    ASSERT_TRUE(bsp);
    // The damage shows only here, when the entry's bytes are unpacked; opening the archive and the
    // entry both succeed before it.
    const kr::MapTitleRead read = kr::ReadMapTitle(*bsp);
    EXPECT_FALSE(read.error.empty());
    EXPECT_EQ(read.title, "");
}

// One row comes out for each map name. For e1m1 the pak wins over the pk3, and for e1m2 the pk3
// wins over the loose file.
TEST(ZipArchives, APk3AmongAFoldersPaksAndLooseMaps) {
    kr::test::TempHome home;
    const auto game = home.Dir("quake");
    kr::test::WriteBytes(game / "id1/pak0.pak", PakBytes({{"maps/e1m1.bsp", Map("From the pak")}}));
    kr::test::WriteBytes(game / "id1/maps/loose.bsp", Map("Loose"));
    kr::test::WriteBytes(game / "id1/maps/e1m2.bsp", Map("Loose e1m2"));
    kr::test::WriteBytes(game / "id1/extras.pk3", Pk3Bytes({{"maps/e1m1.bsp", Map("From the pk3")},
                                                            {"maps/e1m2.bsp", Map("Pk3 e1m2")},
                                                            {"maps/q1dm17.bsp", Map("The Longest Yard")}}));
    // No row comes from this file, and it must not keep the other archives' maps from being
    // listed.
    kr::test::WriteBytes(game / "id1/broken.pk3", "PK broken");
    std::vector<std::string> rows;
    for (const kr::GameMap& map : kr::ListGameMaps(game.string(), std::nullopt).maps)
        rows.push_back(map.name + " | " + map.title + " | " + map.where);
    // The comparison covers the order as well: rows come sorted by map name, not grouped by where
    // they were found.
    EXPECT_EQ(rows, std::vector<std::string>({
                        "e1m1 | From the pak | pak0.pak",
                        "e1m2 | Pk3 e1m2 | extras.pk3",
                        "loose | Loose | maps/loose.bsp",
                        "q1dm17 | The Longest Yard | extras.pk3",
                    }));
}

TEST(ZipArchives, FilesThatCannotBeOpenedSayWhy) {
    kr::test::TempHome home;
    // A failed open does not throw: the object exists and carries the reason, while the zip
    // archive below returns nothing and fills the string passed in.
    const kr::FileSource pak((home.Root() / "missing.pak").string());
    EXPECT_FALSE(pak.Opened());
    EXPECT_NE(pak.OpenError().find("No such file"), std::string::npos) << pak.OpenError();
    std::string error;
    EXPECT_FALSE(kr::ZipArchive::Open((home.Root() / "missing.pk3").string(), &error));
    EXPECT_FALSE(error.empty());
}
