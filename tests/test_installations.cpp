// SPDX-License-Identifier: GPL-3.0-or-later
// The installations of Quake found on this system: the reader of Steam's
// key-value files, the Steam libraries with the original and the re-release,
// the other places players have the game, each found once.
#include "FileHelpers.h"
#include "GameData.h"
#include "SteamTree.h"
#include "TempHome.h"
#include "platform/installations.h"
#include "platform/vdf.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using kr::platform::Installation;
using kr::platform::ReadVdf;
using kr::platform::VdfChild;
using kr::platform::VdfValue;
using kr::test::WriteBytes;

namespace {

TEST(Vdf, ReadsBlocksValuesCommentsEscapesAndConditions) {
    const auto read = ReadVdf("// written by Steam\n"
                              "\"AppState\"\n{\n"
                              "\t\"appid\"\t\"2310\"\n"
                              "\t\"installdir\" \"Quake \\\"1996\\\"\" [$LINUX]\n"
                              "\t\"path\" \"C:\\\\Games\\\\Steam\\n\"\n"
                              "\tbare word // a comment after a value\n"
                              "\t\"UserConfig\" { \"language\" \"english\" }\n"
                              "}\n");
    ASSERT_TRUE(read.root) << read.error;
    const auto* state = VdfChild(*read.root, "appstate");  // keys in any case, as Steam reads them
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->block);
    EXPECT_EQ(VdfValue(*state, "AppID"), "2310");
    EXPECT_EQ(VdfValue(*state, "installdir"), "Quake \"1996\"");
    EXPECT_EQ(VdfValue(*state, "path"), "C:\\Games\\Steam\n");
    EXPECT_EQ(VdfValue(*state, "bare"), "word");
    EXPECT_EQ(VdfValue(*state, "UserConfig"), "");  // a block is no value
    ASSERT_NE(VdfChild(*state, "UserConfig"), nullptr);
    EXPECT_EQ(VdfValue(*VdfChild(*state, "UserConfig"), "language"), "english");
    EXPECT_EQ(VdfChild(*state, "missing"), nullptr);
}

TEST(Vdf, RefusesDamagedTextsWithAReason) {
    kr::platform::VdfLimits small;
    small.maxBytes = 64;
    small.maxDepth = 2;
    small.maxEntries = 3;
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"\"a\" \"b", "a text without its closing '\"'"},
        {"\"a\" { \"b\" \"c\"", "a block without its '}'"},
        {"\"a\" \"b\" }", "a '}' without its block"},
        {"{ \"b\" \"c\" }", "a block without a key"},
        {"\"a\"", "the key \"a\" without a value"},
        {"\"a\" [$WIN32 \"b\"", "a condition without its ']'"},
        {"a { b { c { d e } } }", "blocks nested deeper than 2"},
        {"a b c d e f g h", "more than 3 entries"},
        {"a \"0123456789012345678901234567890123456789012345678901234567890123456789\"",
         "the file is larger than 64 bytes"},
    };
    for (const auto& c : cases) {
        const auto read = ReadVdf(c.text, small);
        EXPECT_FALSE(read.root) << c.text;
        EXPECT_EQ(read.error.substr(0, std::string(c.reason).size()), c.reason) << c.text << ": " << read.error;
    }
    EXPECT_TRUE(ReadVdf("").root);  // an empty file holds no entries
}

// Steam's own folder and ~/.steam/steam (a link to it) are one; its second
// library holds Quake, whose original and re-release are two game folders.
TEST(Installations, EverySteamLibraryWithTheOriginalAndTheRereleaseOnce) {
    kr::test::TempHome home;
    const kr::test::SteamTree steam = kr::test::MakeSteamTree(home.Root());
    kr::platform::InstallationPlaces places;
    places.home = home.Root().string();
    const std::vector<Installation> expected = {
        {"Steam", "Quake", steam.original.string()},
        {"Steam", "Quake, 2021 re-release", steam.rerelease.string()},
    };
    EXPECT_EQ(kr::platform::FindInstallations(places), expected);
    EXPECT_EQ(kr::platform::InstallationText(expected[0]), "Steam: Quake  (" + steam.original.string() + ")");

    // The same libraries in the file Steam wrote before 2021: the path is the number's value.
    WriteBytes(steam.steam / "steamapps/libraryfolders.vdf",
               "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\"1625000000\"\n\t\"ContentStatsID\"\t\"-1\"\n"
               "\t\"1\"\t\"" +
                   steam.library.string() + "\"\n}\n");
    EXPECT_EQ(kr::platform::SteamLibraries(steam.steam.string()),
              (std::vector<std::string>{steam.steam.string(), steam.library.string()}));
    EXPECT_EQ(kr::platform::FindInstallations(places), expected);

    // An installdir that leads out of steamapps/common is no folder of Quake's.
    WriteBytes(steam.library / "steamapps/appmanifest_2310.acf", "\"AppState\" { \"installdir\" \"../../..\" }");
    EXPECT_EQ(kr::platform::SteamQuakeFolder(steam.library.string()), "");
    EXPECT_TRUE(kr::platform::FindInstallations(places).empty());
}

TEST(Installations, TheOtherPlacesPlayersHaveTheGame) {
    kr::test::TempHome home;
    const fs::path& root = home.Root();
    const auto game = [](const fs::path& dir, const char* pak = "id1/pak0.pak") {
        WriteBytes(dir / pak, kr::test::PakBytes({}));
        return dir.string();
    };
    // The Flatpak Steam, its library being its own folder.
    const fs::path flatpakSteam = root / ".var/app/com.valvesoftware.Steam/.local/share/Steam";
    WriteBytes(flatpakSteam / "steamapps/libraryfolders.vdf",
               "\"libraryfolders\" { \"0\" { \"path\" \"" + flatpakSteam.string() + "\" } }");
    WriteBytes(flatpakSteam / "steamapps/appmanifest_2310.acf", "\"AppState\" { \"installdir\" \"Quake\" }");
    const std::string flatpak = game(flatpakSteam / "steamapps/common/Quake", "Id1/Pak0.pak");
    // Heroic's list of GOG games, and the GOG folders of the home.
    const std::string heroic = game(root / "Heroic/Quake The Offering");
    WriteBytes(root / ".config/heroic/gog_store/installed.json",
               "{\"installed\":[{\"appName\":\"1435828198\",\"install_path\": \"" + heroic +
                   "\",\"platform\":\"windows\"},{\"install_path\":\"/nowhere\"}]}");
    const std::string gog = game(root / "GOG Games/Quake");
    const std::string gogRerelease = game(root / "GOG Games/Quake/rerelease");
    fs::create_directories(root / "GOG Games/Doom/id1");  // no Quake's name, not searched
    // game-data-packager's folder, the engines' own ones (one without the game), a folder chosen before.
    const std::string system = game(root / "usr/share/games/quake");
    const std::string spasm = game(root / ".quakespasm");
    fs::create_directories(root / ".vkquake/id1");
    const std::string chosen = game(root / "Old CD/QUAKE", "ID1/PAK0.PAK");

    kr::platform::InstallationPlaces places{root.string(),
                                            root.string(),
                                            {system, (root / "missing").string()},
                                            {chosen, gog}};
    const std::vector<Installation> expected = {
        {"Steam", "Quake", flatpak},
        {"Heroic", "Quake", heroic},
        {"GOG", "Quake", gog},
        {"GOG", "Quake, 2021 re-release", gogRerelease},
        {"game-data-packager", "Quake", system},
        {"quakespasm's folder", "Quake", spasm},
        {"Chosen before", "Quake", chosen},
    };
    EXPECT_EQ(kr::platform::FindInstallations(places), expected);
    EXPECT_EQ(kr::platform::HeroicInstallPaths("{\"install_path\" : \"/a\\/b \\\"c\\\"\", \"install_path\": 3}"),
              std::vector<std::string>{"/a/b \"c\""});
}

}  // namespace
