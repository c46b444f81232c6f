// SPDX-License-Identifier: GPL-3.0-or-later
// Tamblor's diagnosis and repairs through the registry unit alone, on the
// store of the platform: the SQLite file on Linux and, cross-built, the
// Windows registry.
#include "FreshTree.h"
#include "Repair.h"
#include "regunit.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>

using namespace kr::repair;

namespace {

const RegRoot HKLM = HKEY_LOCAL_MACHINE;
// The tree's names, written out here as an independent check of the programs' own.
const std::string Root = "SOFTWARE\\Ondrevik\\Kestrune";
std::string Key(const std::string& name) { return Root + "\\" + name; }

// Tamblor's own defaults, written out: a changed default in the program's
// table fails here.
const std::pair<const char*, const char*> TamblorsDefaults[] = {
    {"ServerType", "1"},
    {"NumOfPlayers", "5"},
    {"ServerName", ""},
    {"ServerIPAdress", "192.168.0.1:26000"},
    {"PlayerName", "Quaker"},
    {"PlayerColor1", "3"},
    {"PlayerColor2", "4"},
    {"MLook", "False"},
    {"QuakeEXEFile", "QUAKE.EXE"},
    {"Resolution", "0"},
    {"BitsPerPixel", "0"},
    {"GameType", "0"},
    {"PatchSubPath", ""},
    {"AdditionalParameters", ""},
    {"MapsToInclude", ""},
    {"NOSound", "False"},
    {"NOCDAudio", "True"},
    {"NOJoystick", "True"},
    {"SoundQuality", "2"},
};

void WriteComplete(const std::string& name) {
    for (const char* value : RepairValueNames) WriteRegString(HKLM, Key(name), value, std::string("own ") + value);
}

}  // namespace

TEST(TamblorRepair, MissingValuesGetTamblorsDefaultsIncludingEmptyOnes) {
    kr::test::FreshTree tree;
    WriteRegString(HKLM, Root, "QuakeDir", "C:\\QUAKE");
    WriteRegString(HKLM, Key("bare"), "1Icon", "x");  // a configuration holding nothing else
    UpdateEntries({});
    ASSERT_EQ(RepairValueNames.size(), std::size(TamblorsDefaults));
    for (std::size_t i = 0; i < RepairValueNames.size(); ++i) {
        const auto [name, text] = TamblorsDefaults[i];
        EXPECT_STREQ(RepairValueNames[i], name) << "the repair walks the values in this order";
        EXPECT_TRUE(RegValueExists(HKLM, Key("bare"), name)) << name;
        EXPECT_EQ(ReadRegString(HKLM, Key("bare"), name), text) << name;
    }
    EXPECT_FALSE(RegValueExists(HKLM, Key("bare"), "1Icon"));
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 1), "");  // no configuration was added
}

// What the diagnosis finds, Update repairs (existing values untouched) and
// Clear removes; a flat tree becomes "old configuration".
TEST(TamblorRepair, UpdateMendsWhatTheDiagnosisFindsAndClearRemovesTheTree) {
    kr::test::FreshTree tree;
    WriteRegString(HKLM, Root, "QuakeDir", "C:\\QUAKE");
    WriteComplete("A");
    WriteComplete("B");
    DeleteRegValue(HKLM, Key("B"), "MLook");
    WriteRegString(HKLM, Key("B"), "2Icon", "x");
    EXPECT_EQ(Diagnose().finding, Finding::MissingAndObsolete);

    EXPECT_EQ(UpdateEntries({}), 0);
    EXPECT_EQ(Diagnose().finding, Finding::NoErrors);
    EXPECT_EQ(ReadRegString(HKLM, Key("B"), "MLook"), "False");
    EXPECT_EQ(ReadRegString(HKLM, Key("B"), "PlayerName"), "own PlayerName");
    EXPECT_FALSE(RegValueExists(HKLM, Key("B"), "2Icon"));

    ClearAllEntries({});
    EXPECT_EQ(Diagnose().finding, Finding::NoEntries);
    EXPECT_EQ(CountSubKeys(HKLM, Root), 0);

    WriteRegString(HKLM, Root, "QuakeDir", "C:\\QUAKE\\GLQUAKE.EXE");
    WriteRegString(HKLM, Root, "PlayerName", "Fragger");
    EXPECT_EQ(Diagnose().finding, Finding::NoConfigurations);
    UpdateEntries({});
    EXPECT_EQ(Diagnose().finding, Finding::NoErrors);
    EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), "C:\\QUAKE");
    EXPECT_EQ(ReadRegString(HKLM, Key("old configuration"), "QuakeEXEFile"), "GLQUAKE.EXE");
    EXPECT_EQ(ReadRegString(HKLM, Key("old configuration"), "PlayerName"), "Fragger");
    EXPECT_FALSE(RegValueExists(HKLM, Root, "PlayerName"));
}

TEST(TamblorRepair, SplitsTheOldGamePathAfterTheLastBackslashOrColon) {
    struct Case {
        const char* path;
        const char* directory;
        const char* fileName;
    };
    const Case cases[] = {
        {"C:\\QUAKE\\GLQUAKE.EXE", "C:\\QUAKE", "GLQUAKE.EXE"},
        {"C:QUAKE.EXE", "C", "QUAKE.EXE"},
        {"D:\\GAMES\\Q1\\", "D:\\GAMES\\Q1", ""},
        {"QUAKE.EXE", "", "QUAKE.EXE"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const GamePath split = SplitOldGamePath(c.path);
        EXPECT_EQ(split.directory, c.directory) << c.path;
        EXPECT_EQ(split.fileName, c.fileName) << c.path;
    }
}

// The optional values (the launch and game options) are values a
// configuration may go without: a tree written before them is whole, and one
// that holds them is whole too; the repair adds none of them.
TEST(TamblorRepair, OptionalValuesAreNeitherMissingNorObsolete) {
    kr::test::FreshTree tree;
    WriteRegString(HKLM, Root, "QuakeDir", "C:\\QUAKE");
    WriteComplete("old");
    WriteComplete("new");
    WriteRegString(HKLM, Key("new"), "LaunchPrefix", "gamemoderun");
    WriteRegString(HKLM, Key("new"), "Environment", "MANGOHUD=1");
    EXPECT_EQ(Diagnose().finding, Finding::NoErrors);
    UpdateEntries({});
    EXPECT_FALSE(RegValueExists(HKLM, Key("old"), "LaunchPrefix"));
    EXPECT_FALSE(RegValueExists(HKLM, Key("old"), "Environment"));
    EXPECT_EQ(ReadRegString(HKLM, Key("new"), "LaunchPrefix"), "gamemoderun");
    EXPECT_EQ(ReadRegString(HKLM, Key("new"), "Environment"), "MANGOHUD=1");

    // An optional index the launcher cannot read is not necessary: the repair
    // removes it, and a readable one stays.
    WriteRegString(HKLM, Key("new"), "Skill", "hard");
    WriteRegString(HKLM, Key("old"), "Skill", "2");
    EXPECT_EQ(Diagnose().finding, Finding::ObsoleteEntries);
    UpdateEntries({});
    EXPECT_FALSE(RegValueExists(HKLM, Key("new"), "Skill"));
    EXPECT_EQ(ReadRegString(HKLM, Key("old"), "Skill"), "2");
    EXPECT_EQ(Diagnose().finding, Finding::NoErrors);
}

// Today's items of the display and sound lists and the choice of fullscreen
// or a window are choices, not damage: a configuration holding the last item
// of each list is whole, and the repair leaves every such value as it is.
TEST(TamblorRepair, TheLongerListsLastItemsAreNoDamage) {
    kr::test::FreshTree tree;
    WriteRegString(HKLM, Root, "QuakeDir", "C:\\QUAKE");
    const std::pair<const char*, const char*> today[] = {
        {"Resolution", "16"},   // the desktop's size; 8 to 15 today's sizes
        {"BitsPerPixel", "3"},  // 32 bpp
        {"SoundQuality", "4"},  // 48000 Hz
        {"DisplayMode", "2"},   // a window
    };
    for (const auto& [at, resolution] :
         {std::pair<const char*, const char*>{"desktop", "16"}, {"4k", "15"}, {"wide", "8"}}) {
        for (const auto& [name, text] : TamblorsDefaults) WriteRegString(HKLM, Key(at), name, text);
        for (const auto& [name, text] : today) WriteRegString(HKLM, Key(at), name, text);
        WriteRegString(HKLM, Key(at), "Resolution", resolution);
    }
    EXPECT_EQ(Diagnose().finding, Finding::NoErrors);
    UpdateEntries({});
    EXPECT_EQ(ReadRegString(HKLM, Key("4k"), "Resolution"), "15");
    EXPECT_EQ(ReadRegString(HKLM, Key("wide"), "Resolution"), "8");
    for (const auto& [name, text] : today) EXPECT_EQ(ReadRegString(HKLM, Key("desktop"), name), text) << name;
    EXPECT_EQ(Diagnose().finding, Finding::NoErrors);
}
