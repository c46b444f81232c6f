// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/installations.h"

#include "platform/engines.h"
#include "platform/files.h"
#include "platform/vdf.h"
#include "text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

namespace kr::platform {

namespace {

// The files read here are small; a larger one is no file of theirs.
constexpr std::size_t MaxReadBytes = 4 * 1024 * 1024;
// A folder with more entries than this is not searched further.
constexpr std::size_t MaxFolderEntries = 2000;

// Nullopt stands alike for a file that is missing, not regular, unopenable or too large, so
// callers treat each as a place without data. An empty file gives an empty string instead.
std::optional<std::string> ReadSmallFile(const std::string& path) {
    const auto found = FindPath(path);
    if (!found) return std::nullopt;
    std::error_code ec;
    // Links to a file pass, since the check follows them. A named pipe must not get through:
    // opening one to read waits until somebody writes.
    if (!std::filesystem::is_regular_file(FilePath(*found), ec)) return std::nullopt;
    std::FILE* file = OpenFile(*found, "rb");
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[8192];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.append(buffer, got);
        // Stopping here bounds the memory to one buffer beyond the limit. The test after the loop
        // then refuses the file whole, so no caller parses a text cut in the middle; exactly 4 MiB
        // is still taken.
        if (bytes.size() > MaxReadBytes) break;
    }
    std::fclose(file);
    if (bytes.size() > MaxReadBytes) return std::nullopt;
    return bytes;
}

std::optional<VdfNode> ReadVdfFile(const std::string& path) {
    const auto text = ReadSmallFile(path);
    if (!text) return std::nullopt;
    VdfRead read = ReadVdf(*text);
    // The root is a member of a local, which a plain return would copy; hence the explicit move.
    return std::move(read.root);
}

// The folder as the system finds it, links resolved, for telling two names
// of one folder apart.
std::string SameFolderKey(const std::string& dir) {
    // The weak form also accepts a path whose last parts do not exist. On an error the text as
    // given becomes the key, so two names of that folder then count as different.
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(FilePath(dir), ec);
    return ec ? dir : PathText(canonical);
}

// Both sides are lowered, so "QUAKE" and "Quake" both match "quake".
bool ContainsNoCase(const std::string& text, const std::string& part) {
    return AsciiLower(text).find(AsciiLower(part)) != std::string::npos;
}

// The sub-folders of dir whose name holds "quake", sorted.
std::vector<std::string> QuakeFoldersIn(const std::string& dir) {
    std::vector<std::string> found;
    const auto names = ListDirectories(dir);
    // A folder that cannot be listed and one with too many entries both give an empty result; the
    // second is skipped whole, not searched up to the limit.
    if (!names || names->size() > MaxFolderEntries) return found;
    for (const std::string& name : *names)
        if (ContainsNoCase(name, "quake")) found.push_back(JoinPath(dir, name));
    return found;
}

// Gathers installations in the order they are offered. The first source to offer a folder names
// it, so the order of the calls in FindInstallations decides the labels.
class Collector {
public:
    // A game folder and, beside it, its re-release.
    void AddWithRerelease(const std::string& source, const std::string& dir) {
        // SteamQuakeFolder gives "" for a library without the game, and its result is passed on
        // unchecked.
        if (dir.empty()) return;
        Add(source, "Quake", dir);
        // Add tests this folder by itself, so the re-release can be listed even when dir holds no
        // installation of its own.
        if (const auto rerelease = FindPath(JoinPath(dir, "rerelease")))
            Add(source, "Quake, 2021 re-release", *rerelease);
    }

    void Add(const std::string& source, const std::string& title, const std::string& dir) {
        if (dir.empty() || !HoldsQuakeInstallation(dir)) return;
        const std::string onDisk = DirectoryOnDisk(dir);
        const std::string key = SameFolderKey(onDisk);
        // When ~/.steam/steam links to ~/.local/share/Steam, the game reached through either has
        // the same key, and the second offer ends here.
        if (std::find(keys_.begin(), keys_.end(), key) != keys_.end()) return;
        keys_.push_back(key);
        found_.push_back({source, title, onDisk});
    }

    // Moves the list out while keys_ stays filled, so it is the last call on a Collector.
    std::vector<Installation> Take() { return std::move(found_); }

private:
    std::vector<Installation> found_;
    // One key for each entry of found_, with links resolved; used for comparing, not for showing.
    std::vector<std::string> keys_;
};

}  // namespace

std::string InstallationText(const Installation& installation) {
    return installation.source + ": " + installation.title + "  (" + installation.dir + ")";
}

bool HoldsQuakeInstallation(const std::string& dir) {
    return !dir.empty() && HoldsGameData(dir) && FileTest(JoinPath(dir, "id1/pak0.pak"));
}

// The result holds at least steamRoot, also when the list file is missing or cannot be read.
std::vector<std::string> SteamLibraries(const std::string& steamRoot) {
    std::vector<std::string> libraries{steamRoot};
    const auto vdf = ReadVdfFile(JoinPath(steamRoot, "steamapps/libraryfolders.vdf"));
    const VdfNode* folders = vdf ? VdfChild(*vdf, "libraryfolders") : nullptr;
    if (!folders || !folders->block) return libraries;
    for (const VdfNode& entry : folders->children) {
        // Today's file: a block with "path" under each number; before 2021
        // the number's value was the path itself.
        const bool numbered = !entry.key.empty() && std::all_of(entry.key.begin(), entry.key.end(), [](char c) {
            // The cast matters: isdigit is undefined for a negative char, which a byte above 127
            // can be.
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        });
        // A key such as "12" names a library; "" or "a1" does not.
        if (!numbered) continue;
        const std::string path = entry.block ? VdfValue(entry, "path") : entry.value;
        // A relative path would be looked up from the working directory, which has nothing to do
        // with Steam.
        if (path.empty() || path[0] != '/') continue;
        // Compares the texts alone. A library listed under two names stays twice, and Collector
        // drops the repeated game.
        if (std::find(libraries.begin(), libraries.end(), path) == libraries.end()) libraries.push_back(path);
    }
    return libraries;
}

std::string SteamQuakeFolder(const std::string& library) {
    const auto acf = ReadVdfFile(JoinPath(library, "steamapps/appmanifest_2310.acf"));
    const VdfNode* state = acf ? VdfChild(*acf, "AppState") : nullptr;
    if (!state || !state->block) return {};
    const std::string installdir = VdfValue(*state, "installdir");
    // A folder name inside steamapps/common, nothing that leads out of it.
    if (installdir.empty() || installdir == "." || installdir == ".." ||
        installdir.find_first_of("/\\") != std::string::npos)
        return {};
    // The manifest alone does not count: the folder it names must be there too.
    const auto found = FindPath(JoinPath(library, "steamapps/common/" + installdir));
    return found && IsDirectory(*found) ? *found : std::string();
}

// Finds the quoted key wherever it stands in the text, at any depth. For {"install_path":
// "\/games\/Quake"} the result is /games/Quake.
std::vector<std::string> HeroicInstallPaths(const std::string& json) {
    // Only the texts of "install_path" keys are needed: no whole JSON reader.
    std::vector<std::string> paths;
    const std::string key = "\"install_path\"";
    std::size_t at = 0;
    while ((at = json.find(key, at)) != std::string::npos) {
        // Stepping past the key before any check lets each "continue" below search on from a later
        // place, so the loop ends.
        at += key.size();
        while (at < json.size() && std::isspace(static_cast<unsigned char>(json[at]))) ++at;
        // Without a colon the text was a value, not a key.
        if (at >= json.size() || json[at] != ':') continue;
        ++at;
        while (at < json.size() && std::isspace(static_cast<unsigned char>(json[at]))) ++at;
        // A value such as null or a number holds no path.
        if (at >= json.size() || json[at] != '"') continue;
        std::string path;
        bool closed = false;
        for (++at; at < json.size(); ++at) {
            const char c = json[at];
            if (c == '"') {
                closed = true;
                ++at;
                break;
            }
            if (c == '\\' && at + 1 < json.size()) {
                const char next = json[++at];
                path += next == '/' || next == '\\' || next == '"' ? next : '?';
                continue;
            }
            path += c;
        }
        // A text without its closing quote, as in a file cut short, is dropped.
        if (closed && !path.empty()) paths.push_back(path);
    }
    return paths;
}

std::vector<Installation> FindInstallations(const InstallationPlaces& places) {
    Collector found;
    // Without a home the paths below would not lead into any user's folder, so the whole group is
    // skipped.
    if (!places.home.empty()) {
        const std::string& home = places.home;
        // Flatpak gives a program its own home below ~/.var/app, so Steam's usual folder is looked
        // for there as well.
        const std::string flatpakSteam = JoinPath(home, ".var/app/com.valvesoftware.Steam");
        for (const std::string& root :
             {JoinPath(home, ".local/share/Steam"), JoinPath(home, ".steam/steam"),
              JoinPath(flatpakSteam, ".local/share/Steam"), JoinPath(flatpakSteam, "data/Steam")}) {
            if (!IsDirectory(root)) continue;
            for (const std::string& library : SteamLibraries(root))
                found.AddWithRerelease("Steam", SteamQuakeFolder(library));
        }
        for (const std::string& config :
             {JoinPath(home, ".config/heroic"), JoinPath(home, ".var/app/com.heroicgameslauncher.hgl/config/heroic")}) {
            const auto json = ReadSmallFile(JoinPath(config, "gog_store/installed.json"));
            if (!json) continue;
            for (const std::string& path : HeroicInstallPaths(*json))
                if (!path.empty() && path[0] == '/') found.AddWithRerelease("Heroic", path);
        }
        // Also finds games in this folder that installed.json does not name.
        for (const std::string& dir : QuakeFoldersIn(JoinPath(home, "Games/Heroic")))
            found.AddWithRerelease("Heroic", dir);
        for (const std::string& dir : QuakeFoldersIn(JoinPath(home, "GOG Games"))) found.AddWithRerelease("GOG", dir);
        for (const std::string& dir : QuakeFoldersIn(JoinPath(home, "Games"))) found.AddWithRerelease("Games", dir);
    }
    for (const std::string& dir : places.systemFolders) found.AddWithRerelease("game-data-packager", dir);
    if (!places.engineHome.empty()) {
        // These folders go through Add directly, so no "rerelease" folder is looked for in them.
        // An engine with an empty userFolder is passed over, as the joined path would name no
        // folder of its own.
        for (const KnownEngine& engine : KnownEngines())
            if (*engine.userFolder)
                found.Add(std::string(engine.name) + "'s folder", "Quake",
                          JoinPath(places.engineHome, engine.userFolder));
        found.Add("ironwail's folder", "Quake", JoinPath(places.engineHome, ".ironwail"));
    }
    // Last, so that a chosen folder which a store also has keeps the store's label.
    for (const std::string& dir : places.added) found.AddWithRerelease("Chosen before", dir);
    return found.Take();
}

namespace {

// Nullopt means the built-in folders, while an empty list means none at all. The static inside the
// function exists from its first use on, whatever the order in which other statics are set up. It
// has no lock.
std::optional<std::vector<std::string>>& SystemFoldersInUse() {
    static std::optional<std::vector<std::string>> dirs;
    return dirs;
}

}  // namespace

std::vector<std::string> SystemQuakeFolders() {
    if (SystemFoldersInUse()) return *SystemFoldersInUse();
#ifdef _WIN32
    return {};
#else
    return {"/usr/share/games/quake"};
#endif
}

// Nullopt brings the built-in folders back.
void UseSystemQuakeFolders(std::optional<std::vector<std::string>> dirs) { SystemFoldersInUse() = std::move(dirs); }

// On Windows home and engineHome stay empty, which makes FindInstallations skip both groups and
// look at the system's and the added folders only.
InstallationPlaces SystemInstallationPlaces(const std::vector<std::string>& added) {
    InstallationPlaces places;
#ifndef _WIN32
    const char* home = std::getenv("HOME");
    // getenv gives null for an unset variable, and a std::string must not be made from null.
    places.home = home ? home : "";
    places.engineHome = EngineHomeFolder();
#endif
    places.systemFolders = SystemQuakeFolders();
    places.added = added;
    return places;
}

}  // namespace kr::platform
