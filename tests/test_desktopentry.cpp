// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop entries: the quoting of Exec arguments and of text values as the
// freedesktop.org desktop entry format requires, and the shortcut's file name.
#include "DesktopEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DesktopEntry, QuotesExecArgumentsAsTheDesktopEntryFormatRequires) {
    const struct {
        std::string argument, quoted;
    } cases[] = {
        {"kestrune", "kestrune"},
        {"--launch", "--launch"},
        {"", "\"\""},
        {"100%", "100%%"},  // no reserved character: no quotes, but % doubled
        {"Deathmatch \"Pro\" 100%", "\"Deathmatch \\\"Pro\\\" 100%%\""},
        {"two  blanks", "\"two  blanks\""},
        {"C:\\Games", "\"C:\\\\Games\""},
        {"$HOME", "\"\\$HOME\""},
        {"a`b`", "\"a\\`b\\`\""},
        {"it's", "\"it's\""},
        {"a;b|c&d", "\"a;b|c&d\""},
        {"<x>~#*?()", "\"<x>~#*?()\""},
        {"tab\there", "\"tab\there\""},
        {"\xc3\x9c"
         "bung",
         "\xc3\x9c"
         "bung"},  // non-ASCII letters need nothing
        {"=,:.-_+@", "=,:.-_+@"},
    };
    for (const auto& c : cases) EXPECT_EQ(kr::QuoteExecArgument(c.argument), c.quoted) << c.argument;
}

// The value escaping comes on top of the quoting: a literal backslash in a
// quoted argument takes four backslashes in the file.
TEST(DesktopEntry, ExecValueQuotesEachArgumentThenEscapesTheValue) {
    EXPECT_EQ(kr::ExecValue({"/usr/bin/kestrune", "--launch", "Deathmatch \"Pro\" 100%"}),
              "/usr/bin/kestrune --launch \"Deathmatch \\\\\"Pro\\\\\" 100%%\"");
    EXPECT_EQ(kr::ExecValue({"/opt/My Games/kestrune", "--launch", "back\\slash"}),
              "\"/opt/My Games/kestrune\" --launch \"back\\\\\\\\slash\"");
    EXPECT_EQ(kr::ExecValue({"k", "new\nline", "tab\t"}), "k \"new\\nline\" \"tab\\t\"");
}

TEST(DesktopEntry, EscapesTextValues) {
    const struct {
        std::string text, escaped;
    } cases[] = {
        {"Quake: Deathmatch \"Pro\" 100%", "Quake: Deathmatch \"Pro\" 100%"},
        {" leading blank", "\\sleading blank"},
        {"a\\b", "a\\\\b"},
        {"one\ntwo\tthree\rfour", "one\\ntwo\\tthree\\rfour"},
    };
    for (const auto& c : cases) EXPECT_EQ(kr::EscapeEntryValue(c.text), c.escaped) << c.text;
}

// Names the settings tree takes as one configuration share one file, so a
// second shortcut replaces the first.
TEST(DesktopEntry, OneFileNamePerConfiguration) {
    const std::string name = kr::ShortcutFileName("Deathmatch \"Pro\" 100%");
    EXPECT_EQ(name, "kestrune-configuration-deathmatch_20_22pro_22_20100_25.desktop");
    EXPECT_EQ(kr::ShortcutFileName("DEATHMATCH \"pro\" 100%"), name);
    EXPECT_NE(kr::ShortcutFileName("Deathmatch Pro 100"), name);
    EXPECT_EQ(kr::ShortcutFileName("\xc3\x9c-1"), "kestrune-configuration-_c3_9c_2d1.desktop");
}

TEST(DesktopEntry, ShortcutEntryRunsLaunchWithTheName) {
    const std::string entry = kr::ShortcutEntry("/usr/bin/kestrune", "Deathmatch \"Pro\" 100%");
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nName=Quake: Deathmatch \"Pro\" 100%\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=/usr/bin/kestrune --launch \"Deathmatch \\\\\"Pro\\\\\" 100%%\"\n"),
              std::string::npos);
}

// Names that the window accepts but a file name could not hold whole (227
// ASCII bytes; 87 bytes of Japanese, escaped to three bytes each) give a cut
// name and a hash: short, still one file per configuration, and two names
// with the same beginning never share one.
TEST(DesktopEntry, LongNamesGiveShortFileNames) {
    std::string japanese;
    for (int i = 0; i < 29; ++i) japanese += "\xe6\x97\xa5";
    const std::string ascii(227, 'q');
    for (const std::string& name : {ascii, japanese, japanese + "!", std::string(254, '\x01')}) {
        const std::string file = kr::ShortcutFileName(name);
        EXPECT_LE(file.size(), 128u) << file;
        EXPECT_EQ(file.rfind("kestrune-configuration-", 0), 0u) << file;
        EXPECT_EQ(file.substr(file.size() - 8), ".desktop") << file;
        // The cut leaves no escape in halves: "_" and two hex digits, then the hash.
        const std::string written = file.substr(23, file.size() - 31);
        const std::size_t dash = written.find('-');
        ASSERT_NE(dash, std::string::npos) << file;
        EXPECT_EQ(written.size() - dash, 9u) << file;
        const std::size_t lastEscape = written.rfind('_', dash);
        if (lastEscape != std::string::npos) {
            EXPECT_LE(lastEscape + 3, dash) << file;
        }
    }
    EXPECT_NE(kr::ShortcutFileName(japanese), kr::ShortcutFileName(japanese + "!"));
    EXPECT_NE(kr::ShortcutFileName(ascii), kr::ShortcutFileName(ascii + "r"));
    EXPECT_EQ(kr::ShortcutFileName(ascii), kr::ShortcutFileName(std::string(227, 'Q')));
    EXPECT_EQ(kr::ShortcutFileName("Short"), "kestrune-configuration-short.desktop");
}

// Control characters, and bytes that are not UTF-8 (a name another tool
// wrote), may not stand in a desktop entry's texts: the name shows them
// escaped, and --launch finds the configuration by that form.
TEST(DesktopEntry, ControlCharactersAndBytesNotUtf8AreShownEscapedAndStillLaunch) {
    const std::string name = std::string("a\x01"
                                         "b\x7f"
                                         "c\x1b"
                                         "d\x07") +
                             "e\tf";
    const std::string latin1 = "Caf\xe9 \xc3\xa9t\xc3\xa9";  // one byte of Latin-1 beside UTF-8
    const std::string surrogate = "x\xed\xa0\x80y";          // well-formed in shape, not UTF-8
    EXPECT_EQ(kr::ShownForEntry(name), "a\\x01b\\x7fc\\x1bd\\x07e\\x09f");
    EXPECT_EQ(kr::ShownForEntry(latin1), "Caf\\xe9 \xc3\xa9t\xc3\xa9");
    EXPECT_EQ(kr::ShownForEntry(surrogate), "x\\xed\\xa0\\x80y");
    for (const std::string& stored : {name, latin1, surrogate}) {
        const std::string entry = kr::ShortcutEntry("/usr/bin/kestrune", stored);
        EXPECT_TRUE(kr::IsUtf8(entry)) << entry;
        for (const char c : entry) {
            const auto byte = static_cast<unsigned char>(c);
            EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte != 0x7F)) << int(byte);
        }
    }
    const std::string entry = kr::ShortcutEntry("/usr/bin/kestrune", name);
    EXPECT_NE(entry.find("\nName=Quake: a\\\\x01b"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nTryExec=/usr/bin/kestrune\n"), std::string::npos) << entry;

    const std::vector<std::string> stored = {"plain", name, "a\\x01b", latin1};
    const struct {
        std::string argument;
        std::string found;
    } cases[] = {
        {"PLAIN", "plain"},     {name, name},     {kr::ShownForEntry(name), name},
        {"a\\x01b", "a\\x01b"},  // a name that is itself written so is found first
        {"a\\x02b", ""},        {latin1, latin1}, {kr::ShownForEntry(latin1), latin1},
    };
    for (const auto& c : cases) EXPECT_EQ(kr::NameForLaunchArgument(stored, c.argument), c.found) << c.argument;
}

TEST(DesktopEntry, TellsValidUtf8) {
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"\xc3\xa9t\xc3\xa9", true},
        {"\xe2\x82\xac", true},
        {"\xf0\x9f\x8e\xae", true},
        {"\xc3", false},
        {"\xff", false},
        {"\xc0\xaf", false},
        {"\xed\xa0\x80", false},
        {"\xf4\x90\x80\x80", false},
        {"\xe2\x28\xa1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(kr::IsUtf8(c.text), c.valid) << c.text;
}

}  // namespace
