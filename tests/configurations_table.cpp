// SPDX-License-Identifier: GPL-3.0-or-later
// Names of configurations without windows: the checks of a typed name, and
// the lookups in the registry's enumeration order, on the store of the
// platform (the Windows build runs them on the registry).
#include "ConfigNames.h"
#include "FreshTree.h"
#include "SettingsNames.h"
#include "regunit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kr;

namespace {

// Creates configuration keys the way the launcher does: a value under each.
void SeedNames(const std::vector<std::string>& names) {
    for (const auto& name : names) WriteRegString(HKEY_LOCAL_MACHINE, RootKeyPath + "\\" + name, "PlayerName", name);
}

std::vector<std::string> NamesInTheTree() {
    std::vector<std::string> names;
    for (int i = 0;; ++i) {
        std::string name = GetSubKeyName(HKEY_LOCAL_MACHINE, RootKeyPath, i);
        if (name.empty()) return names;
        names.push_back(name);
    }
}

}  // namespace

TEST(ConfigNames, RefusesOnlyNamesThatBreakTheTree) {
    const std::size_t longest = 254 - RootKeyPath.size() - 1;  // the key path just fits
    struct Case {
        std::string name;
        bool refused;
    } cases[] = {
        {"", true},
        {"a\\b", true},
        {"\\", true},
        {"trailing\\", true},
        {std::string(longest, 'x'), false},
        {std::string(longest + 1, 'x'), true},
        {std::string(longest - 1, 'x') + "\xc3\xa9", true},  // 2 bytes: one too many
        {" ", false},
        {"  leading and trailing  ", false},
        {"Default settings", false},
        {"Deathmatch / CTF: 1.06 \"fast\"", false},
        {"K\xc3\xa4se", false},
    };
    for (const auto& c : cases) {
        const std::string problem = NameProblem(c.name);
        EXPECT_EQ(!problem.empty(), c.refused) << "name of " << c.name.size() << " bytes: " << c.name;
    }
    // Each refusal is one plain sentence or two, ending in a full stop.
    for (const std::string& name : {std::string(), std::string("a\\b"), std::string(longest + 1, 'x')}) {
        const std::string problem = NameProblem(name);
        ASSERT_FALSE(problem.empty());
        EXPECT_EQ(problem.back(), '.');
    }
}

// One rule for "the same configuration name": the store's own fold, so that
// two names are the same exactly when they name one key.
TEST(ConfigNames, SameNameIsTheStoresFoldOfEveryLetter) {
    const struct {
        std::string a, b;
        bool same;
    } cases[] = {
        {"Alpha", "aLPHA", true},
        {"\xc3\x89t\xc3\xa9", "\xc3\xa9t\xc3\xa9", true},  // Été, été
        {"\xc3\x89"
         "clair",
         "\xc3\xa9"
         "CLAIR",
         true},                                                                          // Éclair, éCLAIR
        {"\xd0\x9a\xd0\xb2\xd0\xb0\xd0\xba", "\xd0\xba\xd0\x92\xd0\x90\xd0\x9a", true},  // Квак, кВАК
        {"Stra\xc3\x9f"
         "e",
         "STRASSE", false},        // no folding of one letter into two
        {"e", "\xc3\xa9", false},  // accents count
        {"Alpha", "Alpha ", false},
        {"\xff"
         "A",
         "\xff"
         "a",
         true},  // bytes that are no UTF-8
        {"\xff", "\xfe", false},
        {"", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameName(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(SameName(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
    // The store agrees: names it takes for one key are the same name.
    kr::test::FreshTree tree;
    SeedNames({"\xc3\x89t\xc3\xa9", "Stra\xc3\x9f"
                                    "e"});
    WriteRegString(HKEY_LOCAL_MACHINE, RootKeyPath + "\\\xc3\xa9T\xc3\x89", "PlayerName", "x");
    WriteRegString(HKEY_LOCAL_MACHINE, RootKeyPath + "\\STRASSE", "PlayerName", "x");
    EXPECT_EQ(NamesInTheTree(), (std::vector<std::string>{"STRASSE",
                                                          "Stra\xc3\x9f"
                                                          "e",
                                                          "\xc3\x89t\xc3\xa9"}));
    EXPECT_EQ(EnumerationPosition("\xc3\xa9T\xc3\xa9"), 2);
}

TEST(ConfigNames, LooksUpNamesInEnumerationOrderIgnoringCase) {
    kr::test::FreshTree tree;
    EXPECT_EQ(EnumerationPosition("Default settings"), -1);  // no tree at all
    SeedNames({"Default settings", "beta", "Alpha"});
    EXPECT_EQ(NamesInTheTree(), (std::vector<std::string>{"Alpha", "beta", "Default settings"}));
    EXPECT_EQ(EnumerationPosition("Alpha"), 0);
    EXPECT_EQ(EnumerationPosition("ALPHA"), 0);
    EXPECT_EQ(EnumerationPosition("Beta"), 1);
    EXPECT_EQ(EnumerationPosition("default SETTINGS"), 2);
    EXPECT_EQ(EnumerationPosition("Default settings "), -1);  // blanks count
    EXPECT_EQ(EnumerationPosition("Gamma"), -1);
    EXPECT_EQ(EnumerationPosition(""), -1);
    EXPECT_TRUE(NameExists("bEtA"));
    EXPECT_FALSE(NameExists("Bet"));
}

// The position to store is found among the list's names, with no walk of the
// store, and is the position the store enumerates the name at.
TEST(ConfigNames, SelectedConfigIsTheStoresEnumerationPositionOfTheSelectedEntry) {
    kr::test::FreshTree tree;
    // In the list's order: start-up's, then two appended by New.
    // NOLINTBEGIN(bugprone-suspicious-missing-comma): "\xc3\xa9" "clair" is one name
    const std::vector<std::string> list = {"Alpha",
                                           "beta",
                                           "Default settings",
                                           "\xc3\x89t\xc3\xa9",
                                           "_under",
                                           "Zeta",
                                           "a",
                                           "[x]",
                                           "\xc3\xa9"
                                           "clair",
                                           "1st"};
    // NOLINTEND(bugprone-suspicious-missing-comma)
    SeedNames(list);
    for (std::size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(SelectedConfigValue(list, static_cast<int>(i)), std::to_string(EnumerationPosition(list[i])))
            << list[i];
    EXPECT_EQ(SelectedConfigValue(list, -1), "-1");
    EXPECT_EQ(SelectedConfigValue({}, 0), "-1");
    EXPECT_EQ(SelectedConfigValue({"b", "A", "c"}, 0), "1");
}
