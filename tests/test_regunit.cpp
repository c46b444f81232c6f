// SPDX-License-Identifier: GPL-3.0-or-later
// The registry operations on the store file itself: what the rows hold. The
// answers of the operations are the table in regunit_table.cpp, which this
// program runs too.
#include "regunit.h"
#include "TempHome.h"
#include "test_store_raw.h"

#include <gtest/gtest.h>

using kr::test::RawStore;

namespace {

const std::string Root = "SOFTWARE\\Ondrevik\\Kestrune";
const std::string Config = Root + "\\Default settings";
constexpr RegRoot HKLM = HKEY_LOCAL_MACHINE;

}  // namespace

TEST(RegunitFile, ReadsCreateNoFile) {
    kr::test::TempHome home;
    EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), "");
    EXPECT_FALSE(RegValueExists(HKLM, Root, "QuakeDir"));
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 0), "");
    DeleteRegKey(HKLM, Root);
    DeleteRegValue(HKLM, Root, "QuakeDir");
    EXPECT_FALSE(std::filesystem::exists(home.StoreFile()));
    WriteRegString(HKLM, Config, "PlayerName", "Quaker");
    EXPECT_TRUE(std::filesystem::exists(home.StoreFile()));
}

TEST(RegunitFile, EveryOwnValueIsAReg_szRowOf255Bytes) {
    kr::test::TempHome home;
    WriteRegString(HKLM, Config, "PlayerName", "Quaker");
    WriteRegBool(HKLM, Config, "MLook", true);
    WriteRegString(HKLM, Config, "Huge", std::string(10000, 'y'));
    RawStore raw(home.StoreFile());
    EXPECT_EQ(raw.Int("SELECT count(*) FROM value", {}), 3);
    EXPECT_EQ(raw.Int("SELECT count(*) FROM value WHERE type = 1 AND length(data) = 255", {}), 3);
}

TEST(RegunitFile, DeleteRegKeyLeavesNoRowsBehind) {
    kr::test::TempHome home;
    WriteRegString(HKLM, Root, "QuakeDir", "/games/quake");
    WriteRegString(HKLM, Config + "\\Deeper\\Deepest", "", "x");
    WriteRegString(HKLM, Root + "\\Second", "PlayerName", "Other");
    WriteRegString(HKLM, "SOFTWARE\\Ondrevik\\Sibling", "Keep", "yes");
    DeleteRegKey(HKLM, Root);
    // Only the root, SOFTWARE, Ondrevik and Sibling rows and Sibling's value.
    RawStore raw(home.StoreFile());
    EXPECT_EQ(raw.Int("SELECT count(*) FROM key", {}), 4);
    EXPECT_EQ(raw.Int("SELECT count(*) FROM value", {}), 1);
    DeleteRegKey(HKLM, "");
    EXPECT_EQ(raw.Int("SELECT count(*) FROM key", {}), 4);
}

// A value keeps the name it was first stored with, whatever the case of a
// later write; letters beyond ASCII make no second row either.
TEST(RegunitFile, AValueKeepsItsFirstName) {
    kr::test::TempHome home;
    WriteRegString(HKLM, Config, "PlayerName", "one");
    WriteRegString(HKLM, Config, "PLAYERNAME", "two");
    WriteRegString(HKLM, Config, "\xC3\xA9t\xC3\xA9", "three");  // "été"
    WriteRegString(HKLM, Config, "\xC3\x89T\xC3\x89", "four");   // "ÉTÉ"
    RawStore raw(home.StoreFile());
    EXPECT_EQ(raw.Int("SELECT count(*) FROM value", {}), 2);
    EXPECT_EQ(raw.Bytes("SELECT name FROM value WHERE name LIKE 'p%'"), "PlayerName");
    EXPECT_EQ(raw.Bytes("SELECT name FROM value WHERE name NOT LIKE 'p%'"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(raw.Bytes("SELECT substr(data, 1, 4) FROM value WHERE name NOT LIKE 'p%'"), "four");
}
