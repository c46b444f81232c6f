// The answers of the eight registry operations on a fresh store file.
#include "regunit.h"
#include "TempHome.h"
#include "test_store_raw.h"

#include <gtest/gtest.h>

#include <cstdio>

using kr::test::RawStore;

namespace {

const std::string Root = "SOFTWARE\\Ondrevik\\Kestrune";
const std::string Config = Root + "\\Default settings";
constexpr RegRoot HKLM = HKEY_LOCAL_MACHINE;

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

}  // namespace

TEST(Regunit, WriteThenReadCreatesTheKeyChain) {
    kr::test::TempHome home;
    EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), "");
    EXPECT_FALSE(RegValueExists(HKLM, Root, "QuakeDir"));
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 0), "");
    EXPECT_FALSE(std::filesystem::exists(home.StoreFile()));  // reads create nothing
    WriteRegString(HKLM, Config, "PlayerName", "Quaker");
    EXPECT_EQ(ReadRegString(HKLM, Config, "PlayerName"), "Quaker");
    EXPECT_TRUE(RegValueExists(HKLM, Config, "PlayerName"));
    EXPECT_EQ(GetSubKeyName(HKLM, "", 0), "SOFTWARE");
    EXPECT_EQ(GetSubKeyName(HKLM, "SOFTWARE", 0), "Ondrevik");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 0), "Default settings");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 1), "");
    EXPECT_FALSE(RegValueExists(HKLM, Root, "PlayerName"));  // values belong to their own key
}

TEST(Regunit, WritesTheFixed255ByteForm) {
    kr::test::TempHome home;
    WriteRegString(HKLM, Config, "PlayerName", "Quaker");
    WriteRegBool(HKLM, Config, "MLook", true);
    WriteRegBool(HKLM, Config, "NOSound", false);
    WriteRegString(HKLM, Config, "Long", std::string(254, 'x'));
    WriteRegString(HKLM, Config, "Huge", std::string(10000, 'y'));
    WriteRegString(HKLM, Config, "Empty", "");

    RawStore raw(home.StoreFile());
    const long long key = raw.KeyId(Config);
    auto data = [&](const std::string& name) {
        return raw.Bytes("SELECT data FROM value WHERE key = " + std::to_string(key) + " AND name = ?", {name});
    };
    auto block = [](const std::string& text) { return text + std::string(255 - text.size(), '\0'); };
    EXPECT_EQ(data("PlayerName"), block("Quaker"));
    EXPECT_EQ(data("MLook"), block("True"));
    EXPECT_EQ(data("NOSound"), block("False"));
    EXPECT_EQ(data("Long"), block(std::string(254, 'x')));
    EXPECT_EQ(data("Huge"), block(std::string(254, 'y')));
    EXPECT_EQ(data("Empty"), std::string(255, '\0'));
    EXPECT_EQ(raw.Int("SELECT count(*) FROM value WHERE type <> 1", {}), 0);
    EXPECT_EQ(ReadRegString(HKLM, Config, "Huge"), std::string(254, 'y'));
}

// Values as another tool may have stored them: any length, any type.
TEST(Regunit, ReadsTakeTheBytesUpToTheFirstNul) {
    kr::test::TempHome home;
    WriteRegString(HKLM, Config, "Own", "5");
    struct Case {
        std::string data;
        int type;
        std::string text;  // what ReadRegString gives
        bool exists;       // what RegValueExists gives
    };
    const std::string nul(1, '\0');
    const Case cases[] = {
        {"5" + nul, 1, "5", true},                        // the usual form: text and one NUL
        {"5" + std::string(254, '\0'), 1, "5", true},     // our own form
        {"ab" + nul + "cd" + nul, 1, "ab", true},         // stops at the first NUL
        {"abc", 1, "ab", true},                           // no NUL: all bytes but the last
        {"x", 1, "", true},
        {"", 1, "", true},
        {std::string(255, 'a'), 1, std::string(254, 'a'), true},
        {std::string(256, 'a'), 1, "", false},            // longer than 255 bytes: the read fails
        {"7" + std::string(255, '\0'), 1, "", false},
        {std::string(10000, 'z'), 1, "", false},
        {std::string("\x05\0\0\0", 4), 4, "\x05", true},  // REG_DWORD: the type is not examined
        {"True" + nul, 3, "True", true},                  // REG_BINARY
        {"\xff\xfe" + nul, 1, "\xff\xfe", true},
    };
    RawStore raw(home.StoreFile());
    const long long key = raw.KeyId(Config);
    for (const Case& c : cases) {
        raw.PutValue(key, "Other", c.type, c.data);
        SCOPED_TRACE(Printable(c.data.substr(0, 12)) + " (" + std::to_string(c.data.size()) + " bytes)");
        EXPECT_EQ(ReadRegString(HKLM, Config, "Other"), c.text);
        EXPECT_EQ(RegValueExists(HKLM, Config, "Other"), c.exists);
        EXPECT_EQ(ReadRegBool(HKLM, Config, "Other"), c.text == "True");
    }
    // A digit written by another tool reads exactly as our own form of it.
    raw.PutValue(key, "Other", 1, "5" + nul);
    EXPECT_EQ(ReadRegString(HKLM, Config, "Other"), ReadRegString(HKLM, Config, "Own"));
}

TEST(Regunit, ReadRegBoolIsTrueOnlyForExactlyTrue) {
    kr::test::TempHome home;
    struct Case { const char* text; bool flag; };
    for (const Case& c : {Case{"True", true}, Case{"true", false}, Case{"TRUE", false}, Case{"True ", false},
                          Case{" True", false}, Case{"Tru", false}, Case{"False", false}, Case{"1", false},
                          Case{"", false}}) {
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

TEST(Regunit, SubkeysEnumerateInCaseInsensitiveNameOrder) {
    kr::test::TempHome home;
    for (const char* name : {"beta", "Alpha", "gamma", "ALPHA2", "Zulu", "_under", "10", "9"})
        WriteRegString(HKLM, Root + "\\" + name, "GameType", "0");
    const std::vector<std::string> expected = {"10", "9", "_under", "Alpha", "ALPHA2", "beta", "gamma", "Zulu"};
    std::vector<std::string> walked;
    for (int i = 0; !GetSubKeyName(HKLM, Root, i).empty(); ++i) walked.push_back(GetSubKeyName(HKLM, Root, i));
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 8), "");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 1000), "");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, -1), "");
    EXPECT_EQ(GetSubKeyName(HKLM, Root + "\\Missing", 0), "");
    EXPECT_EQ(GetSubKeyName(HKLM, Root + "\\beta", 0), "");  // a key without subkeys

    // The same order after the store is opened again.
    kr::UseRegistryFile(home.StoreFile());
    for (int i = 0; i < 8; ++i) EXPECT_EQ(GetSubKeyName(HKLM, Root, i), expected[static_cast<std::size_t>(i)]);
}

// A name that needs more than 254 bytes does not fit the 255-byte buffer: the
// walk ends at its index. Only another tool can store such a name.
TEST(Regunit, SubkeyNameTooLongForTheBufferReadsEmpty) {
    kr::test::TempHome home;
    WriteRegString(HKLM, Root + "\\a", "GameType", "0");
    WriteRegString(HKLM, Root + "\\z", "GameType", "0");
    RawStore raw(home.StoreFile());
    const long long root = raw.KeyId(Root);
    raw.AddKey(root, "m" + std::string(254, 'x'));  // 255 bytes
    raw.AddKey(root, "b" + std::string(253, 'x'));  // 254 bytes: fits
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 0), "a");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 1), "b" + std::string(253, 'x'));
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 2), "");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 3), "z");
    // The count knows every subkey, named or not.
    EXPECT_EQ(CountSubKeys(HKLM, Root), 4);
    EXPECT_EQ(CountSubKeys(HKLM, Root + "\\a"), 0);
    EXPECT_EQ(CountSubKeys(HKLM, Root + "\\missing"), 0);
}

TEST(Regunit, DeleteRegKeyRemovesTheWholeBranch) {
    kr::test::TempHome home;
    WriteRegString(HKLM, Root, "QuakeDir", "/games/quake");
    WriteRegString(HKLM, Config, "PlayerName", "Quaker");
    WriteRegString(HKLM, Config + "\\Deeper\\Deepest", "", "x");
    WriteRegString(HKLM, Root + "\\Second", "PlayerName", "Other");
    WriteRegString(HKLM, "SOFTWARE\\Ondrevik\\Sibling", "Keep", "yes");

    DeleteRegKey(HKLM, Config);
    EXPECT_EQ(ReadRegString(HKLM, Config, "PlayerName"), "");
    EXPECT_EQ(ReadRegString(HKLM, Config + "\\Deeper\\Deepest", ""), "");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 0), "Second");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 1), "");
    EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), "/games/quake");

    DeleteRegKey(HKLM, Root);
    for (const auto& path : {Root, Root + "\\Second"}) {
        EXPECT_EQ(GetSubKeyName(HKLM, path, 0), "");
        EXPECT_FALSE(RegValueExists(HKLM, path, "QuakeDir"));
        EXPECT_FALSE(RegValueExists(HKLM, path, "PlayerName"));
    }
    EXPECT_EQ(GetSubKeyName(HKLM, "SOFTWARE\\Ondrevik", 0), "Sibling");
    EXPECT_EQ(ReadRegString(HKLM, "SOFTWARE\\Ondrevik\\Sibling", "Keep"), "yes");

    // No trace is left in the file: only the root, SOFTWARE, Ondrevik and Sibling rows.
    RawStore raw(home.StoreFile());
    EXPECT_EQ(raw.Int("SELECT count(*) FROM key", {}), 4);
    EXPECT_EQ(raw.Int("SELECT count(*) FROM value", {}), 1);

    // Deleting what is not there, or the root itself, changes nothing.
    DeleteRegKey(HKLM, Root);
    DeleteRegKey(HKLM, "");
    EXPECT_EQ(GetSubKeyName(HKLM, "", 0), "SOFTWARE");
    EXPECT_EQ(raw.Int("SELECT count(*) FROM key", {}), 4);

    // The key can be written again after its deletion.
    WriteRegString(HKLM, Config, "PlayerName", "Again");
    EXPECT_EQ(ReadRegString(HKLM, Config, "PlayerName"), "Again");
}

TEST(Regunit, EmptyValueNameIsTheDefaultValue) {
    kr::test::TempHome home;
    const std::string key = "SOFTWARE\\Classes\\htmlfile\\shell\\open\\command";
    EXPECT_FALSE(RegValueExists(HKLM, key, ""));
    WriteRegString(HKLM, key, "", "browser %1");
    WriteRegString(HKLM, key, "Other", "named");
    EXPECT_EQ(ReadRegString(HKLM, key, ""), "browser %1");
    EXPECT_TRUE(RegValueExists(HKLM, key, ""));
    DeleteRegValue(HKLM, key, "");
    EXPECT_FALSE(RegValueExists(HKLM, key, ""));
    EXPECT_EQ(ReadRegString(HKLM, key, "Other"), "named");
}

TEST(Regunit, DeleteRegValueRemovesOneValue) {
    kr::test::TempHome home;
    WriteRegString(HKLM, Config, "ServerName", "srv");
    WriteRegString(HKLM, Config, "PlayerName", "Quaker");
    DeleteRegValue(HKLM, Config, "servername");
    EXPECT_FALSE(RegValueExists(HKLM, Config, "ServerName"));
    EXPECT_EQ(ReadRegString(HKLM, Config, "PlayerName"), "Quaker");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 0), "Default settings");  // the key stays
    DeleteRegValue(HKLM, Config, "ServerName");                      // gone already: nothing happens
    DeleteRegValue(HKLM, Root + "\\Missing", "PlayerName");
    EXPECT_EQ(ReadRegString(HKLM, Config, "PlayerName"), "Quaker");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 1), "");  // no key was created
}

TEST(Regunit, NamesAreCaseInsensitiveAndKeepTheirCase) {
    kr::test::TempHome home;
    WriteRegString(HKLM, Root + "\\Default Settings", "PlayerName", "one");
    WriteRegString(HKLM, "software\\ONDREVIK\\kestrune\\DEFAULT settings", "PLAYERNAME", "two");
    EXPECT_EQ(ReadRegString(HKLM, Root + "\\default settings", "playername"), "two");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 0), "Default Settings");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 1), "");
    EXPECT_EQ(GetSubKeyName(HKLM, "", 0), "SOFTWARE");
    RawStore raw(home.StoreFile());
    EXPECT_EQ(raw.Int("SELECT count(*) FROM value", {}), 1);
    EXPECT_EQ(raw.Bytes("SELECT name FROM value"), "PlayerName");
}

// Key paths, value names and texts pass through 255-byte buffers: more than
// 254 bytes are cut, never inside a UTF-8 sequence.
TEST(Regunit, LongPathsNamesAndTextsAreCutAt254Bytes) {
    kr::test::TempHome home;
    const std::string euro = "\xE2\x82\xAC";
    struct Case { std::string text; std::string stored; };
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

    const std::string longName = std::string(252, 'n') + euro + "tail";  // 259 bytes
    WriteRegString(HKLM, Config, longName, "v");
    EXPECT_EQ(ReadRegString(HKLM, Config, longName), "v");
    EXPECT_EQ(ReadRegString(HKLM, Config, std::string(252, 'n')), "v");  // what was stored
    RawStore raw(home.StoreFile());
    EXPECT_EQ(raw.Int("SELECT max(length(CAST(name AS BLOB))) FROM value", {}), 252);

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

TEST(Regunit, TextsThatAreNotUtf8RoundTrip) {
    kr::test::TempHome home;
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
