// SPDX-License-Identifier: GPL-3.0-or-later
#include "SteamTree.h"

#include "FileHelpers.h"
#include "GameData.h"
#include "QuakeData.h"

namespace fs = std::filesystem;

namespace kr::test {

// Builds a fake Steam installation on disk and reads folder trees back as a map, so that a test
// can take one Snapshot before an action and one after and compare them. MakeSteamTree derives
// each path from home and returns the four main ones.
SteamTree MakeSteamTree(const fs::path& home) {
    SteamTree tree;
    tree.steam = home / ".local/share/Steam";
    tree.library = home / "Games Disk/SteamLibrary";
    tree.original = tree.library / "steamapps/common/Quake";
    tree.rerelease = tree.original / "rerelease";
    WriteBytes(tree.steam / "steamapps/libraryfolders.vdf",
               "\"libraryfolders\"\n{\n"
               "\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" +
                   tree.steam.string() +
                   "\"\n\t\t\"label\"\t\t\"\"\n"
                   "\t\t\"apps\"\n\t\t{\n\t\t\t\"228980\"\t\t\"123\"\n\t\t}\n\t}\n"
                   "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" +
                   tree.library.string() +
                   "\"\n\t\t\"label\"\t\t\"Games\"\n"
                   "\t\t\"apps\"\n\t\t{\n\t\t\t\"2310\"\t\t\"1186\"\n\t\t}\n\t}\n}\n");
    WriteBytes(tree.library / "steamapps/appmanifest_2310.acf",
               "\"AppState\"\n{\n\t\"appid\"\t\t\"2310\"\n\t\"name\"\t\t\"Quake\"\n"
               "\t\"installdir\"\t\t\"Quake\"\n\t\"StateFlags\"\t\t\"4\"\n}\n");
    fs::create_directories(home / ".steam");
    // The link's parent folder has to exist first. A second call on the same home throws here,
    // because the link is already there.
    fs::create_directory_symlink(tree.steam, home / ".steam/steam");
    WriteMinimalQuakeData(tree.original / "ID1", true);
    WriteBytes(tree.original / "ID1/PAK0.PAK", PakBytes({{"default.cfg", "echo from the pak\n"}}));
    WriteBytes(tree.original / "README.TXT", "Quake\r\n");
    WriteMinimalQuakeData(tree.rerelease / "id1");
    // The echo line differs from the one in the original's pak, so a test can tell which of the
    // two was read.
    WriteBytes(tree.rerelease / "id1/pak0.pak", PakBytes({{"default.cfg", "echo from the re-release\n"}}));
    fs::create_directories(tree.rerelease / "hipnotic");
    return tree;
}

std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().lexically_relative(dir).string();
        // symlink_status looks at the link itself, and links are tested first: following them
        // would list a link to a folder as "<folder>" and hide a changed target. Keys are relative
        // to dir, such as "ID1/PAK0.PAK".
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status)) entries[name] = "-> " + fs::read_symlink(it->path()).string();
        else if (fs::is_directory(status)) entries[name] = "<folder>";
        else entries[name] = ReadBytes(it->path());
    }
    return entries;
}

}  // namespace kr::test
