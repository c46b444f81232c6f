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
        {"\xc3\x9c" "bung", "\xc3\x9c" "bung"},  // non-ASCII letters need nothing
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

TEST(DesktopEntry, TellsValidUtf8) {
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"plain", true},           {"\xc3\xa9t\xc3\xa9", true}, {"\xe2\x82\xac", true}, {"\xf0\x9f\x8e\xae", true},
        {"\xc3", false},           {"\xff", false},             {"\xc0\xaf", false},    {"\xed\xa0\x80", false},
        {"\xf4\x90\x80\x80", false}, {"\xe2\x28\xa1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(kr::IsUtf8(c.text), c.valid) << c.text;
}

}  // namespace
