// SPDX-License-Identifier: GPL-3.0-or-later
// Command lines read as the launch reads them, as tables: text alone, the
// Windows build runs them too.
#include "platform/commandline.h"

#include <gtest/gtest.h>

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
    // Quotes group text without ending a word, so a"b c"d is the one word "ab cd". An empty pair
    // still makes a word, and an unclosed quote runs to the end of the line.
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
    for (const auto& [line, words] : cases) EXPECT_EQ(WordsOf(line), words) << line;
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
