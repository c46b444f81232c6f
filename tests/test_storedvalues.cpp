// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers kept in the settings tree: start-up reports a bad one. The texts
// that name the value, its configuration and the repair are checked in
// storedvalues_table.cpp.
#include "LauncherWindows.h"
#include "regunit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string Root = "SOFTWARE\\Ondrevik\\Kestrune";
const std::string Alpha = Root + "\\Alpha";

}  // namespace

using StartUp = kr::test::LauncherWindows;

// Start-up shows it through the general error report, ended by a full stop.
TEST_F(StartUp, ReportsTheBadValueOfTheSelectedConfiguration) {
    WriteRegString(HKEY_LOCAL_MACHINE, Root, "QuakeDir", home.Dir("quake").string());
    WriteRegString(HKEY_LOCAL_MACHINE, Root, "SelectedConfig", "0");
    WriteRegString(HKEY_LOCAL_MACHINE, Alpha, "QuakeEXEFile", "quake");
    WriteRegString(HKEY_LOCAL_MACHINE, Alpha, "Resolution", "");
    TMainForm& main = CreateWindows();
    prompts.ExpectError(
        "The setting \"Resolution\" of configuration \"Alpha\" is missing or cannot be read. Tamblor can repair it: "
        "run Tamblor and choose \"Update entries\".");
    main.FirstActivation();
    EXPECT_TRUE(prompts.Done());
    EXPECT_FALSE(kr::State().SettingsReady);
}
