// SPDX-License-Identifier: GPL-3.0-or-later
// Tamblor's diagnosis and repairs through the registry unit alone, on the
// store of the platform: the SQLite file on Linux and, cross-built, the
// Windows registry.
#include "FreshTree.h"
#include "OwnValues.h"
#include "Repair.h"
#include "regunit.h"
#include "text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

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
    for (const char* value : RepairValueNames) WriteRegString(HKLM, Key(name), value, kr::test::OwnValue(value));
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

    // An optional index the launcher cannot read is damage: the repair
    // removes it, so that it reads as none, and a readable one stays.
    WriteRegString(HKLM, Key("new"), "Skill", "hard");
    WriteRegString(HKLM, Key("old"), "Skill", "2");
    EXPECT_EQ(Diagnose().finding, Finding::UnloadableEntries);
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
// Every value the launcher cannot load, in every configuration, is named with
// what it holds and why; "Update entries" puts Tamblor's default in its place
// (an optional value goes, so that it reads as none) and leaves each value
// the launcher loads as it is.
TEST(TamblorRepair, ValuesTheLauncherCannotLoadAreNamedAndReplacedByTheDefault) {
    using kr::StoredFault;
    struct Case {
        const char* value;
        const char* stored;
        StoredFault fault;
        const char* repaired;  // nullptr: removed
    };
    const Case cases[] = {
        {"Resolution", "abc", StoredFault::NoNumber, "0"},
        {"Resolution", "", StoredFault::NoNumber, "0"},  // there, but empty: read as missing by the launcher
        {"GameType", "3", StoredFault::OutsideList, "0"},
        {"NumOfPlayers", "-2", StoredFault::OutsideList, "5"},
        {"PlayerColor2", "14", StoredFault::OutsideList, "4"},
        {"MLook", "true", StoredFault::NoFlag, "False"},
        {"NOCDAudio", "", StoredFault::NoFlag, "True"},
        {"Skill", "hard", StoredFault::NoNumber, nullptr},
        {"Skill", "4", StoredFault::OutsideList, nullptr},
        // What the launcher loads stays.
        {"Resolution", "-1", StoredFault::None, "-1"},
        {"PlayerColor1", " 13", StoredFault::None, " 13"},
        {"NumOfPlayers", "+0", StoredFault::None, "+0"},
        {"NOSound", "True", StoredFault::None, "True"},
        {"Skill", "3", StoredFault::None, "3"},
        {"ServerName", "'x' \"y\"", StoredFault::None, "'x' \"y\""},
    };
    kr::test::FreshTree tree;
    WriteRegString(HKLM, Root, "QuakeDir", "C:\\QUAKE");
    std::vector<ValueTrouble> expected;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string name = "case " + std::to_string(10 + i);  // listed in this order
        WriteComplete(name);
        WriteRegString(HKLM, Key(name), c.value, c.stored);
        if (c.fault != StoredFault::None) expected.push_back({name, c.value, Trouble::Unloadable, c.stored, c.fault});
    }
    const Diagnosis diagnosis = Diagnose();
    EXPECT_EQ(diagnosis.finding, Finding::UnloadableEntries);
    EXPECT_EQ(diagnosis.troubles, expected);

    UpdateEntries({});
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::string key = Key("case " + std::to_string(10 + i));
        SCOPED_TRACE(key + ": " + c.value + " '" + c.stored + "'");
        EXPECT_EQ(RegValueExists(HKLM, key, c.value), c.repaired != nullptr);
        if (c.repaired) {
            EXPECT_EQ(ReadRegString(HKLM, key, c.value), c.repaired);
        }
        EXPECT_EQ(ReadRegString(HKLM, key, "PlayerName"), "own PlayerName");  // the others stay
    }
    EXPECT_EQ(Diagnose().finding, Finding::NoErrors);
}

// A flat tree's moved values are mended as a configuration's are.
TEST(TamblorRepair, TheMigrationMendsAMovedValueTheLauncherCannotLoad) {
    kr::test::FreshTree tree;
    WriteRegString(HKLM, Root, "QuakeDir", "C:\\QUAKE\\QUAKE.EXE");
    WriteRegString(HKLM, Root, "Resolution", "high");
    WriteRegString(HKLM, Root, "BitsPerPixel", "2");
    UpdateEntries({});
    EXPECT_EQ(ReadRegString(HKLM, Key("old configuration"), "Resolution"), "0");
    EXPECT_EQ(ReadRegString(HKLM, Key("old configuration"), "BitsPerPixel"), "2");
    EXPECT_EQ(Diagnose().finding, Finding::NoErrors);
}

// The clear deletes what the player was asked about, or nothing: a
// configuration made or deleted since the question keeps the tree whole.
TEST(TamblorClear, DeletesNothingWhenTheConfigurationsChangedSinceTheQuestion) {
    kr::test::FreshTree tree;
    WriteRegString(HKLM, Root, "QuakeDir", "C:\\QUAKE");
    WriteComplete("A");
    WriteComplete("B");
    ASSERT_EQ(ConfigurationCount(), 2);
    EXPECT_EQ(ClearQuestion(2),
              "Delete all settings of Kestrune? 2 configurations go with them. This cannot be undone.");
    EXPECT_EQ(ClearQuestion(0), "Delete all settings of Kestrune? They hold no configuration. This cannot be undone.");

    WriteComplete("C");  // Kestrune made one meanwhile
    EXPECT_THROW(ClearAllEntries({}, 2), kr::Error);
    EXPECT_EQ(CountSubKeys(HKLM, Root), 3);
    EXPECT_TRUE(RegValueExists(HKLM, Root, "QuakeDir"));
    ClearAllEntries({}, 3);
    EXPECT_EQ(Diagnose().finding, Finding::NoEntries);
    EXPECT_EQ(CountSubKeys(HKLM, Root), 0);
}
