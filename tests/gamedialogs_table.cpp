// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of the game's start-up script id1/kr.cfg, as tables: text alone,
// the Windows build runs them too.
#include "GameExecFile.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

TEST(GameExecLines, PlayerAndServerLines) {
    struct Case {
        std::string name;
        int color1, color2;
        bool mlook;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Quaker", 4, 13, false, {"name Quaker", "color 4 13"}},
        {"Quaker", 0, 0, true, {"name Quaker", "color 0 0", "+MLook"}},
        {"Ranger  the Brave ", 1, 2, false, {"name Ranger  the Brave ", "color 1 2"}},
        {"", -1, 5, false, {"name ", "color -1 5"}},
        // "name" takes the rest of the line: only a semicolon or a double
        // quote needs the quotes, and double quotes inside are dropped.
        {"x;quit", 0, 0, false, {"name \"x;quit\"", "color 0 0"}},
        {"The \"Ranger\"", 0, 0, false, {"name \"The Ranger\"", "color 0 0"}},
        {"Tab\tName", 0, 0, false, {"name Tab\tName", "color 0 0"}},
    };
    for (const auto& c : cases) EXPECT_EQ(kr::PlayerLines(c.name, c.color1, c.color2, c.mlook), c.lines) << c.name;

    // A variable takes one word: blanks, tabs, semicolons and double quotes need the quotes.
    const std::pair<std::string, std::string> servers[] = {
        {"", "hostname "},
        {"FragHall", "hostname FragHall"},
        {"Frag Hall", "hostname \"Frag Hall\""},
        {"Frag\tHall", "hostname \"Frag\tHall\""},
        {"Bars Arena;quit", "hostname \"Bars Arena;quit\""},
        {"x;quit", "hostname \"x;quit\""},
        {"\"Quoted\" Hall", "hostname \"Quoted Hall\""},
        {"\"", "hostname \"\""},
    };
    for (const auto& [name, line] : servers) EXPECT_EQ(kr::ServerLine(name), line) << name;
}

TEST(GameExecLines, SplitLinesDropsOnlyTheLineEnds) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"bind x jump\r\nfov 110\r\n", {"bind x jump", "fov 110"}},
        {"bind x jump\nfov 110", {"bind x jump", "fov 110"}},  // last line without a line end
        {"\r\n\r\n", {"", ""}},                                // blank lines stay
        {"a\rb\r\n  c\t\n", {"a\rb", "  c\t"}},                // a lone CR and blanks are text
        {"last", {"last"}},
    };
    for (const auto& c : cases) EXPECT_EQ(kr::SplitLines(c.bytes), c.lines);
}
