// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of the game's start-up script id1/kr.cfg, as tables: text alone,
// the Windows build runs them too.
#include "GameExecFile.h"

#include "QuakeConsole.h"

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
        // A line break never ends the line: it becomes a blank, as the field shows it.
        {"Bob\nquit", 0, 0, false, {"name Bob quit", "color 0 0"}},
        {"Bob\r\nbind x quit", 0, 0, false, {"name Bob  bind x quit", "color 0 0"}},
        {std::string("Bob\0exec x", 10), 0, 0, false, {"name Bob exec x", "color 0 0"}},
        // A comment would cut the name short, a byte above 127 is a blank to the console.
        {"Bob //best", 0, 0, false, {"name \"Bob //best\"", "color 0 0"}},
        {"R\xc3\xa4uber", 0, 0, false, {"name \"R\xc3\xa4uber\"", "color 0 0"}},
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
        {"Arena\nquit", "hostname \"Arena quit\""},
        {"Arena\rquit", "hostname \"Arena quit\""},
        // Words of their own to the console of 1996, a comment, a byte above 127.
        {"Bob's", "hostname \"Bob's\""},
        {"arena:26000", "hostname \"arena:26000\""},
        {"{Arena}", "hostname \"{Arena}\""},
        {"Arena//1", "hostname \"Arena//1\""},
        {"Caf\xc3\xa9", "hostname \"Caf\xc3\xa9\""},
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

// What the game's console makes of the lines: every line is one command, the
// one it begins with, and the name reaches it whole (but for blanks at its
// ends, which the console drops), whatever the name holds.
TEST(GameExecLines, EachLineIsOneCommandAsTheConsoleReadsIt) {
    struct Case {
        std::string name;   // both the player's and the server's
        std::string value;  // what the game gets
    };
    const Case cases[] = {
        {"Ranger", "Ranger"},
        {"Bob\nquit", "Bob quit"},
        {"Bob\rquit", "Bob quit"},
        {"Bob\n\nbind x quit", "Bob  bind x quit"},
        {"x;quit", "x;quit"},
        {"x\";quit", "x;quit"},
        {"\"x\n\";quit;\"", "x ;quit;"},
        {"a //b", "a //b"},
        {"a /*b*/ c", "a /*b*/ c"},
        {"Bob's (best): {1}", "Bob's (best): {1}"},
        {"\xc3\xa4", "\xc3\xa4"},
        {"Tab\tName", "Tab\tName"},
        {std::string("a\0quit", 6), "a quit"},
    };
    using kr::test::Console;
    for (const Console console : {Console::Quake1996, Console::QuakeSpasm}) {
        for (const Case& c : cases) {
            std::vector<std::string> lines = kr::PlayerLines(c.name, 4, 13, true);
            lines.push_back(kr::ServerLine(c.name));
            lines.push_back("bind q +jump");  // a line of EXTRA.CFG
            std::string text;
            for (const std::string& line : lines) text += line + "\r\n";
            const auto commands = kr::test::ConsoleCommands(text, console);
            ASSERT_EQ(commands.size(), 5u) << c.name;
            const char* first[] = {"name", "color", "+MLook", "hostname", "bind"};
            for (std::size_t i = 0; i < commands.size(); ++i) EXPECT_EQ(commands[i].words[0], first[i]) << c.name;
            std::string name = kr::test::NameValue(commands[0]);
            name.erase(name.find_last_not_of(" \t\r") + 1);
            EXPECT_EQ(name, c.value) << c.name;
            EXPECT_EQ(kr::test::VariableValue(commands[3]), c.value) << c.name;
            EXPECT_EQ(commands[4].words, (std::vector<std::string>{"bind", "q", "+jump"}));
        }
    }
}

// What a launch writes for a configuration's values: the player lines (a
// colour outside the list as -1, as the dialog's box shows it), the server's
// name for a server game only, then the extra lines.
TEST(GameExecLines, LaunchScriptOfAConfiguration) {
    kr::Configuration values;
    values.SetText(kr::Value::PlayerName, "Ranger");
    values.SetIndex(kr::Value::PlayerColor1, 99);
    values.SetIndex(kr::Value::PlayerColor2, 13);
    values.SetText(kr::Value::ServerName, "Frag Hall");
    const std::vector<std::string> extra = {"bind q +jump", ""};
    const std::pair<int, std::vector<std::string>> cases[] = {
        {0, {"name Ranger", "color -1 13", "bind q +jump", ""}},
        {1, {"name Ranger", "color -1 13", "bind q +jump", ""}},
        {2, {"name Ranger", "color -1 13", "hostname \"Frag Hall\"", "bind q +jump", ""}},
        {7, {"name Ranger", "color -1 13", "bind q +jump", ""}},
    };
    for (const auto& [gameType, lines] : cases) {
        values.SetIndex(kr::Value::GameType, gameType);
        EXPECT_EQ(kr::LaunchScriptLines(values, extra), lines) << gameType;
    }
}
