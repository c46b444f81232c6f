// SPDX-License-Identifier: GPL-3.0-or-later
// The patch directory tools without widgets: the containment test, the
// sub-path cut, typed sub-paths and the map join, as tables. Text alone: the
// Windows build runs them too.
#include "PatchTools.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

TEST(PatchPaths, ContainmentAndSubPathCut) {
    struct Case {
        const char* dir;
        const char* gameDir;
        bool inside;
        const char* subPath;
    };
    const Case cases[] = {
        {"/games/quake", "/games/quake", true, ""},                             // GameDir itself
        {"/games/quake/hipnotic", "/games/quake", true, "hipnotic"},            // below
        {"/games/quake/hipnotic/maps", "/games/quake", true, "hipnotic/maps"},  // nested
        {"/games/quake2", "/games/quake", false, ""},                           // sibling with a common prefix
        {"/games/quake2/hipnotic", "/games/quake", false, ""},
        {"/games/quakehip", "/games/quake", false, ""},
        {"/games/Quake/..", "/games/Quake", false, ""},                // ".." leads out
        {"/games/Quake/id1/../rogue", "/games/Quake", true, "rogue"},  // ".." that stays inside
        {"/games/quake/./hipnotic", "/games/quake", true, "hipnotic"},
        {"/games/quake/", "/games/quake", true, ""},  // trailing separators
        {"/games/quake/hipnotic/", "/games/quake/", true, "hipnotic"},
        {"//games///quake//hipnotic", "/games/quake", true, "hipnotic"},
        {"/games/QUAKE/hipnotic", "/games/quake", false, ""},  // another spelling, another directory
        {"/games", "/games/quake", false, ""},                 // above
        {"/", "/games/quake", false, ""},
        {"/", "/", true, ""},  // the root as GameDir
        {"/games/quake/hipnotic", "/", true, "games/quake/hipnotic"},
        {"relative/quake", "/games/quake", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dir) + " in " + c.gameDir);
        EXPECT_EQ(kr::InsideGameDir(c.dir, c.gameDir), c.inside);
        EXPECT_EQ(kr::PatchSubPath(c.dir, c.gameDir), c.subPath);
    }
}

TEST(PatchPaths, TypedSubPathsStayInTheGameDirectory) {
    struct Case {
        const char* gameDir;
        const char* subPath;
        // No value means the typed text was refused. That is not the same as ".", which is
        // accepted and gives the game directory.
        std::optional<std::string> dir;
    };
    // What counts is where the path ends up, not whether it holds "..": "a/../b" stays inside, but
    // "a/../.." goes into a, back to /g/quake and then up to /g, so it is refused. Backslashes
    // count as separators here, which makes "\etc" absolute like "/etc".
    const Case cases[] = {
        {"/g/quake", "hipnotic", "/g/quake/hipnotic"},
        {"/g/quake", "hipnotic\\maps", "/g/quake/hipnotic/maps"},  // written with backslashes
        {"/g/quake", "hipnotic/maps/", "/g/quake/hipnotic/maps"},
        {"/g/quake", "a/../b", "/g/quake/b"},
        {"/g/quake", ".", "/g/quake"},
        {"/g/quake/", "./hipnotic", "/g/quake/hipnotic"},
        {"/g/quake", "/etc", std::nullopt},  // absolute
        {"/g/quake", "\\etc", std::nullopt},
        {"/g/quake", "..", std::nullopt},
        {"/g/quake", "../quake2", std::nullopt},
        {"/g/quake", "hipnotic/../../quake2", std::nullopt},
        {"/g/quake", "a/../..", std::nullopt},
        {"/", "etc", "/etc"},
        {"/", "..", std::nullopt},
        {"", "hipnotic", std::nullopt},  // no game directory
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.gameDir) + " + " + c.subPath);
        // Accepted paths come back in resolved form, without dot parts or a trailing separator, so
        // the comparison is by exact text.
        EXPECT_EQ(kr::PatchDirectory(c.gameDir, c.subPath), c.dir);
    }
}

TEST(PatchPaths, SelectedMapsJoinWithSingleBlanks) {
    struct Case {
        std::vector<std::string> selected;
        const char* maps;
    };
    // The names keep the order of the selection, and blanks stand only between them: one name gets
    // none, and an empty selection gives an empty text.
    const Case cases[] = {
        {{"DM1", "DM2"}, "DM1 DM2"},
        {{}, ""},
        {{"e1m1"}, "e1m1"},
        {{"x", "a_long_map_name", "e2m10"}, "x a_long_map_name e2m10"},
        {{"start", "\xc3\xa9t\xc3\xa9"}, "start \xc3\xa9t\xc3\xa9"},  // a UTF-8 name keeps its letters
    };
    for (const Case& c : cases) EXPECT_EQ(kr::JoinMapNames(c.selected), c.maps);
}
