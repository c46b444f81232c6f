// SPDX-License-Identifier: GPL-3.0-or-later
// The answers of the eight registry operations, one table for every store: the
// SQLite file on Linux and, cross-built, the Windows registry. Values that only
// another program could store are put in through a second handle on the tree.
#include "FreshTree.h"
#include "regunit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string Root = "SOFTWARE\\Ondrevik\\Kestrune";
const std::string Config = Root + "\\Default settings";
const kr::store::KeyPath RootPath = {"SOFTWARE", "Ondrevik", "Kestrune"};
const kr::store::KeyPath ConfigPath = {"SOFTWARE", "Ondrevik", "Kestrune", "Default settings"};
const RegRoot HKLM = HKEY_LOCAL_MACHINE;
constexpr int REG_SZ_ = 1;
constexpr int REG_BINARY_ = 3;
constexpr int REG_DWORD_ = 4;

std::string Printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

std::vector<std::string> Subkeys(const std::string& path) {
    std::vector<std::string> names;
    for (int i = 0;; ++i) {
        std::string name = GetSubKeyName(HKLM, path, i);
        if (name.empty()) return names;
        names.push_back(std::move(name));
    }
}

// The text followed by zero bytes up to size bytes in all.
std::string Padded(std::string text, std::size_t size) {
    text.resize(size, '\0');
    return text;
}

// Our own value form: the text, a NUL and zero bytes, 255 bytes in all.
std::string Block(const std::string& text) { return Padded(text, 255); }

// A first letter and count times another one.
std::string Letters(char first, std::size_t count, char rest) {
    std::string s(1, first);
    s.append(count, rest);
    return s;
}

// Where the stores differ. The registry holds texts as 16-bit characters: "é"
// and 254 NULs are 256 bytes in UTF-8 but 255 characters there, the form in
// which the 8-bit releases wrote their values, and such a value fits. The
// store file holds bytes.
#ifdef _WIN32
constexpr bool k255Characters = true;
#else
constexpr bool k255Characters = false;
#endif

class RegunitTable : public ::testing::Test {
protected:
    kr::test::FreshTree tree;
};

}  // namespace

TEST_F(RegunitTable, WriteThenReadCreatesTheKeyChain) {
    EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), "");
    EXPECT_FALSE(RegValueExists(HKLM, Root, "QuakeDir"));
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 0), "");
    WriteRegString(HKLM, Config, "PlayerName", "Quaker");
    EXPECT_EQ(ReadRegString(HKLM, Config, "PlayerName"), "Quaker");
    EXPECT_TRUE(RegValueExists(HKLM, Config, "PlayerName"));
    EXPECT_EQ(Subkeys(""), std::vector<std::string>{"SOFTWARE"});
    EXPECT_EQ(Subkeys("SOFTWARE"), std::vector<std::string>{"Ondrevik"});
    EXPECT_EQ(Subkeys(Root), std::vector<std::string>{"Default settings"});
    EXPECT_FALSE(RegValueExists(HKLM, Root, "PlayerName"));  // values belong to their own key
}

TEST_F(RegunitTable, WritesTheFixed255ByteForm) {
    WriteRegString(HKLM, Config, "PlayerName", "Quaker");
    WriteRegBool(HKLM, Config, "MLook", true);
    WriteRegBool(HKLM, Config, "NOSound", false);
    WriteRegString(HKLM, Config, "Long", std::string(254, 'x'));
    WriteRegString(HKLM, Config, "Huge", std::string(10000, 'y'));
    WriteRegString(HKLM, Config, "Empty", "");
    WriteRegString(HKLM, Config, "Letters", "\xC3\xA9t\xC3\xA9");  // two 2-byte letters: 5 bytes

    auto stored = [&](const std::string& name) { return tree.Other().ValueData(ConfigPath, name).value_or("<none>"); };
    EXPECT_EQ(stored("PlayerName"), Block("Quaker"));
    EXPECT_EQ(stored("MLook"), Block("True"));
    EXPECT_EQ(stored("NOSound"), Block("False"));
    EXPECT_EQ(stored("Long"), Block(std::string(254, 'x')));
    EXPECT_EQ(stored("Huge"), Block(std::string(254, 'y')));
    EXPECT_EQ(stored("Empty"), std::string(255, '\0'));
    EXPECT_EQ(stored("Letters"), Block("\xC3\xA9t\xC3\xA9"));
    EXPECT_EQ(ReadRegString(HKLM, Config, "Huge"), std::string(254, 'y'));
    EXPECT_EQ(ReadRegString(HKLM, Config, "Letters"), "\xC3\xA9t\xC3\xA9");
}

// Values as another tool may have stored them: any length, any type. Data
// without a NUL is stored as REG_BINARY: Wine's registry adds a NUL to a REG_SZ
// stored without one (Windows keeps the bytes as given), and the read does not
// look at the type anyway.
TEST_F(RegunitTable, ReadsTakeTheBytesUpToTheFirstNul) {
    WriteRegString(HKLM, Config, "Own", "5");
    struct Case {
        std::string data;
        int type;
        std::string text;  // what ReadRegString gives
        bool exists;       // what RegValueExists gives
    };
    const std::string nul(1, '\0');
    const Case cases[] = {
        {"5" + nul, REG_SZ_, "5", true},                 // the usual form: text and one NUL
        {Padded("5", 255), REG_SZ_, "5", true},          // our own form
        {"ab" + nul + "cd" + nul, REG_SZ_, "ab", true},  // stops at the first NUL
        {"abc", REG_BINARY_, "ab", true},                // no NUL: all bytes but the last
        {"x", REG_BINARY_, "", true},
        {"", REG_SZ_, "", true},  // no data at all
        {std::string(255, 'a'), REG_BINARY_, std::string(254, 'a'), true},
        {std::string(256, 'a'), REG_BINARY_, "", false},  // longer than 255 bytes: the read fails
        {std::string(256, 'a'), REG_SZ_, "", false},
        {Padded("7", 256), REG_SZ_, "", false},
        {std::string(10000, 'z'), REG_SZ_, "", false},
        {Padded(std::string(254, 'a'), 255), REG_SZ_, std::string(254, 'a'), true},
        {Padded(std::string(127, 'a'), 191).append(64, 'b'), REG_SZ_, std::string(127, 'a'), true},
        {Padded("\xC3\xA9", 255), REG_SZ_, "\xC3\xA9", true},  // 255 bytes with a 2-byte letter
        {Padded("\xC3\xA9", 256), REG_SZ_, k255Characters ? "\xC3\xA9" : "", k255Characters},
        {std::string("\x05\0\0\0", 4), REG_DWORD_, "\x05", true},  // REG_DWORD: the type is not examined
        {std::string("\0\0\0\0", 4), REG_DWORD_, "", true},
        {"True" + nul, REG_BINARY_, "True", true},  // REG_BINARY
        {"", REG_BINARY_, "", true},
        {std::string(256, 'b'), REG_BINARY_, "", false},
        {"\xff\xfe" + nul, REG_SZ_, "\xff\xfe", true},  // bytes that are not UTF-8
    };
    for (const Case& c : cases) {
        tree.Other().WriteValue(ConfigPath, "Other", c.type, c.data);
        SCOPED_TRACE(Printable(c.data.substr(0, 12)) + " (" + std::to_string(c.data.size()) + " bytes, type " +
                     std::to_string(c.type) + ")");
        EXPECT_EQ(ReadRegString(HKLM, Config, "Other"), c.text);
        EXPECT_EQ(RegValueExists(HKLM, Config, "Other"), c.exists);
        EXPECT_EQ(ReadRegBool(HKLM, Config, "Other"), c.text == "True");
    }
    // A digit written by another tool reads exactly as our own form of it.
    tree.Other().WriteValue(ConfigPath, "Other", REG_SZ_, "5" + nul);
    EXPECT_EQ(ReadRegString(HKLM, Config, "Other"), ReadRegString(HKLM, Config, "Own"));
    // Our own write replaces a value of another type.
    WriteRegString(HKLM, Config, "Other", "6");
    EXPECT_EQ(tree.Other().ValueData(ConfigPath, "Other"), Block("6"));
}

TEST_F(RegunitTable, ReadRegBoolIsTrueOnlyForExactlyTrue) {
    struct Case {
        const char* text;
        bool flag;
    };
    for (const Case& c :
         {Case{"True", true}, Case{"true", false}, Case{"TRUE", false}, Case{"True ", false}, Case{" True", false},
          Case{"Tru", false}, Case{"False", false}, Case{"1", false}, Case{"", false}}) {
        WriteRegString(HKLM, Config, "MLook", c.text);
        EXPECT_EQ(ReadRegBool(HKLM, Config, "MLook"), c.flag) << '"' << c.text << '"';
    }
    EXPECT_FALSE(ReadRegBool(HKLM, Config, "Missing"));
    EXPECT_FALSE(ReadRegBool(HKLM, Root + "\\Missing", "MLook"));
    WriteRegBool(HKLM, Config, "MLook", true);
    EXPECT_TRUE(ReadRegBool(HKLM, Config, "MLook"));
    WriteRegBool(HKLM, Config, "MLook", false);
    EXPECT_FALSE(ReadRegBool(HKLM, Config, "MLook"));
    EXPECT_EQ(ReadRegString(HKLM, Config, "MLook"), "False");
}

// Subkeys come in the registry's order: names compared in lower case, 16-bit
// code unit by code unit. So "_" (0x5F) comes before the letters, "é" (0xE9)
// after "z", and a letter outside the 16-bit range (a surrogate pair, 0xD834...)
// before the full-width letters (0xFF41...). Windows itself promises no order;
// this is the order of Wine's registry and of the SQLite store.
TEST_F(RegunitTable, SubkeysEnumerateInCaseInsensitiveNameOrder) {
    const char* names[] = {
        "beta",
        "Alpha",
        "gamma",
        "ALPHA2",
        "Zulu",
        "_under",
        "10",
        "9",
        "Z\xC3\xA8"
        "bre",  // Zèbre
        "\xC3\x89"
        "clair",  // Éclair
        "ecru",
        "\xC3\x96"
        "tzi",  // Ötzi
        "\xC3\x80"
        "B",                                 // ÀB
        "\xD0\x96\xD1\x83\xD0\xBA",          // Жук
        "\xD0\xB6\xD0\xB0\xD0\xB1\xD0\xB0",  // жаба
        "\xF0\x9D\x84\x9E",                  // a musical sign, U+1D11E
        "\xEF\xBC\xA1",                      // full-width A, U+FF21
    };
    for (const char* name : names) WriteRegString(HKLM, Root + "\\" + name, "GameType", "0");
    // NOLINTBEGIN(bugprone-suspicious-missing-comma): each split only ends a hex escape
    const std::vector<std::string> expected = {"10",
                                               "9",
                                               "_under",
                                               "Alpha",
                                               "ALPHA2",
                                               "beta",
                                               "ecru",
                                               "gamma",
                                               "Zulu",
                                               "Z\xC3\xA8"
                                               "bre",
                                               "\xC3\x80"
                                               "B",
                                               "\xC3\x89"
                                               "clair",
                                               "\xC3\x96"
                                               "tzi",
                                               "\xD0\xB6\xD0\xB0\xD0\xB1\xD0\xB0",
                                               "\xD0\x96\xD1\x83\xD0\xBA",
                                               "\xF0\x9D\x84\x9E",
                                               "\xEF\xBC\xA1"};
    // NOLINTEND(bugprone-suspicious-missing-comma)
    EXPECT_EQ(Subkeys(Root), expected);
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 17), "");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 1000), "");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, -1), "");
    EXPECT_EQ(GetSubKeyName(HKLM, Root + "\\Missing", 0), "");
    EXPECT_EQ(GetSubKeyName(HKLM, Root + "\\beta", 0), "");  // a key without subkeys

    // The same order after the tree is opened again.
    tree.Reopen();
    EXPECT_EQ(Subkeys(Root), expected);
}

// Letters other than A to Z fold too: these are the same names.
TEST_F(RegunitTable, NonAsciiNamesAreCaseInsensitive) {
    const std::string lower = "\xC3\xA9t\xC3\xA9 \xD0\xB6\xD1\x83\xD0\xBA";  // "été жук"
    const std::string upper = "\xC3\x89T\xC3\x89 \xD0\x96\xD0\xA3\xD0\x9A";  // "ÉTÉ ЖУК"
    WriteRegString(HKLM, Root + "\\" + lower, lower, "first");
    WriteRegString(HKLM, Root + "\\" + upper, upper, "second");
    EXPECT_EQ(Subkeys(Root), std::vector<std::string>{lower});  // the first spelling stays
    EXPECT_EQ(ReadRegString(HKLM, Root + "\\" + lower, lower), "second");
    EXPECT_TRUE(RegValueExists(HKLM, Root + "\\" + upper, lower));
    EXPECT_EQ(tree.Other().ValueData({"SOFTWARE", "Ondrevik", "Kestrune", lower}, upper), Block("second"));
    DeleteRegValue(HKLM, Root + "\\" + lower, upper);
    EXPECT_FALSE(RegValueExists(HKLM, Root + "\\" + lower, lower));
    DeleteRegKey(HKLM, Root + "\\" + upper);
    EXPECT_EQ(Subkeys(Root), std::vector<std::string>{});
}

// A name that needs more than 254 bytes does not fit the 255-byte buffer: the
// walk ends at its index. Only another tool can store such a name.
TEST_F(RegunitTable, SubkeyNameTooLongForTheBufferReadsEmpty) {
    WriteRegString(HKLM, Root + "\\a", "GameType", "0");
    WriteRegString(HKLM, Root + "\\z", "GameType", "0");
    auto add = [&](const std::string& name) {
        kr::store::KeyPath path = RootPath;
        path.push_back(name);
        tree.Other().WriteValue(path, "GameType", REG_SZ_, "0");
    };
    std::string e128;
    for (int i = 0; i < 128; ++i) e128 += "\xC3\xA9";
    add(Letters('m', 254, 'x'));  // 255 bytes
    add(Letters('b', 253, 'x'));  // 254 bytes: fits
    add('y' + e128);              // 129 letters, 257 bytes
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 0), "a");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 1), Letters('b', 253, 'x'));
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 2), "");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 3), "");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 4), "z");
    // The count knows every subkey, named or not.
    EXPECT_EQ(CountSubKeys(HKLM, Root), 5);
    EXPECT_EQ(CountSubKeys(HKLM, Root + "\\a"), 0);
    EXPECT_EQ(CountSubKeys(HKLM, Root + "\\missing"), 0);
}

TEST_F(RegunitTable, DeleteRegKeyRemovesTheWholeBranch) {
    WriteRegString(HKLM, Root, "QuakeDir", "/games/quake");
    WriteRegString(HKLM, Config, "PlayerName", "Quaker");
    WriteRegString(HKLM, Config + "\\Deeper\\Deepest", "", "x");
    WriteRegString(HKLM, Config + "\\Deeper\\Other", "v", "y");
    WriteRegString(HKLM, Root + "\\Second", "PlayerName", "Other");
    WriteRegString(HKLM, "SOFTWARE\\Ondrevik\\Sibling", "Keep", "yes");

    DeleteRegKey(HKLM, Config);
    EXPECT_EQ(ReadRegString(HKLM, Config, "PlayerName"), "");
    EXPECT_EQ(ReadRegString(HKLM, Config + "\\Deeper\\Deepest", ""), "");
    EXPECT_EQ(Subkeys(Root), std::vector<std::string>{"Second"});
    EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), "/games/quake");

    DeleteRegKey(HKLM, "software\\ONDREVIK\\kestrune");  // names in any case
    for (const auto& path : {Root, Root + "\\Second"}) {
        EXPECT_EQ(GetSubKeyName(HKLM, path, 0), "");
        EXPECT_FALSE(RegValueExists(HKLM, path, "QuakeDir"));
        EXPECT_FALSE(RegValueExists(HKLM, path, "PlayerName"));
    }
    EXPECT_EQ(Subkeys("SOFTWARE\\Ondrevik"), std::vector<std::string>{"Sibling"});
    EXPECT_EQ(ReadRegString(HKLM, "SOFTWARE\\Ondrevik\\Sibling", "Keep"), "yes");

    // Deleting what is not there, or the root itself, changes nothing.
    DeleteRegKey(HKLM, Root);
    DeleteRegKey(HKLM, "");
    DeleteRegKey(HKLM, "\\");
    EXPECT_EQ(Subkeys(""), std::vector<std::string>{"SOFTWARE"});
    EXPECT_EQ(ReadRegString(HKLM, "SOFTWARE\\Ondrevik\\Sibling", "Keep"), "yes");

    // The key can be written again after its deletion.
    WriteRegString(HKLM, Config, "PlayerName", "Again");
    EXPECT_EQ(ReadRegString(HKLM, Config, "PlayerName"), "Again");
}

TEST_F(RegunitTable, EmptyValueNameIsTheDefaultValue) {
    const std::string key = "SOFTWARE\\Classes\\htmlfile\\shell\\open\\command";
    EXPECT_FALSE(RegValueExists(HKLM, key, ""));
    WriteRegString(HKLM, key, "Other", "named");
    EXPECT_FALSE(RegValueExists(HKLM, key, ""));  // a key without a default value
    EXPECT_EQ(ReadRegString(HKLM, key, ""), "");
    WriteRegString(HKLM, key, "", "browser %1");
    EXPECT_EQ(ReadRegString(HKLM, key, ""), "browser %1");
    EXPECT_TRUE(RegValueExists(HKLM, key, ""));
    DeleteRegValue(HKLM, key, "");
    EXPECT_FALSE(RegValueExists(HKLM, key, ""));
    EXPECT_EQ(ReadRegString(HKLM, key, "Other"), "named");
}

TEST_F(RegunitTable, DeleteRegValueRemovesOneValue) {
    WriteRegString(HKLM, Config, "ServerName", "srv");
    WriteRegString(HKLM, Config, "PlayerName", "Quaker");
    DeleteRegValue(HKLM, Config, "servername");
    EXPECT_FALSE(RegValueExists(HKLM, Config, "ServerName"));
    EXPECT_EQ(ReadRegString(HKLM, Config, "PlayerName"), "Quaker");
    EXPECT_EQ(Subkeys(Root), std::vector<std::string>{"Default settings"});  // the key stays
    DeleteRegValue(HKLM, Config, "ServerName");                              // gone already: nothing happens
    DeleteRegValue(HKLM, Root + "\\Missing", "PlayerName");
    EXPECT_EQ(ReadRegString(HKLM, Config, "PlayerName"), "Quaker");
    EXPECT_EQ(Subkeys(Root), std::vector<std::string>{"Default settings"});  // no key was created
}

TEST_F(RegunitTable, NamesAreCaseInsensitiveAndKeepTheirCase) {
    WriteRegString(HKLM, Root + "\\Default Settings", "PlayerName", "one");
    WriteRegString(HKLM, "software\\ONDREVIK\\kestrune\\DEFAULT settings", "PLAYERNAME", "two");
    EXPECT_EQ(ReadRegString(HKLM, Root + "\\default settings", "playername"), "two");
    EXPECT_EQ(Subkeys(Root), std::vector<std::string>{"Default Settings"});
    EXPECT_EQ(Subkeys(""), std::vector<std::string>{"SOFTWARE"});
}

// Key paths, value names and texts pass through 255-byte buffers: more than
// 254 bytes are cut, never inside a UTF-8 sequence.
TEST_F(RegunitTable, LongPathsNamesAndTextsAreCutAt254Bytes) {
    const std::string euro = "\xE2\x82\xAC";
    struct Case {
        std::string text;
        std::string stored;
    };
    const Case texts[] = {
        {std::string(254, 'a'), std::string(254, 'a')},
        {std::string(255, 'a'), std::string(254, 'a')},
        {std::string(251, 'a') + euro, std::string(251, 'a') + euro},  // 254 bytes
        {std::string(252, 'a') + euro, std::string(252, 'a')},         // the euro would end at 255
        {std::string(253, 'a') + euro + "b", std::string(253, 'a')},
        {std::string(300, 'a'), std::string(254, 'a')},
    };
    for (const Case& c : texts) {
        WriteRegString(HKLM, Config, "Text", c.text);
        EXPECT_EQ(ReadRegString(HKLM, Config, "Text"), c.stored) << c.text.size() << " bytes";
    }

    // A value name of 259 bytes is stored under its first 252 (the euro would
    // end at 255); so is one of 256 bytes under its first 254.
    const std::string longName = std::string(252, 'n') + euro + "tail";
    WriteRegString(HKLM, Config, longName, "v");
    EXPECT_EQ(ReadRegString(HKLM, Config, longName), "v");
    EXPECT_EQ(tree.Other().ValueData(ConfigPath, std::string(252, 'n')), Block("v"));
    EXPECT_EQ(tree.Other().ValueData(ConfigPath, longName), std::nullopt);
    const std::string name256 = std::string(256, 'v');
    WriteRegString(HKLM, Config, name256, "w");
    EXPECT_EQ(ReadRegString(HKLM, Config, name256), "w");
    EXPECT_EQ(tree.Other().ValueData(ConfigPath, std::string(254, 'v')), Block("w"));
    // A 256-byte name stored by another tool cannot be reached through the buffer.
    tree.Other().WriteValue(ConfigPath, std::string(256, 'u'), REG_SZ_, Block("x"));
    EXPECT_FALSE(RegValueExists(HKLM, Config, std::string(256, 'u')));

    // A key path of 300 bytes: its last component is cut so that the path holds 254.
    std::string pathComponent;
    for (int i = 0; i < 150; ++i) pathComponent += "\xC3\xA9";  // 300 bytes of two-byte letters
    WriteRegString(HKLM, "SOFTWARE\\" + pathComponent, "v", "deep");
    const std::string cutName = pathComponent.substr(0, 244);  // 9 + 244 = 253: the 254th byte would split a letter
    EXPECT_EQ(GetSubKeyName(HKLM, "SOFTWARE", 1), cutName);
    EXPECT_EQ(ReadRegString(HKLM, "SOFTWARE\\" + cutName, "v"), "deep");
    EXPECT_EQ(ReadRegString(HKLM, "SOFTWARE\\" + pathComponent, "v"), "deep");

    // A name ends at its first NUL, as a C string does.
    WriteRegString(HKLM, Config, std::string("Player\0Name", 11), "nul");
    EXPECT_EQ(ReadRegString(HKLM, Config, "Player"), "nul");
}

// Bytes that are not UTF-8 come back as they went in, in names and texts.
TEST_F(RegunitTable, TextsThatAreNotUtf8RoundTrip) {
    const std::string bad = "\xff\xfe\x80 \xc3( \xed\xa0\x80 end";
    WriteRegString(HKLM, Root + "\\" + bad, bad, bad);
    EXPECT_EQ(ReadRegString(HKLM, Root + "\\" + bad, bad), bad);
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 0), bad);
    EXPECT_TRUE(RegValueExists(HKLM, Root + "\\" + bad, bad));
    DeleteRegValue(HKLM, Root + "\\" + bad, bad);
    EXPECT_FALSE(RegValueExists(HKLM, Root + "\\" + bad, bad));
    DeleteRegKey(HKLM, Root + "\\" + bad);
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 0), "");
}
