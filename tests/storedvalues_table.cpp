// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers kept in the settings tree: a bad one is reported with the value, the
// configuration holding it and the way to repair it, on the store of the
// platform (the Windows build runs this on the registry).
#include "Configuration.h"
#include "FreshTree.h"
#include "StoredValues.h"
#include "regunit.h"
#include "text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::string Root = "SOFTWARE\\Ondrevik\\Kestrune";
const std::string Alpha = Root + "\\Alpha";

std::string ErrorOf(const std::string& key, const char* value) {
    try {
        kr::StoredInt(key, value);
    } catch (const kr::Error& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST(StoredInt, ReadsNumbersAndNamesWhatHoldsABadOne) {
    kr::test::FreshTree tree;
    WriteRegString(HKEY_LOCAL_MACHINE, Alpha, "Resolution", "5");
    WriteRegString(HKEY_LOCAL_MACHINE, Alpha, "BitsPerPixel", " -1");
    EXPECT_EQ(kr::StoredInt(Alpha, "Resolution"), 5);
    EXPECT_EQ(kr::StoredInt(Alpha, "BitsPerPixel"), -1);

    WriteRegString(HKEY_LOCAL_MACHINE, Alpha, "GameType", "high");
    struct Case {
        std::string key;
        const char* value;
        std::string error;
    };
    const Case cases[] = {
        {Alpha, "GameType",
         "The setting \"GameType\" of configuration \"Alpha\" holds 'high', which is not a number. Tamblor can "
         "repair it: run Tamblor and choose \"Update entries\""},
        {Alpha, "SoundQuality",
         "The setting \"SoundQuality\" of configuration \"Alpha\" is missing or cannot be read. Tamblor can repair "
         "it: run Tamblor and choose \"Update entries\""},
        {"SOFTWARE\\Elsewhere", "Count",
         "The setting \"Count\" in \"SOFTWARE\\Elsewhere\" is missing or cannot be read. Tamblor can repair it: run "
         "Tamblor and choose \"Update entries\""},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.key, c.value), c.error);

    // The selected position is the launcher's own: it stores it again when it ends.
    EXPECT_EQ(ErrorOf(Root, "SelectedConfig"),
              "The setting \"SelectedConfig\" of Kestrune is missing or cannot be read. Pick a configuration from "
              "the list: Kestrune stores it again when it ends");
    WriteRegString(HKEY_LOCAL_MACHINE, Root, "SelectedConfig", "first");
    EXPECT_EQ(ErrorOf(Root, "SelectedConfig"),
              "The setting \"SelectedConfig\" of Kestrune holds 'first', which is not a number. Pick a configuration "
              "from the list: Kestrune stores it again when it ends");
}

// The one rule of what the launcher loads, which the repair tool's check asks
// as well: an index that is a number inside its list or -1 (no selection), a
// flag that is "True" or "False", any text.
TEST(Configuration, TheRuleOfWhatTheLauncherLoads) {
    using kr::StoredFault;
    using V = kr::Value;
    const struct {
        V value;
        std::string stored;
        StoredFault fault;
    } cases[] = {
        {V::GameType, "0", StoredFault::None},
        {V::GameType, "2", StoredFault::None},
        {V::GameType, "-1", StoredFault::None},
        {V::GameType, " +1", StoredFault::None},
        {V::GameType, "3", StoredFault::OutsideList},
        {V::GameType, "-2", StoredFault::OutsideList},
        {V::GameType, "abc", StoredFault::NoNumber},
        {V::GameType, "", StoredFault::NoNumber},
        {V::GameType, "1 ", StoredFault::NoNumber},
        {V::GameType, "99999999999", StoredFault::NoNumber},
        {V::PlayerColor1, "13", StoredFault::None},
        {V::PlayerColor1, "14", StoredFault::OutsideList},
        {V::Skill, "3", StoredFault::None},
        {V::Skill, "4", StoredFault::OutsideList},
        // The list's length is the table's: a longer list needs no change here.
        {V::Resolution, std::to_string(kr::Row(V::Resolution).items.size() - 1), StoredFault::None},
        {V::Resolution, std::to_string(kr::Row(V::Resolution).items.size()), StoredFault::OutsideList},
        {V::MLook, "True", StoredFault::None},
        {V::MLook, "False", StoredFault::None},
        {V::MLook, "true", StoredFault::NoFlag},
        {V::MLook, "True ", StoredFault::NoFlag},
        {V::MLook, "", StoredFault::NoFlag},
        {V::MLook, "1", StoredFault::NoFlag},
        {V::PlayerName, "", StoredFault::None},
        {V::PlayerName, "abc", StoredFault::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kr::FaultOfStored(c.value, c.stored), c.fault) << kr::NameOf(c.value) << " '" << c.stored << "'";
}

// The configuration's read takes each stored text as its value's type, in the
// launcher's loading order, and stops at an index that is no number: the
// values before it are read and handed on, the ones after it are not.
TEST(Configuration, ReadStopsAtTheFirstIndexThatIsNoNumber) {
    kr::test::FreshTree tree;
    const struct {
        const char* value;
        const char* stored;
    } stored[] = {{"QuakeEXEFile", "quake"}, {"Resolution", " 7"},    {"BitsPerPixel", "-1"},
                  {"GameType", "2"},         {"PatchSubPath", "ctf"}, {"NOSound", "true"},
                  {"NOCDAudio", "True"},     {"SoundQuality", "x"},   {"ServerIPAdress", "10.0.0.1"}};
    for (const auto& s : stored) WriteRegString(HKEY_LOCAL_MACHINE, Alpha, s.value, s.stored);

    kr::Configuration read;
    std::vector<kr::Value> handed;
    try {
        kr::ReadConfiguration(Alpha, kr::Holder::Main, read, [&](kr::Value v) { handed.push_back(v); });
        ADD_FAILURE() << "a sound quality of \"x\" must stop the reading";
    } catch (const kr::Error& e) {
        EXPECT_NE(std::string(e.what()).find("\"SoundQuality\" of configuration \"Alpha\""), std::string::npos);
    }
    using V = kr::Value;
    const std::vector<V> before = {V::QuakeEXEFile,  V::Resolution,   V::BitsPerPixel,
                                   V::GameType,      V::PatchSubPath, V::AdditionalParameters,
                                   V::MapsToInclude, V::NOSound,      V::NOCDAudio,
                                   V::NOJoystick};
    EXPECT_EQ(handed, before);
    EXPECT_EQ(read.Text(V::QuakeEXEFile), "quake");
    EXPECT_EQ(read.Index(V::Resolution), 7);
    EXPECT_EQ(read.Index(V::BitsPerPixel), -1);
    EXPECT_FALSE(read.Flag(V::NOSound)) << "only \"True\" is set";
    EXPECT_TRUE(read.Flag(V::NOCDAudio));
    EXPECT_EQ(read.Text(V::ServerIPAdress), "") << "the client's values are another piece";

    // The whole configuration stops at the same value.
    EXPECT_THROW(kr::ReadConfiguration(Alpha), kr::Error);
}

// A write stores each value of one piece in the settings tree's form, and the
// read gives the same values back.
TEST(Configuration, WriteAndReadKeepEveryValue) {
    kr::test::FreshTree tree;
    kr::Configuration values = kr::WithNewDefaults({});
    values.SetText(kr::Value::QuakeEXEFile, "quake");
    values.SetIndex(kr::Value::NumOfPlayers, -1);
    values.SetFlag(kr::Value::NOJoystick, true);
    values.SetText(kr::Value::ServerName, "Frag \xe9 Hall");
    for (kr::Holder holder : kr::HolderLoadOrder) kr::WriteConfiguration(Alpha, holder, values);
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, Alpha, "NumOfPlayers"), "-1");
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, Alpha, "NOJoystick"), "True");
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, Alpha, "MLook"), "False");
    EXPECT_EQ(kr::ReadConfiguration(Alpha), values);
}

// A configuration written before the optional values existed (the game and
// the launch options) reads whole, each of them as none; one that holds them
// reads them, a skill outside its list as no selection.
TEST(Configuration, OptionalValuesMissingReadAsNone) {
    kr::test::FreshTree tree;
    for (const kr::ConfigValue& row : kr::ConfigValues)
        if (row.presence == kr::Presence::Required) WriteRegString(HKEY_LOCAL_MACHINE, Alpha, row.name, "0");
    EXPECT_EQ(kr::RequiredValueCount, 19u);
    const kr::Configuration read = kr::ReadConfiguration(Alpha);
    const kr::Configuration none;
    for (const kr::ConfigValue& row : kr::ConfigValues)
        if (row.presence == kr::Presence::Optional) {
            EXPECT_EQ(read.Stored(row.id), none.Stored(row.id)) << row.name;
        }

    WriteRegString(HKEY_LOCAL_MACHINE, Alpha, "Environment", "MANGOHUD=1");
    WriteRegString(HKEY_LOCAL_MACHINE, Alpha, "Skill", "7");
    const kr::Configuration held = kr::ReadConfiguration(Alpha);
    EXPECT_EQ(held.Text(kr::Value::Environment), "MANGOHUD=1");
    EXPECT_EQ(kr::ShownIndex(kr::Value::Skill, held.Index(kr::Value::Skill)), -1);
}

// A value asked for as another type is the caller's fault, never read as
// something else.
TEST(Configuration, AValueOfAnotherTypeIsRefused) {
    kr::Configuration values;
    EXPECT_THROW(values.Index(kr::Value::PlayerName), std::logic_error);
    EXPECT_THROW(values.SetFlag(kr::Value::Resolution, true), std::logic_error);
    EXPECT_THROW(values.SetText(kr::Value::MLook, "True"), std::logic_error);
    EXPECT_EQ(values.Index(kr::Value::Resolution), -1);
    EXPECT_EQ(values.Stored(kr::Value::MLook), "False");
}
