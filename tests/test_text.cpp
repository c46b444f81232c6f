// SPDX-License-Identifier: GPL-3.0-or-later
#include "text.h"

#include <gtest/gtest.h>

using kr::Copy;
using kr::CutBytes;
using kr::StrToInt;

// Pins down the text helpers at their edges: number parsing, one-based substrings, cuts by byte
// count, splitting into characters, the closing full stop of error reports and splitting at
// separators. Each test feeds literal inputs and compares whole results. The tests share no state
// and run in any order.
TEST(StrToInt, AcceptsBlanksSignAndDigitsOnly) {
    struct Case {
        const char* text;
        int value;
    };
    // The smallest int is written as -2147483647 - 1 because 2147483648 by itself does not fit an
    // int.
    for (const Case& c : {Case{"0", 0}, Case{"  12", 12}, Case{"-1", -1}, Case{"+7", 7}, Case{"0042", 42},
                          Case{"2147483647", 2147483647}, Case{"-2147483648", -2147483647 - 1}}) {
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
    }
}

TEST(StrToInt, RefusesEverythingElseNamingTheText) {
    // Leading blanks pass but a trailing one does not, a tab is no blank, and the two long numbers
    // lie one beyond each end of int.
    for (const char* bad : {"", " ", "-", "12 ", "1x", "x1", "1.5", "\t3", "2147483648", "-2147483649", "--1"}) {
        try {
            StrToInt(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const kr::Error& e) {
            // The quotes are part of the search: without them the empty text would be found in any
            // message.
            EXPECT_NE(std::string(e.what()).find(std::string("'") + bad + "'"), std::string::npos) << e.what();
        }
    }
}

TEST(Copy, OneBasedSubstring) {
    EXPECT_EQ(Copy("0320 x 200", 1, 4), "0320");
    EXPECT_EQ(Copy("0320 x 200", 8, 3), "200");
    EXPECT_EQ(Copy("abc", 0, 2), "ab");  // below 1 counts as 1
    EXPECT_EQ(Copy("abc", 3, 10), "c");  // cut at the end
    EXPECT_EQ(Copy("abc", 4, 1), "");    // beyond the end
    EXPECT_EQ(Copy("abc", 1, -1), "");
    EXPECT_EQ(Copy("", 1, 1), "");
}

TEST(CutBytes, NeverSplitsAUtf8Sequence) {
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    EXPECT_EQ(CutBytes("abcdef", 4), "abcd");
    // Four bytes would hold "ab" and two of the euro's three, so the cut falls back to two.
    EXPECT_EQ(CutBytes("ab" + euro, 4), "ab");
    EXPECT_EQ(CutBytes("ab" + euro, 5), "ab" + euro);
    EXPECT_EQ(CutBytes("a" + euro + "b", 4), "a" + euro);
    const std::string smile = "\xF0\x9F\x98\x80";  // four bytes
    for (std::size_t max : {1u, 2u, 3u, 4u}) EXPECT_EQ(CutBytes("a" + smile, max), "a") << max;
    EXPECT_EQ(CutBytes("a" + smile, 5), "a" + smile);
    EXPECT_EQ(CutBytes("\xC3\xA9", 1), "");
    // Bytes that are not UTF-8 are cut where they stand.
    EXPECT_EQ(CutBytes(std::string(6, '\x80'), 4), std::string(4, '\x80'));
}

TEST(Characters, OneForEachUtf8SequenceAndOneForEveryOtherByte) {
    struct Case {
        std::string text;
        std::vector<std::string> characters;
    };
    // The literal before "a" is split because a hex escape would take the letter in as another
    // digit.
    const Case cases[] = {
        {"", {}},
        {"ab", {"a", "b"}},
        {"a\u00e9\u20ac", {"a", "\u00e9", "\u20ac"}},  // two and three bytes
        {"\U0001F600x", {"\U0001F600", "x"}},          // four bytes
        {"\xe9t\xe9", {"\xe9", "t", "\xe9"}},          // Latin-1 bytes: one each
        {"\xe2\x82", {"\xe2", "\x82"}},                // a sequence cut short
        {"\xe2\x82"
         "a",
         {"\xe2", "\x82", "a"}},                                 // broken by a letter
        {"\xc0\xaf\xf8\x80", {"\xc0", "\xaf", "\xf8", "\x80"}},  // bytes that begin no sequence
    };
    for (const Case& c : cases) {
        // The views are compared while c.text, which they may point into, is still alive.
        const std::vector<std::string_view> found = kr::Characters(c.text);
        EXPECT_EQ(std::vector<std::string>(found.begin(), found.end()), c.characters) << c.text;
    }
}

TEST(ErrorReportText, AddsAFullStopOnlyWhenMissing) {
    EXPECT_EQ(kr::ErrorReportText("File not found"), "File not found.");
    EXPECT_EQ(kr::ErrorReportText("'x' is not a valid integer value."), "'x' is not a valid integer value.");
    EXPECT_EQ(kr::ErrorReportText(""), ".");
}

TEST(SplitNonEmpty, DropsEmptyParts) {
    using V = std::vector<std::string>;
    EXPECT_EQ(kr::SplitNonEmpty("SOFTWARE\\Ondrevik\\Kestrune\\", "\\"), (V{"SOFTWARE", "Ondrevik", "Kestrune"}));
    // The second argument is a set of characters: either slash separates, and leading or doubled
    // ones leave no empty part.
    EXPECT_EQ(kr::SplitNonEmpty("\\\\a//b\\c", "\\/"), (V{"a", "b", "c"}));
    EXPECT_EQ(kr::SplitNonEmpty("", "\\"), V{});
}
