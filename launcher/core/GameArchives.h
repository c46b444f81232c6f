// SPDX-License-Identifier: GPL-3.0-or-later
// The game's archives: Quake's PACK files ("pak0.pak") and the zip archives
// that newer engines also read ("*.pk3"). Only directories and the parts of
// entries that a caller asks for are read, never a whole file; every number
// read from a file is checked against the file's size before it is used, and
// a damaged file is refused with a reason.
#pragma once

#include "ByteSource.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <optional>
#include <string>
#include <vector>

namespace kr {

// One file of an archive: its name as stored ("maps/e1m1.bsp"), and for a
// PACK file where its bytes lie.
struct ArchiveEntry {
    std::string name;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    // Of a zip archive's entry: its packed size, the CRC-32 it states, and
    // whether it is a symbolic link (by its Unix mode) or encrypted.
    std::uint64_t packed = 0;
    std::uint32_t crc = 0;
    bool link = false;
    bool encrypted = false;
    bool operator==(const ArchiveEntry&) const = default;
};

// The directory of a PACK file: the header "PACK", the directory's offset and
// length (little-endian 32-bit numbers), and 64-byte entries of a 56-byte
// name, the file's offset and its length. A file whose header, directory or
// any entry does not fit inside it is refused: `error` says why, and
// `entries` is empty.
struct PakDirectory {
    std::vector<ArchiveEntry> entries;
    std::string error;
};

// A directory of more entries than this is refused (the engines take far
// fewer; it bounds what a damaged header can make us read).
inline constexpr std::uint32_t MaxPakEntries = 65536;

PakDirectory ReadPakDirectory(const ByteSource& pak);

// True when this build reads zip archives: it was built with libzip, and
// libzip could be loaded.
bool ReadsZipArchives();
// Why zip archives cannot be read ("" when they can).
std::string ZipArchivesProblem();

// The folders the engine reads a game's files from, in its order: id1 of
// gameDir (found in any letter case; its lower-case name when missing) and
// the patch directory when one is given and is another folder.
std::vector<std::string> GameSearchFolders(const std::string& gameDir, const std::optional<std::string>& patchDir);

// A zip archive ("*.pk3") read through libzip.
class ZipArchive {
public:
    // The open archive, or nullptr with the reason in *error. Strict opening
    // also checks that the central directory agrees with the entries' own
    // headers (what an install needs; the map chooser reads leniently).
    static std::unique_ptr<ZipArchive> Open(const std::string& path, std::string* error, bool strict = false);
    // The same from bytes in memory (tests and the fuzz driver).
    static std::unique_ptr<ZipArchive> FromBytes(std::string bytes, std::string* error);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The files of the archive (folders left out); size is the unpacked size.
    const std::vector<ArchiveEntry>& Entries() const { return entries_; }
    // The unpacked bytes of entry i, read forward as asked; nullptr when the
    // entry cannot be opened.
    std::unique_ptr<ByteSource> OpenEntry(std::size_t i);
    // Unpacks entry i whole, handing its bytes to sink piece by piece (sink
    // returns false to stop). The entry must give exactly its stated size:
    // more or fewer bytes, or a wrong CRC-32, is damage. An empty string when
    // the whole entry went to sink, otherwise what was wrong.
    std::string CopyEntry(std::size_t i, const std::function<bool(const char*, std::size_t)>& sink);
    // The names of every entry, folders included, as stored.
    const std::vector<std::string>& AllNames() const { return allNames_; }

    struct Handle;

private:
    ZipArchive(Handle* handle, std::unique_ptr<std::string> bytes);
    Handle* handle_;
    std::unique_ptr<std::string> bytes_;  // kept alive for an archive read from memory
    std::vector<ArchiveEntry> entries_;
    std::vector<std::uint64_t> indexes_;
    std::vector<std::string> allNames_;
};

}  // namespace kr
