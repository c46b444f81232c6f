// SPDX-License-Identifier: GPL-3.0-or-later
// The frame tick (logo counter and status-bar marquee) and the tray menu's
// layout, as tables.
#include "Marquee.h"
#include "TrayMenu.h"
#include "text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using kr::FrameState;
using kr::FrameTick;
using kr::MarqueeStep;

namespace {

// 70 characters.
const std::string Example = "QUAKE.EXE -nosound -width 640 -height 480 -bpp 8 +exec kr.cfg +map dm3";

// The status bar after the step at position p, with a middle dot for a blank.
const std::map<int, std::string> ExampleRows = {
    {1, "QUAKE.EXE·-nosound·-width·640·-height·480·-bpp·8·+exec·kr.cfg·+"},
    {2, "UAKE.EXE·-nosound·-width·640·-height·480·-bpp·8·+exec·kr.cfg·+m"},
    {8, "XE·-nosound·-width·640·-height·480·-bpp·8·+exec·kr.cfg·+map·dm3"},
    {9, "E·-nosound·-width·640·-height·480·-bpp·8·+exec·kr.cfg·+map·dm3"},
    {10, "·-nosound·-width·640·-height·480·-bpp·8·+exec·kr.cfg·+map·dm3·*"},
    {11, "-nosound·-width·640·-height·480·-bpp·8·+exec·kr.cfg·+map·dm3·*·"},
    {12, "nosound·-width·640·-height·480·-bpp·8·+exec·kr.cfg·+map·dm3·*·Q"},
    {13, "osound·-width·640·-height·480·-bpp·8·+exec·kr.cfg·+map·dm3·*·QU"},
    {40, "80·-bpp·8·+exec·kr.cfg·+map·dm3·*·QUAKE.EXE·-nosound·-width·640"},
    {69, "m3·*·QUAKE.EXE·-nosound·-width·640·-height·480·-bpp·8·+exec·kr."},
    {70, "3·*·QUAKE.EXE·-nosound·-width·640·-height·480·-bpp·8·+exec·kr.c"},
    {71, "·*·QUAKE.EXE·-nosound·-width·640·-height·480·-bpp·8·+exec·kr.cf"},
};

std::string Blanks(std::string row) {
    const std::string dot = "\u00b7";
    for (std::size_t at; (at = row.find(dot)) != std::string::npos;) row.replace(at, dot.size(), " ");
    return row;
}

std::string Line(int length) {
    std::string line;
    for (int i = 0; i < length; ++i) line += static_cast<char>('a' + i % 26);
    return line;
}

}  // namespace

TEST(Marquee, WorkedExampleStepByStep) {
    ASSERT_EQ(Example.size(), 70u);
    for (const auto& [p, row] : ExampleRows) {
        SCOPED_TRACE(p);
        const auto step = MarqueeStep(Example, static_cast<std::uint8_t>(p));
        EXPECT_EQ(step.Shown, Blanks(row));
        EXPECT_EQ(step.NextPos, p == 71 ? 1 : p + 1);  // 71 steps, then from the beginning
    }
    EXPECT_EQ(Blanks(ExampleRows.at(9)).size(), 62u);
}

TEST(Marquee, TicksRunTheWorkedExampleAfterTheGate) {
    // As the composer leaves it for a long line after a short one.
    FrameState state;
    state.MarqueeActive = true;
    std::vector<std::string> shown;
    std::vector<int> frames;
    for (int tick = 0; tick < 73; ++tick) {
        const auto result = FrameTick(state, Example);
        frames.push_back(result.DrawFrame);
        if (tick == 0) {
            EXPECT_FALSE(result.Shown);  // the first active tick makes no step
            EXPECT_EQ(result.Next.MarqueeTick, 1);
            EXPECT_EQ(result.Next.MarqueePos, 1);
        } else {
            ASSERT_TRUE(result.Shown);
            shown.push_back(*result.Shown);
        }
        state = result.Next;
    }
    ASSERT_EQ(shown.size(), 72u);
    for (const auto& [p, row] : ExampleRows) EXPECT_EQ(shown[static_cast<std::size_t>(p - 1)], Blanks(row)) << p;
    EXPECT_EQ(shown[71], Blanks(ExampleRows.at(1)));  // the cycle begins again
    // The logo: one picture a tick, 0 first, 24 to a cycle.
    for (int tick = 0; tick < 73; ++tick) EXPECT_EQ(frames[static_cast<std::size_t>(tick)], tick % 24);
}

TEST(Marquee, InactiveTicksOnlyTurnTheLogo) {
    FrameState state;
    state.LogoFrame = 23;
    state.MarqueePos = 7;
    const auto result = FrameTick(state, Example);
    EXPECT_EQ(result.DrawFrame, 23);
    EXPECT_EQ(result.Next.LogoFrame, 0);
    EXPECT_FALSE(result.Shown);
    EXPECT_EQ(result.Next.MarqueeTick, 0);  // the gate stays shut
    EXPECT_EQ(result.Next.MarqueePos, 7);

    // Once open in a run, the gate stays open: a marquee that comes back steps at once.
    state.MarqueeTick = 1;
    state.MarqueeActive = true;
    const auto again = FrameTick(state, Example);
    ASSERT_TRUE(again.Shown);
    EXPECT_EQ(again.Next.MarqueePos, 8);
}

TEST(Marquee, SixtyFourCharacterCycle) {
    const std::string line = Line(64);
    const std::string head = line.substr(0, 60);
    const std::map<int, std::string> rows = {
        {1, line.substr(0, 63)},
        {2, line.substr(1, 63)},
        {3, line.substr(2)},                              // the last 62 alone
        {4, line.substr(3) + " *"},                       // the last 61
        {5, line.substr(4) + " * "},                      // the last 60
        {6, line.substr(5) + " * " + line.substr(0, 1)},  // the last 59 and the first
        {30, line.substr(29) + " * " + line.substr(0, 25)},
        {64, line.substr(63) + " * " + line.substr(0, 59)},
        {65, " * " + head},
    };
    for (const auto& [p, text] : rows) {
        const auto step = MarqueeStep(line, static_cast<std::uint8_t>(p));
        EXPECT_EQ(step.Shown, text) << p;
        EXPECT_EQ(step.Shown.size(), p == 3 ? 62u : 63u) << p;
    }
    // 65 steps to a cycle.
    std::uint8_t p = 1;
    int steps = 0;
    do {
        p = MarqueeStep(line, p).NextPos;
        ++steps;
    } while (p != 1);
    EXPECT_EQ(steps, 65);
}

TEST(Marquee, ShorterLongLineReplacingALongerOne) {
    // The position lies beyond the new line's end: no window, the separator
    // and the whole line; then the cycle starts again.
    const auto step = MarqueeStep(Example, 100);
    EXPECT_EQ(step.Shown, " * " + Example);
    EXPECT_EQ(step.NextPos, 1);
    // Position 72, one past the last step of the 70-character cycle.
    const auto next = MarqueeStep(Example, 72);
    EXPECT_EQ(next.Shown, " * " + Example.substr(0, 61));
    EXPECT_EQ(next.NextPos, 1);
}

TEST(Marquee, PositionIsAByteForVeryLongLines) {
    struct Case {
        int length;
        int pos;
        std::string shown;  // empty: not checked
        int next;
    };
    const std::string l253 = Line(253), l254 = Line(254), l316 = Line(316), l400 = Line(400);
    const std::vector<std::pair<const std::string*, Case>> cases = {
        {&l253, {253, 254, " * " + l253.substr(0, 60), 1}},  // still reset by the length
        {&l254, {254, 254, "", 255}},
        {&l254, {254, 255, " * " + l254.substr(0, 60), 0}},  // 255 passes to 0
        {&l254, {254, 0, l254.substr(0, 63), 1}},            // 0 shows as 1
        {&l316, {316, 255, l316.substr(254), 0}},            // 62 characters, no separator
        {&l400, {400, 255, l400.substr(254, 63), 0}},        // never past the 317th character
    };
    for (const auto& [line, c] : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " at " << c.pos);
        const auto step = MarqueeStep(*line, static_cast<std::uint8_t>(c.pos));
        if (!c.shown.empty()) {
            EXPECT_EQ(step.Shown, c.shown);
        }
        EXPECT_EQ(step.NextPos, c.next);
    }
    // A 254-character cycle has 256 steps, its first window standing for two.
    std::uint8_t p = 1;
    int steps = 0;
    do {
        p = MarqueeStep(l254, p).NextPos;
        ++steps;
    } while (p != 1);
    EXPECT_EQ(steps, 256);
}

// ---------------------------------------------------------------------------
// The tray menu

namespace {

std::vector<std::string> Names(int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back("config " + std::to_string(i));
    return names;
}

}  // namespace

// Letters beyond ASCII take one step each and are never cut: the marquee of
// a line with them is the marquee of the same line with every such letter
// replaced by one ASCII byte.
TEST(Marquee, StepsAndCutsByCharacters) {
    const std::string wide = "Qu\u00e9k\u20ac \U0001F600-";  // 2, 3 and 4 bytes
    const std::string narrow = "Qu#k# #-";
    std::string line, twin;
    for (int i = 0; i < 9; ++i) {
        line += wide;
        twin += narrow;
    }
    ASSERT_EQ(twin.size(), 72u);
    auto asNarrow = [](const std::string& text) {
        std::string out;
        for (std::string_view c : kr::Characters(text)) out += c.size() == 1 ? std::string(c) : "#";
        return out;
    };
    for (int p = 0; p <= 80; ++p) {
        SCOPED_TRACE(p);
        const auto step = MarqueeStep(line, static_cast<std::uint8_t>(p));
        const auto expected = MarqueeStep(twin, static_cast<std::uint8_t>(p));
        EXPECT_EQ(asNarrow(step.Shown), expected.Shown);
        EXPECT_EQ(step.NextPos, expected.NextPos);
        EXPECT_EQ(kr::Characters(step.Shown).size(), expected.Shown.size());
    }
    EXPECT_EQ(MarqueeStep(line, 2).Shown.substr(0, 4), "u\u00e9k");  // one step passes the whole letter
}

TEST(TrayMenu, LayoutWithoutConfigurations) {
    const auto entries = kr::TrayMenuLayout({}, -1);
    const std::vector<std::string> captions = {"Show", "-", "-", "Launch Quake !!!", "-", "Quit"};
    ASSERT_EQ(entries.size(), 6u);
    for (int k = 1; k <= 6; ++k) {
        const auto& e = entries[static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(e.Caption, captions[static_cast<std::size_t>(k - 1)]);
        EXPECT_EQ(e.Tag, k);
        EXPECT_EQ(e.GroupIndex, 11);
        EXPECT_FALSE(e.Radio);
        EXPECT_FALSE(e.Checked);
        EXPECT_EQ(e.Clickable, e.Caption != "-");
    }
}

TEST(TrayMenu, LayoutWithConfigurations) {
    struct Case {
        int count;
        int selected;
    };
    for (const Case c : {Case{1, 0}, Case{3, 1}, Case{24, 23}, Case{31, 30}, Case{5, -1}}) {
        SCOPED_TRACE(testing::Message() << c.count << " configurations, selected " << c.selected);
        const auto entries = kr::TrayMenuLayout(Names(c.count), c.selected);
        ASSERT_EQ(entries.size(), static_cast<std::size_t>(c.count + 6));
        int marks = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].Tag, static_cast<int>(i) + 1);
        for (int k = 3; k <= c.count + 2; ++k) {
            const auto& e = entries[static_cast<std::size_t>(k - 1)];
            EXPECT_EQ(e.Caption, "config " + std::to_string(k - 2));
            EXPECT_EQ(e.GroupIndex, 99);
            EXPECT_TRUE(e.Radio);
            EXPECT_EQ(e.Checked, k - 3 == c.selected);
            marks += e.Checked;
        }
        EXPECT_EQ(marks, c.selected >= 0 ? 1 : 0);
        EXPECT_EQ(entries[static_cast<std::size_t>(c.count + 3)].Caption, "Launch Quake !!!");
        EXPECT_EQ(entries.back().Caption, "Quit");
        EXPECT_EQ(entries.back().GroupIndex, 11);
    }
    EXPECT_EQ(kr::TrayMenuLayout(Names(24), 0).back().Tag, 30);  // the whole pool of 30
}

TEST(TrayMenu, ConfigurationNamedDashIsASeparatorThatKeepsItsTag) {
    const auto entries = kr::TrayMenuLayout({"a", "-", "c"}, 1);
    const auto& dash = entries[3];
    EXPECT_EQ(dash.Caption, "-");
    EXPECT_EQ(dash.Tag, 4);
    EXPECT_FALSE(dash.Clickable);
    EXPECT_TRUE(dash.Radio);
    EXPECT_EQ(entries[4].Caption, "c");
    EXPECT_EQ(entries[4].Tag, 5);
    EXPECT_TRUE(entries[4].Clickable);
    EXPECT_EQ(kr::TrayMenuChoice(5, 9).ConfigIndex, 2);  // still list entry t - 3
}

TEST(TrayMenu, ChoiceByTag) {
    using kr::TrayCommand;
    struct Case {
        int tag;
        int count;
        TrayCommand command;
        int config;
    };
    const Case cases[] = {
        {1, 6, TrayCommand::Show, -1},
        {2, 6, TrayCommand::None, -1},
        {3, 6, TrayCommand::None, -1},
        {4, 6, TrayCommand::Launch, -1},
        {5, 6, TrayCommand::None, -1},
        {6, 6, TrayCommand::Quit, -1},
        {3, 8, TrayCommand::SelectConfiguration, 0},
        {4, 8, TrayCommand::SelectConfiguration, 1},
        {5, 8, TrayCommand::None, -1},
        {6, 8, TrayCommand::Launch, -1},
        {8, 8, TrayCommand::Quit, -1},
        {9, 8, TrayCommand::None, -1},
        {26, 30, TrayCommand::SelectConfiguration, 23},
        {28, 30, TrayCommand::Launch, -1},
        {30, 30, TrayCommand::Quit, -1},
        {302, 306, TrayCommand::SelectConfiguration, 299},
        {306, 306, TrayCommand::Quit, -1},
    };
    for (const Case& c : cases) {
        const auto choice = kr::TrayMenuChoice(c.tag, c.count);
        EXPECT_EQ(choice.Command, c.command) << c.tag << " of " << c.count;
        EXPECT_EQ(choice.ConfigIndex, c.config) << c.tag << " of " << c.count;
    }
}

// The tray menu at any length: for each count and screen, the groups'
// shape, and what must hold for every answer: no menu longer than the
// screen, every configuration in exactly one menu, in list order, reached
// through as few menus as can be.
TEST(TrayMenu, GroupsKeepEveryMenuOnTheScreen) {
    struct Case {
        int count;
        int rows;
        int topGroups;  // entries of the tray menu that open a group
        int depth;      // menus from the tray menu down to the deepest configuration
    };
    const Case cases[] = {
        {0, 30, 0, 0},
        {24, 30, 0, 0},
        {25, 30, 1, 1},
        {100, 30, 4, 1},
        {720, 30, 24, 1},
        {721, 30, 13, 2},
        {10000, 30, 24, 2},
        {1000, 40, 25, 1},
        {1000, 32, 16, 2},
        {24 * 30 * 30, 30, 24, 2},
        {24 * 30 * 30 + 1, 30, 24, 3},
        {3, 0, 1, 1},
        {2, 0, 0, 0},
        {9, 8, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " configurations, " << c.rows << " rows");
        const auto groups = kr::TrayMenuGroups(c.count, c.rows);
        const int perMenu = std::max(c.rows, kr::TrayFixedEntries + 2);
        std::vector<int> children(groups.size(), 0), depth(groups.size(), 1);
        int top = 0;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            const auto& group = groups[g];
            ASSERT_LT(group.Parent, static_cast<int>(g));  // the parent comes first
            if (group.Parent < 0) {
                ++top;
            } else {
                const auto& parent = groups[static_cast<std::size_t>(group.Parent)];
                EXPECT_TRUE(parent.First <= group.First && group.Last <= parent.Last);
                ++children[static_cast<std::size_t>(group.Parent)];
                depth[g] = depth[static_cast<std::size_t>(group.Parent)] + 1;
            }
        }
        EXPECT_EQ(top, c.topGroups);
        EXPECT_LE(top + kr::TrayFixedEntries, perMenu);
        // The configurations of the groups without groups of their own, in
        // order, are the list.
        int next = 0, deepest = 0;
        for (std::size_t g = 0; g < groups.size(); ++g) {
            EXPECT_LE(children[g], perMenu);
            if (children[g] > 0) continue;
            EXPECT_EQ(groups[g].First, next);
            EXPECT_LT(groups[g].First, groups[g].Last);
            EXPECT_LE(groups[g].Last - groups[g].First, perMenu);
            deepest = std::max(deepest, depth[g]);
            next = groups[g].Last;
        }
        EXPECT_EQ(deepest, c.depth);
        if (groups.empty()) EXPECT_LE(c.count + kr::TrayFixedEntries, perMenu);
        else EXPECT_EQ(next, c.count);
    }
    // The whole answer for a small one: 100 configurations, 30 rows.
    EXPECT_EQ(kr::TrayMenuGroups(100, 30),
              (std::vector<kr::TrayGroup>{{0, 30, -1}, {30, 60, -1}, {60, 90, -1}, {90, 100, -1}}));
    // And a nested one: 8 rows take 2 groups beside the fixed entries; a
    // group of 8 or fewer holds its configurations.
    EXPECT_EQ(kr::TrayMenuGroups(20, 8),
              (std::vector<kr::TrayGroup>{{0, 16, -1}, {0, 8, 0}, {8, 16, 0}, {16, 20, -1}}));
    EXPECT_EQ(kr::TrayGroupCaption("Alpha", "Delta"), "Alpha ... Delta");
    EXPECT_EQ(kr::TrayGroupCaption("Alpha", "Alpha"), "Alpha");
}

// A name longer than a menu shows keeps its beginning and its end, counted
// in characters (a UTF-8 letter is one, never cut), the entry carrying the
// whole name as its tip; shorter ones, "-" among them, stay as they are.
TEST(TrayMenu, LongNamesAreCutInTheMiddle) {
    const std::string forty(40, 'a');
    const std::string notUtf8 = std::string(30, 'b') + std::string(20, '\xc3');
    std::string letters;
    for (int i = 0; i < 50; ++i) letters += "\xc3\xa9";  // 50 times "é"
    const struct {
        std::string name, shown;
    } cases[] = {
        {"Alpha", "Alpha"},
        {"-", "-"},
        {forty, forty},
        {forty + "z", std::string(20, 'a') + "\u2026" + std::string(18, 'a') + "z"},
        {letters,
         [] {
             std::string cut;
             for (int i = 0; i < 20; ++i) cut += "\xc3\xa9";
             cut += "\u2026";
             for (int i = 0; i < 19; ++i) cut += "\xc3\xa9";
             return cut;
         }()},
        {notUtf8, std::string(20, 'b') + "\u2026" + std::string(19, '\xc3')},  // bytes that are no UTF-8: one each
    };
    for (const auto& c : cases) EXPECT_EQ(kr::TrayName(c.name), c.shown) << c.name;

    const auto entries = kr::TrayMenuLayout({"Alpha", forty + "z"}, 0);
    EXPECT_EQ(entries[2].ToolTip, "");
    EXPECT_EQ(entries[3].Caption, kr::TrayName(forty + "z"));
    EXPECT_EQ(entries[3].ToolTip, forty + "z");
    EXPECT_EQ(kr::TrayGroupCaption(forty + "z", "Delta"), kr::TrayName(forty + "z") + " ... Delta");
}
