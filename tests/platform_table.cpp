// SPDX-License-Identifier: GPL-3.0-or-later
// Command lines read as the launch reads them, and the requests a later
// start sends the running Kestrune, as tables: text alone, the Windows build
// runs them too.
#include "platform/commandline.h"
#include "platform/instance.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace kr::platform;

// The words of a line: the first reading's program and its arguments.
std::vector<std::string> WordsOf(const std::string& line) {
    // The first reading takes the shortest program, a single word, so putting the program before
    // its arguments gives back all the words.
    const auto readings = CommandLineReadings(line);
    // A blank line has no readings, and front() on an empty vector would be undefined.
    if (readings.empty()) return {};
    std::vector<std::string> words{readings.front().program};
    words.insert(words.end(), readings.front().arguments.begin(), readings.front().arguments.end());
    return words;
}

TEST(Process, CommandLineWordsSplitAtBlanksQuotesGrouping) {
    using Words = std::vector<std::string>;
    const std::pair<const char*, Words> cases[] = {
        {"QUAKE.EXE -width 320", {"QUAKE.EXE", "-width", "320"}},
        {"  a   b  ", {"a", "b"}},
        {"quake -game \"my mod\" +map e1m1", {"quake", "-game", "my mod", "+map", "e1m1"}},
        {"\"/opt/My Games/q\" x", {"/opt/My Games/q", "x"}},
        {"a\"b c\"d", {"ab cd"}},
        {"a \"\" b", {"a", "", "b"}},
        {"a \"open to the end", {"a", "open to the end"}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& [line, words] : cases) {
        EXPECT_EQ(WordsOf(line), words) << line;
        EXPECT_EQ(CommandLineWords(line), words) << line;
    }
}

// A wrapper's words and variables, what is no variable, and the launch as a
// shell reads it: a shell given the shown line runs what the launch runs.
TEST(Process, LaunchWrapperShownAsAShellReadsIt) {
    const struct {
        const char *prefix, *environment;
        const char* bad;  // the word BadEnvironmentWord names, or nullptr
        const char* shown;
    } cases[] = {
        {"", "", nullptr, "quake -x"},
        {"gamemoderun  mangohud", "", nullptr, "gamemoderun mangohud quake -x"},
        {"", "MANGOHUD=1 \"MANGOHUD_CONFIG=fps_limit=144,no_display\"", nullptr,
         "MANGOHUD=1 MANGOHUD_CONFIG=fps_limit=144,no_display quake -x"},
        {"\"my wrapper\" --a;b", "A_B=x\" \"y EMPTY=", nullptr, "A_B='x y' EMPTY='' 'my wrapper' '--a;b' quake -x"},
        {"", "X=it's", nullptr, "X='it'\\''s' quake -x"},
        {"", "OK=1 MANGOHUD", "MANGOHUD", "OK=1 MANGOHUD quake -x"},
        {"", "1X=2", "1X=2", "1X=2 quake -x"},
        {"", "=x", "=x", "=x quake -x"},
        {"", "A-B=1", "A-B=1", "A-B=1 quake -x"},
        {"", "$(rm)=1", "$(rm)=1", "'$(rm)=1' quake -x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + " | " + c.environment);
        const LaunchWrapper wrapper = ReadLaunchWrapper(c.prefix, c.environment);
        EXPECT_EQ(wrapper.prefix, CommandLineWords(c.prefix));
        EXPECT_EQ(wrapper.environment, CommandLineWords(c.environment));
        const std::string* bad = BadEnvironmentWord(wrapper);
        EXPECT_EQ(bad ? *bad : std::string("(none)"), c.bad ? c.bad : "(none)");
        EXPECT_EQ(WrappedCommandLine(wrapper, "quake -x"), c.shown);
    }
}

TEST(Process, CommandLineReadingsTryLongerRunsOfWords) {
    using R = CommandLineReading;
    // A line of n words gives n readings, shortest program first. Longer programs keep the blanks
    // between words as typed, as in "My  Quake", but lose the quotes.
    const std::pair<const char*, std::vector<R>> cases[] = {
        {"quake -width 320", {{"quake", {"-width", "320"}}, {"quake -width", {"320"}}, {"quake -width 320", {}}}},
        {"My  Quake +map", {{"My", {"Quake", "+map"}}, {"My  Quake", {"+map"}}, {"My  Quake +map", {}}}},
        {"\"My Quake\" -x", {{"My Quake", {"-x"}}, {"My Quake -x", {}}}},
        {"  a ", {{"a", {}}}},
        {"", {}},
    };
    for (const auto& [line, readings] : cases) EXPECT_EQ(CommandLineReadings(line), readings) << line;
}

// A later start's request: the front, and the file to install to its end;
// only "show\n" counts, which a start that knows no files sends alone.
TEST(Instance, ARequestCarriesTheFileToItsEnd) {
    const std::string path = "/home/a/Downloads/Arcane Dimensions 1.8.zip";
    EXPECT_EQ(PackOfRequest(ShowRequest(path)), path);
    EXPECT_EQ(PackOfRequest(ShowRequest("C:\\Users\\\xc3\xa9t\xc3\xa9\\hos.zip")),
              "C:\\Users\\\xc3\xa9t\xc3\xa9\\hos.zip");
    EXPECT_EQ(PackOfRequest(ShowRequest("/odd\nname.zip")), "/odd\nname.zip");  // a newline is a name's
    EXPECT_EQ(PackOfRequest("show\n"), "");
    const std::string longest(MaxRequestBytes - 5, 'a');
    EXPECT_EQ(PackOfRequest(ShowRequest(longest)), longest);
    const std::optional<std::string> none;
    for (const std::string& other : {std::string("show"), std::string("quit\n"), std::string("SHOW\n/a.zip"),
                                     std::string(), ShowRequest(longest + "a"), std::string("show\n/a\0b.zip", 12)})
        EXPECT_EQ(PackOfRequest(other), none) << other;
}
