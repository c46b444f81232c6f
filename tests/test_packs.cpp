// SPDX-License-Identifier: GPL-3.0-or-later
// Installing map packs and mods from their downloads, refusing hostile and
// damaged archives, uninstalling from the record; and the demos' heads.
#include "Demos.h"
#include "FileHelpers.h"
#include "GameData.h"
#include "PackInstall.h"
#include "TempHome.h"
#include "text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;
using kr::test::ArchiveFile;
using kr::test::Map;
using kr::test::PakBytes;
using kr::test::Pk3Bytes;

namespace {

// Every path below root (folders end in '/'), to see that nothing else was written.
std::set<std::string> Tree(const fs::path& root) {
    // A set gives sorted, comparable listings whatever order the file system walks in. It holds
    // names only, so a file whose contents changed under the same path compares equal, and
    // contents need a check of their own.
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        paths.insert(entry.path().lexically_relative(root).generic_string() + (entry.is_directory() ? "/" : ""));
    return paths;
}

// Keeps the plan's order instead of sorting, so the expected lists below also pin that files are
// planned in the order of the archive.
std::vector<std::string> Targets(const kr::PackPlan& plan) {
    std::vector<std::string> targets;
    for (const kr::PackFile& file : plan.files) targets.push_back(file.target);
    return targets;
}

// Names go in twice: the full list, folders included, and the entries, which hold files alone at
// 10 bytes each. The archive counts as 1000 bytes, so no table case comes near a size limit. Names
// must not be empty, because back() is called on them. The default stem "Pack 1.2" shows up as
// "pack_1.2" wherever the archive itself names no folder.
kr::PackPlan Plan(const std::vector<std::string>& names, const std::string& stem = "Pack 1.2") {
    std::vector<kr::ArchiveEntry> entries;
    for (const std::string& name : names)
        if (name.back() != '/') entries.push_back({name, 0, 10});  // a folder is no file
    return kr::PlanZipPack(names, entries, 1000, stem);
}

// Gives each test a temporary home with a game folder and a separate downloads folder, so a
// listing of the game folder never includes the archives being installed.
class PackTest : public ::testing::Test {
protected:
    // Must stay declared before game and downloads: members are initialised in declaration order,
    // and both call home.Dir.
    kr::test::TempHome home;
    fs::path game = home.Dir("quake");
    fs::path downloads = home.Dir("downloads");

    // The smallest game the tests need, an id1 with one pak holding one map. It also gives the
    // listings taken before an install something to lose if an install or uninstall touched id1.
    void SetUp() override { kr::test::WriteBytes(game / "id1/pak0.pak", PakBytes({{"maps/e1m1.bsp", Map("")}})); }

    // A pk3 is an ordinary zip, so the same builder serves for both. Returns the path as a string,
    // the form InstallPack takes.
    std::string Zip(const std::string& name, const std::vector<ArchiveFile>& files) {
        const fs::path path = downloads / name;
        kr::test::WriteBytes(path, Pk3Bytes(files));
        return path.string();
    }
};

}  // namespace

// Two decisions are checked together: what the folder is called and where each file lands in it.
// For "Jam 9/jam9_a.bsp" the single top folder is stripped and becomes "jam_9", and the map, now
// at the top, moves to maps/jam9_a.bsp, while jam9.txt stays at the top. The __MACOSX entry yields
// no target and does not count as a second top folder, or "arcdim" would not be the name.
TEST(PackPlans, TheLayoutsInTheWild) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::string folder;
        std::vector<std::string> targets;
    };
    const Case cases[] = {
        {"a map with its light file and readme at the root",
         {"Mymap.BSP", "mymap.lit", "README.txt"},
         "pack_1.2",
         {"maps/mymap.bsp", "maps/mymap.lit", "readme.txt"}},
        {"a map under maps/ (a folder named maps is no mod's folder)",
         {"maps/", "maps/x.bsp", "maps/x.lit"},
         "pack_1.2",
         {"maps/x.bsp", "maps/x.lit"}},
        {"a mod in one folder, upper and mixed case",
         {"ArcDim/", "ArcDim/PROGS.DAT", "ArcDim/Pak0.PAK", "ArcDim/Maps/Start.BSP", "__MACOSX/ArcDim/._PROGS.DAT"},
         "arcdim",
         {"progs.dat", "pak0.pak", "maps/start.bsp"}},
        {"a one-folder map pack: its maps at the folder's top go to maps/",
         {"Jam 9/jam9_a.bsp", "Jam 9/jam9.txt"},
         "jam_9",
         {"maps/jam9_a.bsp", "jam9.txt"}},
        {"a mod at the archive's root",
         {"progs.dat", "pak0.pak", "maps/start.bsp", "gfx/conback.lmp"},
         "pack_1.2",
         {"progs.dat", "pak0.pak", "maps/start.bsp", "gfx/conback.lmp"}},
        {"an id1 folder names nothing", {"ID1/maps/e5m1.bsp"}, "pack_1.2", {"maps/e5m1.bsp"}},
        {"backslashes of a Windows archiver",
         {"mod\\progs.dat", "mod\\maps\\m.bsp"},
         "mod",
         {"progs.dat", "maps/m.bsp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kr::PackPlan plan = Plan(c.names);
        EXPECT_EQ(plan.error, "");
        EXPECT_EQ(plan.folder, c.folder);
        EXPECT_EQ(Targets(plan), c.targets);
    }
}

// One bad name among good ones must leave the plan without files, so a caller that overlooked the
// error would still have nothing to write.
TEST(PackPlans, HostileNamesAndSizesRefuseTheWholeArchive) {
    struct Case {
        std::vector<std::string> names;
        const char* reason;
    };
    // Collisions are judged on the final targets, not on the names as stored: "start.bsp" moves to
    // maps/start.bsp and meets the entry already there. "../" reaches the planner through the list
    // of names alone, since Plan makes no entry for a folder, so the names have to be checked as
    // well as the entries.
    const Case cases[] = {
        {{"maps/x.bsp", "../x.bsp"}, "climbs out"},
        {{"mod/a/../../../x"}, "climbs out"},
        {{"mod\\..\\..\\x"}, "climbs out"},
        {{"/etc/cron.d/x"}, "absolute"},
        {{"C:\\Windows\\x.dll"}, "names a drive"},
        {{"c:x"}, "names a drive"},
        {{"../"}, "climbs out"},  // a folder entry too
        {{"a\nb"}, "control character"},
        {{"Maps/X.bsp", "maps/x.BSP"}, "in lower case"},
        {{"maps", "maps/x.bsp"}, "both a file and a folder"},
        {{"start.bsp", "maps/start.bsp"}, "in lower case"},
        {{".kestrune-pack"}, "record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.front());
        const kr::PackPlan plan = Plan(c.names);
        EXPECT_NE(plan.error.find(c.reason), std::string::npos) << plan.error;
        EXPECT_TRUE(plan.files.empty());
    }
    // Built by hand because Plan has no way to mark an entry as a link.
    std::vector<kr::ArchiveEntry> link = {{"maps/x.bsp", 0, 10}, {"autoexec.cfg", 0, 10}};
    link[1].link = true;
    EXPECT_NE(kr::PlanZipPack({"maps/x.bsp", "autoexec.cfg"}, link, 100, "a").error.find("is a link"),
              std::string::npos);
    // Sizes: the total against the archive's size, and the absolute bound.
    const std::vector<kr::ArchiveEntry> big = {{"a.pak", 0, 200u << 20}};
    // 200 MiB from a 1 MiB archive is a ratio of 200 and is refused; from 3 MiB it is about 67 and
    // passes. The limit therefore lies between the two.
    EXPECT_NE(kr::PlanZipPack({"a.pak"}, big, 1u << 20, "a").error.find("zip bomb"), std::string::npos);
    EXPECT_EQ(kr::PlanZipPack({"a.pak"}, big, 3u << 20, "a").error, "");
    // Each file is exactly at the bound and the two together are twice it. The archive is given as
    // equally large, so the ratio is just 2 and the absolute bound has to be what refuses.
    const std::vector<kr::ArchiveEntry> huge = {{"a.pak", 0, kr::MaxPackBytes}, {"b.pak", 0, kr::MaxPackBytes}};
    EXPECT_NE(kr::PlanZipPack({"a.pak", "b.pak"}, huge, kr::MaxPackBytes, "a").error.find("more than"),
              std::string::npos);
}

TEST(PackPlans, FolderNamesChecksumsAndTheRecord) {
    // A run of unusable characters becomes one underscore, as " (" does here, and none is left at
    // the end for ")!". Dots survive inside a name but not at its start, and a name with nothing
    // usable left falls back to "pack".
    EXPECT_EQ(kr::FolderNameFor("Arcane Dimensions v1.81 (final)!"), "arcane_dimensions_v1.81_final");
    EXPECT_EQ(kr::FolderNameFor("..hidden"), "hidden");
    EXPECT_EQ(kr::FolderNameFor("ÄÖ"), "pack");
    // 0xCBF43926 is the standard check value of CRC-32 for these nine digits. The first argument
    // is the checksum so far, 0 to begin with, which lets a file be summed in pieces.
    EXPECT_EQ(kr::Crc32(0, "123456789", 9), 0xCBF43926u);
    EXPECT_EQ(kr::Crc32(kr::Crc32(0, "1234", 4), "56789", 5), 0xCBF43926u);  // in pieces
    // The second file has the awkward values: a space in its path, and zero for both size and
    // checksum. The fields of a record line are separated by tabs, so the space must survive the
    // round trip.
    const kr::PackRecord record{"AD.zip", {{"maps/start.bsp", 123, 0xdeadbeef}, {"my file.txt", 0, 0}}};
    EXPECT_EQ(kr::ParseRecord(kr::RecordText(record)), record);
    // A changed record cannot make the uninstall remove anything outside.
    for (const char* path : {"../id1/pak0.pak", "/etc/passwd", "a/../../b"})
        EXPECT_FALSE(kr::ParseRecord("Kestrune pack 1\nfile\t00000000\t0\t" + std::string(path) + "\n")) << path;
    // Text without the record's heading line gives no record at all, rather than an empty one that
    // would pass for a pack with no files.
    EXPECT_FALSE(kr::ParseRecord("some text\n"));
}

TEST(PackPlans, StartMapAndConfigurationName) {
    // Builds a pack in the folder "hos" and gives the title to the first map alone. With no maps
    // the loop body never runs, so front() is not called on an empty list.
    const auto pack = [](const std::vector<std::string>& maps, const std::string& title) {
        kr::InstalledPack p;
        p.folder = "hos";
        for (const std::string& m : maps) p.maps.push_back({m, m == maps.front() ? title : "", "", "hos"});
        p.startMap = kr::StartMapOf(p.maps);
        return p;
    };
    // "START" wins although it is neither first in the list nor in lower case. Without a start map
    // the first by name is taken, so "a1" comes before "b2" whatever the list order.
    EXPECT_EQ(kr::StartMapOf(pack({"e1", "START", "a"}, "").maps)->name, "START");
    EXPECT_EQ(kr::StartMapOf(pack({"only"}, "").maps)->name, "only");
    EXPECT_EQ(kr::StartMapOf(pack({"b2", "a1"}, "").maps)->name, "a1");
    EXPECT_FALSE(kr::StartMapOf({}));
    // A map whose name some engine's command line would not carry is never
    // the one a pack's configuration starts ("+map a+quit" runs "quit").
    EXPECT_EQ(kr::StartMapOf(pack({"a+quit", "b-1", "c;d", "z2"}, "").maps)->name, "z2");
    // When the only map has an unusable name the answer is no start map, not a fallback to it.
    EXPECT_FALSE(kr::StartMapOf(pack({"start+quit"}, "").maps));
    // The predicate tells whether a configuration name is already in use; here none is.
    const auto none = [](const std::string&) { return false; };
    EXPECT_EQ(kr::PackConfigurationName(pack({"hos"}, "The Hall of Souls"), none), "The Hall of Souls (hos)");
    EXPECT_EQ(kr::PackConfigurationName(pack({"hos"}, "HOS"), none), "hos");  // the title says no more
    EXPECT_EQ(kr::PackConfigurationName(pack({"hos"}, ""), none), "hos");
    EXPECT_EQ(kr::PackConfigurationName(pack({"hos"}, "a\\b"), none), "hos");  // no nested key
    // Numbering begins at 2 and goes on until a name is free: "hos" and "hos 2" are taken, so the
    // result is "hos 3".
    const auto taken = [](const std::string& name) { return name == "hos" || name == "hos 2"; };
    EXPECT_EQ(kr::PackConfigurationName(pack({}, ""), taken), "hos 3");
}

// Follows one mod from the archive through planning, unpacking and the record, then installs it a
// second time.
TEST_F(PackTest, AMixedCaseModZipInstallsInLowerCaseWithItsRecord) {
    const std::string zip = Zip("AD_v1.zip", {{"AD/PROGS.DAT", "code"},
                                              {"AD/Maps/AD_Start.BSP", Map("Arcane Dimensions")},
                                              {"AD/Maps/ad_e1m1.bsp", Map("Tears")},
                                              {"AD/docs/ReadMe.TXT", "read me"}});
    const kr::InstalledPack pack = kr::InstallPack(zip, game.string());
    EXPECT_EQ(pack.folder, "ad");
    // Comparing the whole tree shows that the archive's own "AD/" level is gone and that the
    // record is the one file added.
    EXPECT_EQ(Tree(game / "ad"), std::set<std::string>({".kestrune-pack", "docs/", "docs/readme.txt", "maps/",
                                                        "maps/ad_e1m1.bsp", "maps/ad_start.bsp", "progs.dat"}));
    EXPECT_EQ(kr::test::ReadBytes(game / "ad/progs.dat"), "code");
    ASSERT_TRUE(pack.startMap);
    EXPECT_EQ(pack.startMap->name, "ad_e1m1");  // no "start": the first by name
    const auto record = kr::ReadPackRecord(pack.path);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->archive, "AD_v1.zip");
    // Four files came from the archive, so the record does not list itself. Paths are relative to
    // the pack's folder, in lower case and in archive order.
    ASSERT_EQ(record->files.size(), 4u);
    EXPECT_EQ(record->files[0].path, "progs.dat");
    EXPECT_EQ(record->files[0].crc, kr::Crc32(0, "code", 4));

    // Again: a new folder beside it, never over it; nothing left of the unpacking.
    EXPECT_EQ(kr::InstallPack(zip, game.string()).folder, "ad-2");
    EXPECT_EQ(Tree(game).count("ad-2/progs.dat"), 1u);
    for (const std::string& path : Tree(game)) EXPECT_EQ(path.find(".kestrune-unpacking"), std::string::npos);
}

// A download that is a single file has no folder to take a name from, so the file's own name in
// lower case, without its extension, supplies it. The map goes under maps/, the pak is renamed to
// pak0.pak, and the pk3 keeps its name.
TEST_F(PackTest, LoneMapsPaksAndPk3sEachGetAFolder) {
    kr::test::WriteBytes(downloads / "Hall.BSP", Map("The Hall of Souls"));
    kr::test::WriteBytes(downloads / "extras.pak", PakBytes({{"maps/start.bsp", Map("Start")}}));
    kr::test::WriteBytes(downloads / "Q3Style.pk3", Pk3Bytes({{"maps/dm.bsp", Map("Deathmatch")}}));
    const kr::InstalledPack bsp = kr::InstallPack((downloads / "Hall.BSP").string(), game.string());
    EXPECT_EQ(Tree(game / "hall"), std::set<std::string>({".kestrune-pack", "maps/", "maps/hall.bsp"}));
    EXPECT_EQ(bsp.startMap->title, "The Hall of Souls");
    const kr::InstalledPack pak = kr::InstallPack((downloads / "extras.pak").string(), game.string());
    EXPECT_EQ(Tree(game / "extras"), std::set<std::string>({".kestrune-pack", "pak0.pak"}));  // as engines load it
    EXPECT_EQ(pak.startMap->name, "start");
    const kr::InstalledPack pk3 = kr::InstallPack((downloads / "Q3Style.pk3").string(), game.string());
    EXPECT_EQ(Tree(game / "q3style"), std::set<std::string>({".kestrune-pack", "q3style.pk3"}));
    EXPECT_EQ(pk3.startMap->name, "dm");
}

TEST_F(PackTest, HostileAndDamagedArchivesWriteNothing) {
    const std::set<std::string> before = Tree(home.Root());
    const std::string good = Pk3Bytes({{"maps/a.bsp", Map("A")}, {"maps/z.bsp", Map("Z")}});
    std::string bent = good;  // the last entry's packed bytes changed: found only while unpacking
    // The name first occurs in the entry's local header, ahead of the central directory at the end
    // of the zip. Adding its 10 characters lands just behind the name, and the central directory
    // stays intact, so the archive still lists normally.
    const std::size_t data = bent.find("maps/z.bsp") + 10;
    for (std::size_t i = data; i < data + 30; ++i) bent[i] = static_cast<char>(~bent[i]);
    kr::test::WriteBytes(downloads / "bent.zip", bent);
    // A zip's closing record is 22 bytes long, so losing 30 removes it whole and the list of
    // entries cannot be found.
    kr::test::WriteBytes(downloads / "cut.zip", good.substr(0, good.size() - 30));
    kr::test::WriteBytes(downloads / "text.zip", "not a zip at all");
    kr::test::WriteBytes(downloads / "text.bsp", "not a map");
    // The magic is right, but the following bytes, read as the directory's offset and length, give
    // huge numbers in a file of 16 bytes.
    kr::test::WriteBytes(downloads / "text.pak", "PACK but no more");
    // A harmless map comes first, so unpacking entry by entry before checking all names would
    // leave a trace in the tree.
    Zip("evil.zip", {{"maps/a.bsp", Map("A")}, {"../../escaped.txt", "x"}, {"/tmp/kr-absolute", "x"}});
    // 0120777 is a Unix mode: 0120000 marks a symbolic link and 0777 its permissions. The entry's
    // content is the link's target.
    Zip("link.zip", {{"maps/a.bsp", Map("A")}, {"id1", "../id1", 0120777}});
    Zip("bomb.zip", {{"pak0.pak", std::string(40u << 20, '\0')}});
    struct Case {
        const char* file;
        const char* said;
    };
    const Case cases[] = {
        {"bent.zip", "damaged"},   {"cut.zip", "damaged"},   {"text.zip", "damaged"},
        {"text.bsp", "damaged"},   {"text.pak", "damaged"},  {"evil.zip", "climbs out"},
        {"link.zip", "is a link"}, {"bomb.zip", "zip bomb"}, {"notes.txt", "installs .zip"},
    };
    kr::test::WriteBytes(downloads / "notes.txt", "x");
    // Taken after all the downloads are written, so a later difference can come only from an
    // install attempt.
    const std::set<std::string> withDownloads = Tree(home.Root());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A normal return is recorded as a failure, and the loop still goes on to compare the
        // tree. Only kr::Error is accepted; another exception type would fail the test.
        try {
            kr::InstallPack((downloads / c.file).string(), game.string());
            ADD_FAILURE() << "installed";
        } catch (const kr::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
        }
        EXPECT_EQ(Tree(home.Root()), withDownloads);  // no folder, half-written or other
    }
    // This path lies outside the temporary home, where the tree comparison cannot see it.
    EXPECT_FALSE(fs::exists("/tmp/kr-absolute"));
    // Makes sure that Tree notices new files at all; otherwise the comparisons above would prove
    // nothing.
    EXPECT_GT(withDownloads.size(), before.size());
}

// Two rounds with the same archive: one untouched between install and uninstall, one with files
// edited, added and deleted in between.
TEST_F(PackTest, UninstallRemovesExactlyWhatWasInstalledAndKeepsChanges) {
    const std::set<std::string> before = Tree(game);
    const std::string zip = Zip("mod.zip", {{"mod/progs.dat", "code"},
                                            {"mod/maps/start.bsp", Map("Start")},
                                            {"mod/maps/e1.bsp", Map("E1")},
                                            {"mod/gfx/a.lmp", "a"}});
    const kr::InstalledPack clean = kr::InstallPack(zip, game.string());
    const kr::UninstallResult gone = kr::UninstallPack(clean.path);
    EXPECT_EQ(gone.removed.size(), 4u);
    EXPECT_TRUE(gone.folderRemoved);
    EXPECT_EQ(Tree(game), before);  // the game folder as it was

    // The first uninstall freed the name, so this install gets "mod" again and not "mod-2"; the
    // paths below rely on that.
    const kr::InstalledPack played = kr::InstallPack(zip, game.string());
    kr::test::WriteBytes(game / "mod/maps/e1.bsp", Map("E1, edited"));  // the player's change
    kr::test::WriteBytes(game / "mod/config.cfg", "bind x jump");       // written by the engine
    kr::test::WriteBytes(game / "mod/s0.sav", "save");
    fs::remove(game / "mod/gfx/a.lmp");  // gone already: nothing to say
    const kr::UninstallResult kept = kr::UninstallPack(played.path);
    // The four recorded files part three ways: two unchanged ones are removed, the edited one is
    // kept and reported, and gfx/a.lmp, already deleted, appears in no list.
    EXPECT_EQ(kept.removed, std::vector<std::string>({"progs.dat", "maps/start.bsp"}));
    EXPECT_EQ(kept.changed, std::vector<std::string>({"maps/e1.bsp"}));
    EXPECT_EQ(kept.others, std::vector<std::string>({"config.cfg", "s0.sav"}));
    EXPECT_FALSE(kept.folderRemoved);
    // The emptied gfx/ is gone, while maps/ stays for the edited map. The record goes too even
    // though the folder remains, which is why a second uninstall of it throws.
    EXPECT_EQ(Tree(game / "mod"), std::set<std::string>({"config.cfg", "maps/", "maps/e1.bsp", "s0.sav"}));
    const std::string report = kr::UninstallReport("mod", kept);
    EXPECT_NE(report.find("changed since the install: maps/e1.bsp"), std::string::npos) << report;
    EXPECT_NE(report.find("not installed by Kestrune: config.cfg, s0.sav"), std::string::npos) << report;
    // No record, no removal.
    EXPECT_THROW(kr::UninstallPack((game / "mod").string()), kr::Error);
    // The stock game folder has no record either, so it is refused before a file is touched.
    EXPECT_THROW(kr::UninstallPack((game / "id1").string()), kr::Error);
    EXPECT_TRUE(fs::exists(game / "id1/pak0.pak"));
}

TEST(Demos, HeadsOfTheThreeProtocolsAndFilesThatAreNoDemos) {
    using kr::test::DemoBytes;
    struct Case {
        std::string bytes;
        std::string map, title, error;
    };
    const std::string good = DemoBytes(15, "the Slipgate Complex", "e1m1");
    // A demo begins with a text line holding the CD track, here "-1" or "12", so swapping the
    // first three bytes changes the track and nothing else. In the second case 0xd4 is 'T' (0x54)
    // with the high bit set, and the title comes back in plain letters. The last two cases have a
    // valid track line: one then claims a message of 2147483647 bytes, the other holds a complete
    // 3-byte message without the server's data.
    const Case cases[] = {
        {good, "e1m1", "the Slipgate Complex", ""},
        {DemoBytes(666, "\xd4he Gold Hall", "DM6", false), "DM6", "The Gold Hall", ""},
        {DemoBytes(999, "RMQ", "rmq_start"), "rmq_start", "RMQ", ""},
        {"12\n" + good.substr(3), "e1m1", "the Slipgate Complex", ""},
        {DemoBytes(28, "QuakeWorld", "e1m1"), "", "", "protocol 28"},
        {good.substr(0, 40), "", "", "cut off"},
        {"a text file\nwith lines\n", "", "", "no CD track"},
        {"", "", "", "no CD track"},
        {"-1\n" + std::string("\xff\xff\xff\x7f", 4) + std::string(12, '\0'), "", "", "no demo"},
        {"-1\n" + std::string("\x03\0\0\0", 4) + std::string(12, '\0') + "\x20\x01\x02", "", "", "no server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + c.error);
        const kr::DemoHead head = kr::ReadDemoHead(kr::BytesSource(c.bytes));
        // Map and title are compared in the failing cases too, so a head that could not be read
        // must leave both empty instead of half filled.
        EXPECT_EQ(head.map, c.map);
        EXPECT_EQ(head.title, c.title);
        if (c.error.empty()) EXPECT_EQ(head.error, "");
        else EXPECT_NE(head.error.find(c.error), std::string::npos) << head.error;
    }
}

TEST_F(PackTest, DemosOfId1AndThePatchLooseInPaksAndPk3s) {
    using kr::test::DemoBytes;
    // Replaces the pak from SetUp. The map beside the demos checks that other files in a pak are
    // passed over.
    kr::test::WriteBytes(game / "id1/pak0.pak", PakBytes({{"demo1.dem", DemoBytes(15, "Introduction", "start")},
                                                          {"demo2.dem", DemoBytes(15, "the Slipgate Complex", "e1m1")},
                                                          {"maps/e1m1.bsp", Map("")}}));
    kr::test::WriteBytes(game / "id1/mine.DEM", DemoBytes(666, "Castle", "e1m2"));
    kr::test::WriteBytes(game / "id1/broken.dem", "-1\nshort");
    // The demo in a subfolder is left out of the expected rows; run.dem, at the top of the pk3, is
    // listed.
    kr::test::WriteBytes(game / "ad/speed.pk3", Pk3Bytes({{"run.dem", DemoBytes(999, "Tears", "ad_e1m1")},
                                                          {"demos/deep.dem", DemoBytes(15, "x", "x")}}));
    kr::test::WriteBytes(game / "ad/demo2.dem", "no demo");  // hides id1's demo2: the engine would play it
    std::vector<std::string> rows;
    const kr::GameDemoList list = kr::ListGameDemos(game.string(), (game / "ad").string());
    for (const kr::GameDemo& d : list.demos)
        rows.push_back(d.name + " | " + d.map + " | " + d.title + " | " + d.folder + ": " + d.where);
    // Five names at the top level come down to three rows. broken.dem has no readable head, and
    // demo2 vanishes entirely: the patch's file takes the name from id1's good one, yet is no demo
    // itself. "mine" shows that the extension is recognised in upper case, while the file's own
    // spelling is kept as its place.
    EXPECT_EQ(rows, std::vector<std::string>({"demo1 | start | Introduction | id1: pak0.pak",
                                              "mine | e1m2 | Castle | id1: mine.DEM",
                                              "run | ad_e1m1 | Tears | ad: speed.pk3"}));
    EXPECT_EQ(list.folders.size(), 2u);
}
