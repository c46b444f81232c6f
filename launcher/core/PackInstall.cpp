// SPDX-License-Identifier: GPL-3.0-or-later
#include "PackInstall.h"

#include "ConfigNames.h"
#include "ConsoleWords.h"
#include "MapTitle.h"
#include "platform/files.h"
#include "text.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace kr {

namespace {

// Installs a .zip, .pk3, .pak or .bsp file as a new folder of the game directory, and takes such a
// folder away again. An install first checks the source and plans target paths, then writes into a
// hidden staging folder, adds a record with the size and CRC-32 of each file, and renames the
// folder into place. An uninstall reads that record back and deletes only files that still match
// it, then the folders left empty. Zip entry names and recorded paths pass the same name check,
// since both are joined to a folder. EndsWithNoCase lowers only the text, so its suffix must be
// given in lower case.
bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && AsciiLower(text.substr(text.size() - suffix.size())) == suffix;
}

// The table of the reflected CRC-32 polynomial, eight slices of it.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

// Built once, on the first call. Row 0 is the usual table for one byte; row s holds the effect of
// that byte followed by s zero bytes, which lets Crc32 take eight bytes in one round.
const CrcTables& Tables() {
    static const CrcTables tables = [] {
        CrcTables t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // For i = 128, seven shifts bring c to 1, and the eighth step gives 0xEDB88320.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (std::uint32_t i = 0; i < 256; ++i)
            for (std::size_t s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
        return t;
    }();
    return tables;
}

// The components of an entry's name, '\' taken for '/', empty and "."
// components dropped.
std::vector<std::string> Components(const std::string& name) {
    std::vector<std::string> parts;
    std::string part;
    // The added "/" closes the last component, so it needs no code after the loop. "a\./b//c"
    // gives "a", "b", "c"; ".." is kept, so that UnsafeEntryName can see it.
    for (const char c : name + "/") {
        if (c == '/' || c == '\\') {
            if (!part.empty() && part != ".") parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    return parts;
}

// Skips the first `from` components: "mod", "maps", "a.bsp" from 1 gives "maps/a.bsp".
std::string Joined(const std::vector<std::string>& parts, std::size_t from) {
    std::string path;
    for (std::size_t i = from; i < parts.size(); ++i) path += (path.empty() ? "" : "/") + parts[i];
    return path;
}

// Metadata that macOS adds to archives: "__MACOSX" counts only as the outermost folder,
// ".DS_Store" only as the last component.
bool MacFolder(const std::vector<std::string>& parts) {
    return !parts.empty() && (parts.front() == "__MACOSX" || parts.back() == ".DS_Store");
}

// A map or one of its companion files, which the engines look for in "maps/".
bool MapFile(const std::string& name) {
    for (const char* ext : {".bsp", ".lit", ".vis", ".ent"})
        if (EndsWithNoCase(name, ext)) return true;
    return false;
}

// Rounds up, so a single byte shows as "1 MB" and only 0 shows as "0 MB".
std::string Megabytes(std::uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB"; }

// The folder of path, which it creates.
void MakeParent(const fs::path& path) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error)
        throw Error("The folder " + platform::PathText(path.parent_path()) + " cannot be made: " + error.message());
}

// A new file of ours, made where no file was.
std::FILE* CreateNewFile(const fs::path& path) {
#ifdef _WIN32
    std::FILE* file = platform::OpenFile(platform::PathText(path), "wb");
#else
    // The "x" makes the open fail if the file exists, instead of emptying it.
    std::FILE* file = platform::OpenFile(platform::PathText(path), "wbx");
#endif
    if (!file) throw Error("The file " + platform::PathText(path) + " cannot be written: " + std::strerror(errno));
    return file;
}

// Closes a file on every way out, exceptions included, but drops the result of fclose. Written
// files therefore end in Finish when all went well.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

// Takes the file over and closes it with a check. Buffered bytes may reach the disk only in
// fclose, so a full disk can show up here after every fwrite succeeded.
void Finish(OwnedFile file, const fs::path& path) {
    std::FILE* raw = file.release();
    // Has to be asked before fclose, after which the stream may no longer be used.
    const bool failed = std::ferror(raw) != 0;
    if (std::fclose(raw) != 0 || failed)
        throw Error("The file " + platform::PathText(path) + " cannot be written: " + std::strerror(errno));
}

// Writes the entry of zip into path; its recorded size and checksum.
RecordedFile UnpackEntry(ZipArchive& zip, const PackFile& file, const fs::path& path) {
    // file.entry is an index into zip.Entries(), not a position in the plan.
    const ArchiveEntry& entry = zip.Entries()[file.entry];
    MakeParent(path);
    OwnedFile out(CreateNewFile(path));
    // Tells a failed write apart from a fault in the archive; returning false from the callback
    // signals the failure to CopyEntry.
    bool written = true;
    const std::string problem = zip.CopyEntry(file.entry, [&](const char* data, std::size_t n) {
        written = std::fwrite(data, 1, n, out.get()) == n;
        return written;
    });
    // Tested before problem, so that a full disk is not reported as a damaged archive.
    if (!written) throw Error("The file " + platform::PathText(path) + " cannot be written: " + std::strerror(errno));
    if (!problem.empty()) throw Error("The archive is damaged: " + problem);
    Finish(std::move(out), path);
    // libzip has checked the bytes against the entry's CRC-32 as it unpacked them.
    return {file.target, entry.size, entry.crc};
}

// Copies a file whole into path; its recorded size and checksum.
RecordedFile CopyWhole(const std::string& from, const std::string& target, const fs::path& path) {
    // Size and checksum are gathered from the same bytes that are written, so the source is read
    // only once.
    OwnedFile in(platform::OpenFile(from, "rb"));
    if (!in) throw Error("The file " + from + " cannot be read: " + std::strerror(errno));
    MakeParent(path);
    OwnedFile out(CreateNewFile(path));
    std::vector<char> buffer(std::size_t(1) << 18);
    RecordedFile recorded{target, 0, 0};
    for (;;) {
        const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
        if (got == 0) break;
        // Each piece continues from the checksum of the pieces before it, starting at 0.
        recorded.crc = Crc32(recorded.crc, buffer.data(), got);
        recorded.size += got;
        if (std::fwrite(buffer.data(), 1, got, out.get()) != got)
            throw Error("The file " + platform::PathText(path) + " cannot be written: " + std::strerror(errno));
    }
    // fread returns 0 both at the end of the file and on a failure; only ferror tells a cut copy
    // from a whole one.
    if (std::ferror(in.get())) throw Error("The file " + from + " cannot be read: " + std::strerror(errno));
    Finish(std::move(out), path);
    return recorded;
}

// Asks for 64 MB beyond the files themselves. If the free space cannot be found out, the install
// goes on and a full disk shows up as a write error.
void RequireRoom(const std::string& gameDir, std::uint64_t total) {
    std::error_code error;
    const fs::space_info space = fs::space(platform::FilePath(gameDir), error);
    const std::uint64_t margin = std::uint64_t(64) << 20;
    if (!error && space.available < total + margin)
        throw Error("The pack needs " + Megabytes(total) + ", and the disk of " + gameDir + " has " +
                    Megabytes(space.available) + " free");
}

// A hidden folder of gameDir, new and ours, that the files are unpacked into.
fs::path StagingFolder(const std::string& gameDir, const std::string& folder) {
    // The counter differs on each attempt and between threads, so a name that is taken is not
    // tried again by this process; the clock value sets apart other runs. Being inside gameDir,
    // the folder can normally be renamed to its final name without copying.
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path path = platform::FilePath(platform::JoinPath(gameDir, ".kestrune-unpacking-" + folder + "-" +
                                                                           std::to_string(stamp % 1000000007) + "-" +
                                                                           std::to_string(counter++)));
        std::error_code error;
        // An existing folder gives false without an error, which leads to the next attempt. Only a
        // folder made by this very call is returned, since InstallPack deletes it with all its
        // contents on failure.
        if (fs::create_directory(path, error)) return path;
        if (error && error != std::errc::file_exists)
            throw Error("Nothing can be written into the game directory " + gameDir + ": " + error.message());
    }
    throw Error("No new folder can be made in the game directory " + gameDir);
}

struct Source {
    std::string stem;  // the file's name without its extension
    std::string name;  // the file's name
};

// Only the last extension goes: "mod.v2.zip" has the stem "mod.v2".
Source SourceOf(const std::string& path) {
    const fs::path p = platform::FilePath(path);
    return {platform::PathText(p.stem()), platform::PathText(p.filename())};
}

}  // namespace

// Pass 0 for the first piece and the previous result for each further one. The complement on entry
// undoes the one on return, so pieces give the same value as the whole in one call.
std::uint32_t Crc32(std::uint32_t crc, const char* data, std::size_t n) {
    const CrcTables& t = Tables();
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    crc = ~crc;
    while (n >= 8) {
        // The bytes are put together by hand, so the result does not depend on the machine's byte
        // order. The first of the eight has seven bytes after it and uses row 7; the last uses row
        // 0.
        const std::uint32_t a = crc ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                                       std::uint32_t(p[3]) << 24);
        crc = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^ t[3][p[4]] ^
              t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
        p += 8;
        n -= 8;
    }
    while (n-- > 0) crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Returns the end of a sentence about the name ("is an absolute path"), or an empty string when
// the name may be used below a folder. Callers test for empty, so a new rule must return some
// text.
std::string UnsafeEntryName(const std::string& name) {
    if (name.empty()) return "has no name";
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "holds a control character";
    if (name.front() == '/' || name.front() == '\\') return "is an absolute path";
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return "names a drive";
    // Components splits at both kinds of slash, so "a\..\b" is caught on every platform.
    for (const std::string& part : Components(name)) {
        if (part == "..") return "climbs out of its folder";
        if (part.find(':') != std::string::npos) return "holds a colon";
    }
    return {};
}

// Lowers the text and turns each run of other characters into one "_". "My Mod (v1.2)" becomes
// "my_mod_v1.2_" and, once trimmed, "my_mod_v1.2".
std::string FolderNameFor(const std::string& text) {
    std::string name;
    for (const char c : AsciiLower(text)) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
        const char put = kept ? c : '_';
        if (put == '_' && !name.empty() && name.back() == '_') continue;
        name += put;
    }
    // Without leading dots and dashes the folder is neither hidden nor mistaken for an option.
    // Text of nothing but such characters ends up empty and becomes "pack".
    const std::size_t start = name.find_first_not_of("._-");
    name = start == std::string::npos ? std::string() : name.substr(start);
    while (!name.empty() && (name.back() == '_' || name.back() == '.')) name.pop_back();
    // Only ASCII is left at this point, so the cut cannot split a character.
    if (name.size() > 48) name.resize(48);
    return name.empty() ? "pack" : name;
}

// Tries "mod", "mod-2", "mod-3" and so on. It only looks and reserves nothing, so the answer can
// be out of date by the time it is used.
std::string FreeFolderName(const std::string& gameDir, const std::string& wanted) {
    for (int n = 1;; ++n) {
        std::string name = n == 1 ? wanted : wanted + "-" + std::to_string(n);
        if (!platform::FindPath(platform::JoinPath(gameDir, name))) return name;
    }
}

// Works on the lists alone and touches no disk. The plan holds either files with their target
// paths or an error; one bad entry refuses the whole archive.
PackPlan PlanZipPack(const std::vector<std::string>& allNames, const std::vector<ArchiveEntry>& entries,
                     std::uint64_t archiveSize, const std::string& archiveStem) {
    PackPlan plan;
    // Clears what was planned so far, so that an error never comes with a partial list of files.
    const auto refuse = [&plan](std::string why) {
        plan.files.clear();
        plan.total = 0;
        plan.error = std::move(why);
        return plan;
    };
    for (const std::string& name : allNames) {
        const std::string problem = UnsafeEntryName(name);
        if (!problem.empty()) return refuse("the entry \"" + name + "\" " + problem);
    }
    if (entries.size() > MaxPackFiles)
        return refuse("it holds " + std::to_string(entries.size()) + " files, more than " +
                      std::to_string(MaxPackFiles));
    // paths[k] belongs to entries[kept[k]]: skipped Mac files make the two numberings differ, so
    // an index into one must not be used for the other.
    std::vector<std::vector<std::string>> paths;
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ArchiveEntry& entry = entries[i];
        // Links and encrypted entries refuse the archive even below a Mac folder, as that test
        // comes later.
        if (entry.link) return refuse("the entry \"" + entry.name + "\" is a link");
        if (entry.encrypted) return refuse("the entry \"" + entry.name + "\" is encrypted");
        std::vector<std::string> parts = Components(entry.name);
        if (parts.empty()) return refuse("the entry \"" + entry.name + "\" has no name");
        if (MacFolder(parts)) continue;
        paths.push_back(std::move(parts));
        kept.push_back(i);
    }
    if (paths.empty()) return refuse("it holds no files");

    // One folder around everything: a mod packed in its folder.
    std::size_t strip = 0;
    plan.folder = FolderNameFor(archiveStem);
    const std::string top = AsciiLower(paths.front().front());
    // Needs at least two components in each path: a single file at the top level means there is no
    // folder around everything.
    const bool oneFolder = std::all_of(paths.begin(), paths.end(), [&top](const std::vector<std::string>& parts) {
        return parts.size() >= 2 && AsciiLower(parts.front()) == top;
    });
    // "maps" stays, as it is part of the game's own layout. "id1" and "quake" are stripped, but
    // say nothing about the pack, so the folder keeps the archive's name. "Mod/progs.dat" and
    // "mod/maps/a.bsp" give the folder "mod" with "progs.dat" and "maps/a.bsp".
    if (oneFolder && top != "maps") {
        strip = 1;
        if (top != "id1" && top != "quake") plan.folder = FolderNameFor(paths.front().front());
    }

    std::set<std::string> files, folders;
    for (std::size_t k = 0; k < paths.size(); ++k) {
        const ArchiveEntry& entry = entries[kept[k]];
        std::string target = AsciiLower(Joined(paths[k], strip));
        // Only a map lying directly at the pack's top is moved: "start.bsp" becomes
        // "maps/start.bsp", while "extra/start.bsp" stays where it is.
        if (paths[k].size() == strip + 1 && MapFile(target)) target = "maps/" + target;
        // The record is written into the same folder after the files, so an entry must not take
        // its name.
        if (target == PackRecordName)
            return refuse("the entry \"" + entry.name + "\" has the name of Kestrune's record");
        // Lowering can make two entries one: "A.txt" and "a.txt" would need the same file.
        if (!files.insert(target).second)
            return refuse("two entries are both \"" + target + "\" in lower case (one is \"" + entry.name + "\")");
        // Collects each parent folder: "maps/sub/a.bsp" adds "maps" and "maps/sub".
        for (std::size_t slash = target.find('/'); slash != std::string::npos; slash = target.find('/', slash + 1))
            folders.insert(target.substr(0, slash));
        plan.files.push_back({kept[k], target});
        // plan.total never exceeds MaxPackBytes, so the subtraction cannot wrap, whereas adding a
        // huge claimed size to the total could.
        if (entry.size > MaxPackBytes - plan.total)
            return refuse("its files unpack to more than " + Megabytes(MaxPackBytes));
        plan.total += entry.size;
    }
    // Waits until all targets are known, since "a" may come before or after "a/b" in the archive.
    for (const std::string& folder : folders)
        if (files.count(folder)) return refuse("\"" + folder + "\" is both a file and a folder in lower case");
    // The extra 1 MB lets tiny archives pass whose few files compress very well.
    if (plan.total > MaxPackRatio * archiveSize + (std::uint64_t(1) << 20))
        return refuse("its files would unpack to " + Megabytes(plan.total) + " from " + Megabytes(archiveSize) +
                      ", more than " + std::to_string(MaxPackRatio) + " times its size (a zip bomb?)");
    return plan;
}

// One tab-separated line for each file, with the path last so that it may hold blanks. ParseRecord
// must be changed together with this format.
std::string RecordText(const PackRecord& record) {
    std::ostringstream out;
    out << "Kestrune pack 1\n";
    out << "archive\t" << record.archive << "\n";
    for (const RecordedFile& file : record.files) {
        // Eight hex digits and the closing NUL. The padding to eight matters, as ParseRecord
        // accepts no other length.
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(file.crc));
        out << "file\t" << crc << "\t" << file.size << "\t" << file.path << "\n";
    }
    return out.str();
}

// All or nothing: one line it does not know or cannot read gives nullopt, so an uninstall never
// works from half a record.
std::optional<PackRecord> ParseRecord(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != "Kestrune pack 1") return std::nullopt;
    PackRecord record;
    while (std::getline(in, line)) {
        if (line.rfind("archive\t", 0) == 0) {
            record.archive = line.substr(8);
            continue;
        }
        if (line.rfind("file\t", 0) != 0) return std::nullopt;
        // a is the start of the checksum, b the tab after it (at 13) and c the tab after the size.
        // A missing b also fails the test for a + 8.
        const std::size_t a = 5, b = line.find('\t', a), c = b == std::string::npos ? b : line.find('\t', b + 1);
        if (b != a + 8 || c == std::string::npos) return std::nullopt;
        RecordedFile file;
        try {
            std::size_t used = 0;
            file.crc = static_cast<std::uint32_t>(std::stoul(line.substr(a, 8), &used, 16));
            // stoul stops quietly at the first character that is no hex digit, so the number of
            // characters used has to be compared.
            if (used != 8) return std::nullopt;
            const std::string size = line.substr(b + 1, c - b - 1);
            file.size = std::stoull(size, &used, 10);
            if (used != size.size()) return std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;
        }
        file.path = line.substr(c + 1);
        // The record is a plain file in the folder and may have been edited. UninstallPack deletes
        // what these paths name, so they must pass the same check as archive entries.
        if (!UnsafeEntryName(file.path).empty() || file.path == PackRecordName) return std::nullopt;
        record.files.push_back(std::move(file));
    }
    return record;
}

// The order matters: checks and plan, room on the disk, staging, record, rename. Up to the rename
// nothing appears under the pack's final name.
InstalledPack InstallPack(const std::string& archivePath, const std::string& gameDir) {
    const Source source = SourceOf(archivePath);
    if (!platform::FileTest(archivePath)) throw Error("The file " + archivePath + " does not exist");
    enum class Kind { Zip, Pk3, Pak, Bsp } kind;
    if (EndsWithNoCase(source.name, ".zip")) kind = Kind::Zip;
    else if (EndsWithNoCase(source.name, ".pk3")) kind = Kind::Pk3;
    else if (EndsWithNoCase(source.name, ".pak")) kind = Kind::Pak;
    else if (EndsWithNoCase(source.name, ".bsp")) kind = Kind::Bsp;
    else throw Error("Kestrune installs .zip, .pk3, .pak and .bsp files, not " + source.name);

    // Everything is checked before the first byte is written.
    std::unique_ptr<ZipArchive> zip;
    PackPlan plan;
    // Serves the .pak and .bsp checks, and gives the archive size that the zip plan compares with
    // the unpacked total.
    const FileSource bytes(archivePath);
    if (!bytes.Opened()) throw Error("The file " + archivePath + " cannot be read: " + bytes.OpenError());
    const auto damaged = [&source](const std::string& why) { return Error(source.name + " is damaged: " + why); };
    // A .pk3 is opened only to see that it is a readable zip; it is then installed as one file,
    // not unpacked.
    if (kind == Kind::Zip || kind == Kind::Pk3) {
        if (!ReadsZipArchives()) throw Error("Kestrune cannot install " + source.name + ": " + ZipArchivesProblem());
        std::string error;
        zip = ZipArchive::Open(archivePath, &error, true);
        if (!zip) throw damaged(error);
    }
    if (kind == Kind::Zip) {
        plan = PlanZipPack(zip->AllNames(), zip->Entries(), bytes.Size(), source.stem);
        if (!plan.error.empty()) throw Error(source.name + " is refused: " + plan.error + ". Nothing was installed.");
    } else {
        // The other kinds install one file, in a folder named after the source.
        plan.folder = FolderNameFor(source.stem);
        plan.total = bytes.Size();
        if (kind == Kind::Pak) {
            const PakDirectory pak = ReadPakDirectory(bytes);
            if (!pak.error.empty()) throw damaged(pak.error);
            plan.files.push_back({0, "pak0.pak"});  // the engines load only numbered paks
        } else if (kind == Kind::Bsp) {
            const MapTitleRead read = ReadMapTitle(bytes);
            if (!read.error.empty()) throw damaged(read.error);
            plan.files.push_back({0, "maps/" + AsciiLower(source.name)});
        } else {
            plan.files.push_back({0, AsciiLower(source.name)});
        }
    }
    RequireRoom(gameDir, plan.total);

    InstalledPack pack;
    // This name goes into the staging folder's name; the final one is chosen again just before the
    // rename.
    pack.folder = FreeFolderName(gameDir, plan.folder);
    pack.path = platform::JoinPath(gameDir, pack.folder);
    pack.record.archive = source.name;
    const fs::path staging = StagingFolder(gameDir, pack.folder);
    try {
        for (const PackFile& file : plan.files) {
            const fs::path path = staging / platform::FilePath(file.target);
            pack.record.files.push_back(kind == Kind::Zip ? UnpackEntry(*zip, file, path)
                                                          : CopyWhole(archivePath, file.target, path));
        }
        // Written after all files are unpacked, as it needs their sizes and checksums, and before
        // the rename, so the finished folder appears together with its record.
        const std::string record = RecordText(pack.record);
        const fs::path recordPath = staging / PackRecordName;
        OwnedFile out(CreateNewFile(recordPath));
        // A short write is not tested here: it sets the stream's error flag, which Finish turns
        // into an exception.
        std::fwrite(record.data(), 1, record.size(), out.get());
        Finish(std::move(out), recordPath);
        // Its name is taken now, by another program meanwhile: a new free one.
        pack.folder = FreeFolderName(gameDir, plan.folder);
        pack.path = platform::JoinPath(gameDir, pack.folder);
        std::error_code error;
        fs::rename(staging, platform::FilePath(pack.path), error);
        if (error) throw Error("The folder " + pack.path + " cannot be made: " + error.message());
    } catch (...) {
        // The error code form does not throw for a failed cleanup, so the player sees the reason
        // the install failed.
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        throw;
    }
    pack.maps = ListFolderMaps(pack.path);
    pack.startMap = StartMapOf(pack.maps);
    return pack;
}

// Prefers a map called "start" in any case, else the first by lower-case name: of "e1m2" and
// "e1m1" it takes "e1m1". Maps whose names cannot be given as a command argument are left out
// first, so nullopt can also mean that maps exist but none can be started that way.
std::optional<GameMap> StartMapOf(const std::vector<GameMap>& maps) {
    std::vector<GameMap> startable;
    for (const GameMap& map : maps)
        if (WordFault(map.name, WordPlace::CommandArgument, CommandLineRule::AnyDash).empty()) startable.push_back(map);
    if (startable.empty()) return std::nullopt;
    for (const GameMap& map : startable)
        if (AsciiLower(map.name) == "start") return map;
    return *std::min_element(startable.begin(), startable.end(), [](const GameMap& a, const GameMap& b) {
        return AsciiLower(a.name) < AsciiLower(b.name);
    });
}

std::string PackConfigurationName(const InstalledPack& pack, const std::function<bool(const std::string&)>& taken) {
    std::string base = pack.folder;
    if (pack.startMap) {
        // The title is used only if it adds something to the folder and map names. Folder "mymod"
        // with a start map titled "The Lost Keep" gives "The Lost Keep (mymod)", and " 2" is added
        // if that is taken. An empty title folds to "pack", hence its own test.
        const std::string title = pack.startMap->title;
        const std::string folded = FolderNameFor(title);
        if (!title.empty() && folded != pack.folder && folded != FolderNameFor(pack.startMap->name) &&
            title.find('\\') == std::string::npos)
            base = title + " (" + pack.folder + ")";
    }
    // A title may break the rules for configuration names; the folder name then stands in for it.
    if (!NameProblem(base).empty()) base = pack.folder;
    std::string name = base;
    for (int n = 2; taken(name); ++n) name = base + " " + std::to_string(n);
    return name;
}

// Works on its own copy: all values but these three stay as in the configuration passed in.
// Without a start map the map value is emptied, so no map of the former choice remains.
Configuration PackConfiguration(Configuration current, const InstalledPack& pack) {
    current.SetText(Value::PatchSubPath, pack.folder);
    current.SetText(Value::MapsToInclude, pack.startMap ? pack.startMap->name : std::string());
    current.SetText(Value::SavedGame, "");
    return current;
}

// Deletes the folder whole without looking at the record, unlike UninstallPack, and reports no
// failure.
void RemoveInstalledFolder(const std::string& path) noexcept {
    std::error_code ignored;
    fs::remove_all(platform::FilePath(path), ignored);
}

// A missing, unreadable, oversized or malformed record all give nullopt. The limit of 64 MB is
// tested before the read, as the text is held in memory whole.
std::optional<PackRecord> ReadPackRecord(const std::string& folderPath) {
    const std::string path = platform::JoinPath(folderPath, PackRecordName);
    const FileSource file(path);
    if (!file.Opened() || file.Size() > (std::uint64_t(64) << 20)) return std::nullopt;
    std::string text;
    if (!file.Read(0, static_cast<std::size_t>(file.Size()), text)) return std::nullopt;
    return ParseRecord(text);
}

UninstallResult UninstallPack(const std::string& folderPath) {
    std::error_code error;
    const fs::path folder = platform::FilePath(folderPath);
    // The link test comes first because is_directory follows links and would accept a link to a
    // folder elsewhere.
    if (fs::is_symlink(folder, error) || !fs::is_directory(folder, error))
        throw Error(folderPath + " is no folder that Kestrune installed");
    const std::optional<PackRecord> record = ReadPackRecord(folderPath);
    if (!record) throw Error(folderPath + " holds no record of an install by Kestrune; nothing was removed");
    UninstallResult result;
    std::set<std::string> recorded;
    for (const RecordedFile& file : record->files) {
        // Noted even if the file is gone or changed, so that the later walk does not list it as a
        // file of others.
        recorded.insert(file.path);
        const fs::path path = folder / platform::FilePath(file.path);
        // Does not follow links: a link put in the place of a recorded file is not a regular file,
        // so it is kept and listed as changed.
        const fs::file_status status = fs::symlink_status(path, error);
        if (status.type() == fs::file_type::not_found) continue;  // gone already
        bool same = status.type() == fs::file_type::regular;
        if (same) {
            OwnedFile in(platform::OpenFile(platform::PathText(path), "rb"));
            std::uint32_t crc = 0;
            std::uint64_t size = 0;
            std::vector<char> buffer(std::size_t(1) << 18);
            while (in) {
                const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
                if (got == 0) break;
                crc = Crc32(crc, buffer.data(), got);
                size += got;
            }
            // A file that cannot be opened or read to its end counts as changed and is kept. Its
            // handle is closed at the end of this block, before the removal, which Windows needs.
            same = in && !std::ferror(in.get()) && size == file.size && crc == file.crc;
        }
        if (same && fs::remove(path, error)) result.removed.push_back(file.path);
        else result.changed.push_back(file.path);
    }
    // Goes before the walk, so that it is not listed among the other files. From here on the
    // folder no longer counts as installed, even if some files stay.
    fs::remove(folder / PackRecordName, error);
    // The folders left empty, deepest first; the others' files are named.
    std::vector<fs::path> folders;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        // A link to a folder is listed as a file here and not entered, so nothing behind it is
        // touched.
        const fs::file_status status = it->symlink_status(error);
        if (fs::is_directory(status)) {
            folders.push_back(it->path());
            continue;
        }
        std::string relative = platform::PathText(it->path().lexically_relative(folder));
        // Recorded paths use "/", so Windows separators have to be turned before the lookup.
        std::replace(relative.begin(), relative.end(), '\\', '/');
        if (!recorded.count(relative)) result.others.push_back(relative);
    }
    std::sort(result.others.begin(), result.others.end());
    // A folder's path is longer than its parent's, so sorting by length puts children first;
    // removing them can leave the parent empty for its own turn.
    std::sort(folders.begin(), folders.end(),
              [](const fs::path& a, const fs::path& b) { return a.native().size() > b.native().size(); });
    for (const fs::path& path : folders)
        if (fs::is_empty(path, error)) fs::remove(path, error);
    // True only if the folder was empty and is really gone; UninstallReport says that it stays
    // otherwise.
    result.folderRemoved = fs::is_empty(folder, error) && fs::remove(folder, error);
    return result;
}

namespace {

std::string Files(std::size_t n) { return std::to_string(n) + (n == 1 ? " file" : " files"); }

}  // namespace

std::string InstallSummary(const InstalledPack& pack) {
    return "Installed " + pack.record.archive + " into " + pack.path + " (" + Files(pack.record.files.size()) + ")";
}

std::string UninstallReport(const std::string& folder, const UninstallResult& result) {
    std::string text = "Removed " + Files(result.removed.size()) + " installed by Kestrune from " + folder + ".";
    // Names at most ten files and counts the rest: twelve names end in ", and 2 more". The blank
    // before the first name follows the caller's colon.
    const auto list = [](const std::vector<std::string>& names) {
        std::string out;
        for (std::size_t i = 0; i < names.size() && i < 10; ++i) out += (i ? ", " : " ") + names[i];
        if (names.size() > 10) out += ", and " + std::to_string(names.size() - 10) + " more";
        return out;
    };
    if (!result.changed.empty()) text += " Kept, as they were changed since the install:" + list(result.changed) + ".";
    if (!result.others.empty()) text += " Kept, not installed by Kestrune:" + list(result.others) + ".";
    if (!result.folderRemoved) text += " The folder " + folder + " stays.";
    return text;
}

}  // namespace kr
