// SPDX-License-Identifier: GPL-3.0-or-later
// The registry as the Windows store keeps it: what the 16-bit calls see of our
// values, values in the usual 16-bit form read as our own, and a tree that
// cannot be written.
#include "FreshTree.h"
#include "regunit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string Config = "SOFTWARE\\Ondrevik\\Kestrune\\Default settings";

struct Raw {
    DWORD type = 0;
    std::vector<BYTE> data;
};

// A value as the registry holds it, read with the 16-bit call.
Raw RawValue(const std::wstring& key, const std::wstring& name) {
    Raw raw;
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return raw;
    DWORD size = 0;
    RegQueryValueExW(handle, name.c_str(), nullptr, &raw.type, nullptr, &size);
    raw.data.resize(size);
    RegQueryValueExW(handle, name.c_str(), nullptr, &raw.type, raw.data.data(), &size);
    RegCloseKey(handle);
    return raw;
}

void PutRaw(const std::wstring& key, const std::wstring& name, DWORD type, const void* data, DWORD size) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(handle, name.c_str(), 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(handle);
}

class RegistryStore : public ::testing::Test {
protected:
    kr::test::FreshTree tree;
    std::wstring config = tree.Key() + L"\\SOFTWARE\\Ondrevik\\Kestrune\\Default settings";
};

}  // namespace

TEST_F(RegistryStore, OurValuesAreThe255ByteBlockAs16BitText) {
    WriteRegString(HKEY_LOCAL_MACHINE, Config, "PlayerName", "Qu\xC3\xA4ker");  // "Quäker"
    const Raw raw = RawValue(config, L"PlayerName");
    EXPECT_EQ(raw.type, static_cast<DWORD>(REG_SZ));
    // The 255-byte block holds "Quäker" in 7 bytes and 248 NULs: 254 code units.
    std::vector<BYTE> expected(508, 0);
    const std::u16string text = u"Qu\u00e4ker";
    for (std::size_t i = 0; i < text.size(); ++i) expected[2 * i] = static_cast<BYTE>(text[i]);
    EXPECT_EQ(raw.data, expected);
}

TEST_F(RegistryStore, TheUsual16BitFormReadsAsOurOwn) {
    const wchar_t digit[] = L"5";  // the text and one NUL: 4 bytes
    PutRaw(config, L"NumOfPlayers", REG_SZ, digit, sizeof digit);
    PutRaw(config, L"Expand", REG_EXPAND_SZ, L"%TEMP%", 14);
    const wchar_t letters[] = L"\u00e9t\u00e9";
    PutRaw(config, L"Letters", REG_SZ, letters, sizeof letters);
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, Config, "NumOfPlayers"), "5");
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, Config, "Expand"), "%TEMP%");
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, Config, "Letters"), "\xC3\xA9t\xC3\xA9");
}

// Values as the 8-bit releases stored them: 255 characters, the text and NULs.
// Letters beyond ASCII make them longer than 255 bytes in UTF-8; they still read.
TEST_F(RegistryStore, ValuesOfThe8BitReleasesRead) {
    std::u16string old = u"J\u00f6rg M\u00fcller";
    old.resize(255, u'\0');
    PutRaw(config, L"PlayerName", REG_SZ, old.data(), 510);
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, Config, "PlayerName"), "J\xC3\xB6rg M\xC3\xBCller");
    EXPECT_TRUE(RegValueExists(HKEY_LOCAL_MACHINE, Config, "PlayerName"));

    std::u16string full(254, u'\u00e9');  // 254 letters and a NUL: 509 bytes in UTF-8
    full.resize(255, u'\0');
    PutRaw(config, L"Full", REG_SZ, full.data(), 510);
    EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE, Config, "Full"));

    old.resize(256, u'\0');  // 256 characters did not fit for them either
    PutRaw(config, L"Longer", REG_SZ, old.data(), 512);
    EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE, Config, "Longer"));
}

// A text without a closing NUL, as another tool may store one, is stored with
// its own code units and no more, whatever memory follows it (a large one lies
// in fresh, zeroed pages).
TEST_F(RegistryStore, ATextWithoutAClosingNulIsStoredAsItIs) {
    const kr::store::KeyPath path = {"SOFTWARE", "Ondrevik", "Kestrune", "Default settings"};
    for (const std::size_t length : {std::size_t{1}, std::size_t{255}, std::size_t{300000}}) {
        SCOPED_TRACE(length);
        const std::string text(length, 'z');
        tree.Other().WriteValue(path, "Text", REG_SZ, text);
        EXPECT_EQ(RawValue(config, L"Text").data.size(), 2 * length);
        EXPECT_TRUE(tree.Other().ValueData(path, "Text") == text);  // not printed: it may be long
    }
}

// The settings below HKEY_LOCAL_MACHINE\SOFTWARE lie in the registry's 32-bit
// view on 64-bit Windows (SOFTWARE\Wow6432Node as 64-bit programs see it),
// where the 32-bit programs find them, from the 64-bit build too. 32-bit
// Windows has one view only.
TEST_F(RegistryStore, TheSettingsLieInThe32BitViewOn64BitWindows) {
    BOOL wow64 = FALSE;
    if (sizeof(void*) == 4 && !(IsWow64Process(GetCurrentProcess(), &wow64) && wow64))
        GTEST_SKIP() << "32-bit Windows: the registry has one view";
    const std::string base = "SOFTWARE\\Kestrune tests " + std::to_string(GetCurrentProcessId());
    const std::wstring wideBase(base.begin(), base.end());
    const std::wstring redirected = L"SOFTWARE\\Wow6432Node" + wideBase.substr(8);
    kr::UseRegistryBranch(HKEY_LOCAL_MACHINE, base);
    WriteRegString(HKEY_LOCAL_MACHINE, Config, "PlayerName", "Quaker");
    const auto exists64 = [](const std::wstring& key) {
        HKEY handle = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &handle) != ERROR_SUCCESS)
            return false;
        RegCloseKey(handle);
        return true;
    };
    EXPECT_TRUE(exists64(redirected));
    EXPECT_FALSE(exists64(wideBase));
    kr::UseRegistryBranch(HKEY_LOCAL_MACHINE, "");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, redirected.c_str());
    RegDeleteKeyExW(HKEY_LOCAL_MACHINE, redirected.c_str(), KEY_WOW64_64KEY, 0);
    EXPECT_FALSE(exists64(redirected));
}

// A tree that cannot be changed: nothing is stored, reads give the failure
// answers, and the first failed change is reported once.
TEST_F(RegistryStore, ATreeThatCannotBeWrittenIsReportedOnce) {
    std::vector<std::string> reports;
    kr::SetStoreFailureHook([&](const std::string& message) { reports.push_back(message); });
    kr::UseRegistryBranch(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x7654321)), "");
    WriteRegString(HKEY_LOCAL_MACHINE, Config, "PlayerName", "Quaker");
    WriteRegBool(HKEY_LOCAL_MACHINE, Config, "MLook", true);
    DeleteRegKey(HKEY_LOCAL_MACHINE, Config);
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, Config, "PlayerName"), "");
    EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE, Config, "PlayerName"));
    EXPECT_FALSE(ReadRegBool(HKEY_LOCAL_MACHINE, Config, "MLook"));
    EXPECT_EQ(GetSubKeyName(HKEY_LOCAL_MACHINE, "", 0), "");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("cannot be saved"), std::string::npos) << reports[0];
    kr::SetStoreFailureHook({});
}
