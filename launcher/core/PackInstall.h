// SPDX-License-Identifier: GPL-3.0-or-later
// Map packs and mods installed from their downloads: a zip archive (a map
// pack, or a mod in one folder or at the archive's root), or a lone ".pk3",
// ".pak" or ".bsp", each into a game folder of its own below the game
// directory, with a record of what was written so that it can be removed
// again exactly.
//
// An archive is checked whole before anything is written: a name that climbs
// out ("..") or is absolute, a drive letter, a link, an encrypted entry, two
// names that are one in lower case, or sizes beyond the bounds below refuse
// it. The files are unpacked into a hidden folder of the game directory and
// that folder is renamed to its name at the end, so a failed install leaves
// nothing behind, and nothing is ever written outside the new folder.
#pragma once

#include "Configuration.h"
#include "GameArchives.h"
#include "GameMaps.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kr {

// Bounds of an archive's unpacked files: their total, its ratio to the
// archive's size (deflate packs real game data 2 to 10 times; a zip bomb a
// thousand times and more), and their number.
inline constexpr std::uint64_t MaxPackBytes = std::uint64_t(8) << 30;
inline constexpr std::uint64_t MaxPackRatio = 100;
inline constexpr std::size_t MaxPackFiles = 65536;

// The record of an install, in the installed folder.
inline constexpr const char* PackRecordName = ".kestrune-pack";

// CRC-32 (the zip archives' checksum) of n more bytes after crc.
std::uint32_t Crc32(std::uint32_t crc, const char* data, std::size_t n);

// Why an archive's entry name is refused ("climbs out of its folder", ...),
// or empty for a name that may be unpacked. Backslashes count as slashes.
std::string UnsafeEntryName(const std::string& name);

// A name for a new game folder from a text (an archive's or folder's name):
// lower case, letters, digits, '_', '-' and '.', never beginning with a dot;
// "pack" when nothing is left.
std::string FolderNameFor(const std::string& text);

// wanted, or wanted-2, wanted-3, ... : the first name that no file or folder
// of gameDir has in any letter case.
std::string FreeFolderName(const std::string& gameDir, const std::string& wanted);

// One file to write: the entry it comes from and its path below the new folder.
struct PackFile {
    std::size_t entry = 0;
    std::string target;  // lower case, '/' between folders
    bool operator==(const PackFile&) const = default;
};

struct PackPlan {
    std::string error;   // why the archive is refused; empty when it is not
    std::string folder;  // the name proposed for the new folder
    std::vector<PackFile> files;
    std::uint64_t total = 0;  // the bytes to write
};

// The plan for a zip archive: allNames are every entry's name (folders
// included), entries its files. A single folder that holds every file (a mod
// packed in its folder, in any letter case) is left out of the paths and
// names the new folder; otherwise the archive's name (its stem) does. Maps
// and their companions (.bsp, .lit, .vis, .ent) at the top go into "maps/".
// Everything is lower case. The folders of a Mac's archiver ("__MACOSX/") are
// left out.
PackPlan PlanZipPack(const std::vector<std::string>& allNames, const std::vector<ArchiveEntry>& entries,
                     std::uint64_t archiveSize, const std::string& archiveStem);

struct RecordedFile {
    std::string path;  // below the installed folder
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    bool operator==(const RecordedFile&) const = default;
};

struct PackRecord {
    std::string archive;  // the file it was installed from, by its name
    std::vector<RecordedFile> files;
    bool operator==(const PackRecord&) const = default;
};

std::string RecordText(const PackRecord& record);
// nullopt for a text that is no record, or that names a path which could
// lead out of the folder.
std::optional<PackRecord> ParseRecord(const std::string& text);

struct InstalledPack {
    std::string folder;  // its name below the game directory
    std::string path;    // its full path
    std::vector<GameMap> maps;
    std::optional<GameMap> startMap;
    PackRecord record;
};

// Installs the file at archivePath (.zip, .pk3, .pak or .bsp, any letter
// case) as a new game folder of gameDir. Throws kr::Error saying what is
// wrong; nothing is left behind then.
InstalledPack InstallPack(const std::string& archivePath, const std::string& gameDir);

// The map a pack starts with: "start" when it has one, the only map when
// there is one, else the first by name; of the maps whose names every
// engine's command line carries (WordFault by the 1996 engine's rule), so a
// map named "x+quit" or "my-map" is never the one a pack's configuration
// starts.
std::optional<GameMap> StartMapOf(const std::vector<GameMap>& maps);

// The name of the configuration made for a pack: its folder, with the start
// map's title before it where that says more ("The Hall of Souls (hos)");
// " 2", " 3", ... after it while taken(name) says another configuration has it.
std::string PackConfigurationName(const InstalledPack& pack, const std::function<bool(const std::string&)>& taken);

// The configuration of a pack: the values of current, the pack's folder as
// the patch directory (-game), its start map as the map (+map; none without
// one), and no saved game (one of another game).
Configuration PackConfiguration(Configuration current, const InstalledPack& pack);

// Removes a folder that InstallPack made, whole (when its configuration
// could not be made). Nothing is said when it fails.
void RemoveInstalledFolder(const std::string& path) noexcept;

// The record of the installed folder at path; nullopt when it has none.
std::optional<PackRecord> ReadPackRecord(const std::string& folderPath);

struct UninstallResult {
    std::vector<std::string> removed;  // the recorded files removed
    std::vector<std::string> changed;  // recorded files changed since (kept)
    std::vector<std::string> others;   // files not installed by Kestrune (kept)
    bool folderRemoved = false;
};

// Removes the recorded files that are as they were installed, then the
// folders left empty, the record, and the folder when nothing else is left.
// A file changed since (its size or checksum differs, or it is no longer a
// regular file) is kept. Throws kr::Error when the folder holds no record.
UninstallResult UninstallPack(const std::string& folderPath);

// "Installed AD.zip into /games/quake/ad (3 files)": what an install did.
std::string InstallSummary(const InstalledPack& pack);

// What an uninstall did, in sentences for the player.
std::string UninstallReport(const std::string& folder, const UninstallResult& result);

}  // namespace kr
