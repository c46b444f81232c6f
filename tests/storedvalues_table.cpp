// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers kept in the settings tree: a bad one is reported with the value, the
// configuration holding it and the way to repair it, on the store of the
// platform (the Windows build runs this on the registry).
#include "FreshTree.h"
#include "StoredValues.h"
#include "regunit.h"
#include "text.h"

#include <gtest/gtest.h>

#include <string>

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
         "The setting \"GameType\" of configuration \"Alpha\" holds 'high', which is not a number. Correct it in the "
         "settings, or delete the setting and let Tamblor add it again with \"Update entries\""},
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
