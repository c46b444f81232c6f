#include "regunit.h"
#include "TempHome.h"

#include <gtest/gtest.h>

namespace {
const std::string Root = "SOFTWARE\\Ondrevik\\Kestrune";
}

TEST(Regunit, WriteThenReadCreatesTheKeyChain) {
    kr::test::TempHome home;
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, Root, "QuakeDir"), "");
    EXPECT_FALSE(std::filesystem::exists(home.StoreFile()));  // reads create nothing
    WriteRegString(HKEY_LOCAL_MACHINE, Root + "\\Default settings", "PlayerName", "Quaker");
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, Root + "\\default SETTINGS", "playername"), "Quaker");
    EXPECT_EQ(GetSubKeyName(HKEY_LOCAL_MACHINE, Root, 0), "Default settings");
    EXPECT_EQ(GetSubKeyName(HKEY_LOCAL_MACHINE, Root, 1), "");
}
