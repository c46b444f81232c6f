// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameMaps.h"
#include "text.h"

#include "GameArchives.h"
#include "MapTitle.h"
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace kr {

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && AsciiLower(text.substr(0, prefix.size())) == prefix;
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && AsciiLower(text.substr(text.size() - suffix.size())) == suffix;
}

// The maps found so far, by lower-case name; a later source replaces an entry.
using Found = std::map<std::string, GameMap>;

// The last component of a folder's path: how a map's source names it.
std::string FolderName(const std::string& folder) {
    const std::size_t end = folder.find_last_not_of("/\\");
    if (end == std::string::npos) return folder;
    const std::size_t start = folder.find_last_of("/\\", end);
    return folder.substr(start == std::string::npos ? 0 : start + 1,
                         end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// Adds the map whose bytes are bsp, unless they are no map: a file that is
// named like one but whose header or entity lump does not read (a damaged
// download, a text saved under the name) is not offered.
void Add(Found& found, const std::string& folder, const std::string& name, const ByteSource* bsp,
         const std::string& where) {
    // It hides an earlier map of its name all the same: the engine would load it.
    if (!bsp) {
        found.erase(AsciiLower(name));
        return;
    }
    const MapTitleRead read = ReadMapTitle(*bsp);
    if (!read.error.empty()) {
        found.erase(AsciiLower(name));
        return;
    }
    found[AsciiLower(name)] = GameMap{name, read.title, where, FolderName(folder)};
}

void AddLooseMaps(Found& found, const std::string& folder) {
    const auto maps = platform::FindPath(platform::JoinPath(folder, "maps"));
    if (!maps) return;
    for (const std::string& file : platform::ListFiles(*maps, "*.bsp")) {
        const auto name = MapNameOfEntry("maps/" + file);
        if (!name) continue;
        const FileSource bsp(platform::JoinPath(*maps, file));
        Add(found, folder, *name, bsp.Opened() ? &bsp : nullptr, "maps/" + file);
    }
}

void AddZipMaps(Found& found, const std::string& folder, const std::string& file) {
    std::string error;
    const auto zip = ZipArchive::Open(platform::JoinPath(folder, file), &error);
    if (!zip) return;
    for (std::size_t i = 0; i < zip->Entries().size(); ++i) {
        const auto name = MapNameOfEntry(zip->Entries()[i].name);
        if (!name) continue;
        const auto bsp = zip->OpenEntry(i);
        Add(found, folder, *name, bsp.get(), file);
    }
}

void AddPakMaps(Found& found, const std::string& folder, const std::string& file) {
    const FileSource pak(platform::JoinPath(folder, file));
    if (!pak.Opened()) return;
    const PakDirectory directory = ReadPakDirectory(pak);
    for (const ArchiveEntry& entry : directory.entries) {
        const auto name = MapNameOfEntry(entry.name);
        if (!name) continue;
        const SliceSource bsp(pak, entry.offset, entry.size);
        Add(found, folder, *name, &bsp, file);
    }
}

// The number N of a file named "pakN.pak" (any case); -1 for other names.
long PakNumber(const std::string& file) {
    if (!StartsWithNoCase(file, "pak") || !EndsWithNoCase(file, ".pak")) return -1;
    const std::string digits = file.substr(3, file.size() - 7);
    if (digits.empty() || digits.size() > 6 ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return -1;
    if (digits.size() > 1 && digits[0] == '0') return -1;  // "pak01.pak" is not the engine's pak1.pak
    return std::stol(digits);
}

void AddFolderMaps(Found& found, const std::string& folder) {
    AddLooseMaps(found, folder);
    if (ReadsZipArchives()) {
        for (const std::string& file : platform::ListFiles(folder, "*.pk3")) AddZipMaps(found, folder, file);
    }
    std::map<long, std::string> paks;
    for (const std::string& file : platform::ListFiles(folder, "pak*.pak")) {
        const long n = PakNumber(file);
        if (n >= 0) paks.emplace(n, file);  // two spellings of one number: the first listed
    }
    // Stops at the first gap: with paks 0, 1 and 3 only 0 and 1 are read. Without pak0 none is.
    for (long n = 0; paks.count(n); ++n) AddPakMaps(found, folder, paks[n]);
}

}  // namespace

std::optional<std::string> MapNameOfEntry(const std::string& entryName) {
    if (!StartsWithNoCase(entryName, "maps/") || !EndsWithNoCase(entryName, ".bsp")) return std::nullopt;
    if (entryName.size() <= 9) return std::nullopt;
    // "maps/" is 5 characters and ".bsp" 4, so "maps/e1m1.bsp" with 13 gives 4 characters from
    // position 5. A name of exactly 9 would be empty and was turned away above.
    std::string name = entryName.substr(5, entryName.size() - 9);
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return std::nullopt;
    if (StartsWithNoCase(name, "b_")) return std::nullopt;
    return name;
}

std::vector<GameMap> ListFolderMaps(const std::string& folder) {
    Found found;
    AddFolderMaps(found, folder);
    std::vector<GameMap> maps;
    for (auto& [key, map] : found) maps.push_back(std::move(map));
    return maps;
}

std::string MapSource(const GameMap& map) { return map.folder + ": " + map.where; }

GameMapList ListGameMaps(const std::string& gameDir, const std::optional<std::string>& patchDir) {
    GameMapList list;
    Found found;
    list.folders = GameSearchFolders(gameDir, patchDir);
    for (const std::string& folder : list.folders) AddFolderMaps(found, folder);
    for (auto& [key, map] : found) list.maps.push_back(std::move(map));
    return list;
}

}  // namespace kr
