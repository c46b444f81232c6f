// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files.h"

#include "platform/engines.h"

#include "regunit.h"
#include "text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>

#ifdef _WIN32
#include "store/names.h"

#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kr::platform {

namespace {

#ifdef _WIN32
// Looks up, tests, lists and writes files named by UTF-8 paths, offering one set of functions over
// two sets of system calls chosen by _WIN32. Outside Windows a lookup walks the path one component
// at a time: FindPath and PathForFile ask MatchEntry for each name, and FileTest, ListFiles and
// HoldsGameData build on the path found. The two writers do no such matching; they refuse links,
// create new names exclusively and report failure by throwing Error. Between calls only the
// launcher directory override and a random generator for each thread are kept.
constexpr char Separator = '\\';
constexpr const char* Separators = "\\/";
constexpr const char* Root = "\\";
#else
constexpr char Separator = '/';
constexpr const char* Separators = "/";
constexpr const char* Root = "/";
#endif

// Outside Windows a backslash is no separator here, although Components splits at it on both
// systems.
bool IsSeparator(char c) { return std::string_view(Separators).find(c) != std::string_view::npos; }

// The static lives inside the function, so it is built on first use, even when that happens while
// other globals are still being initialised.
std::optional<std::string>& LauncherDirectoryInUse() {
    static std::optional<std::string> dir;
    return dir;
}

// Changes ASCII letters only and ignores the locale. The bytes of a multi-byte UTF-8 character lie
// outside 'A' to 'Z' and pass unchanged, so accented letters match only in the same case.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerText(std::string s) {
    for (char& c : s) c = Lower(c);
    return s;
}

// Lower never changes the length, so texts of different size are told apart without making the two
// lowercase copies.
bool SameTextNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && LowerText(a) == LowerText(b);
}

// Components of a relative path written with '\' or '/'; empty ones dropped.
std::vector<std::string> Components(const std::string& path) { return SplitNonEmpty(path, "\\/"); }

// An empty dir yields a name in the root ("" and "id1" give "/id1"), so a caller that means the
// current folder must not pass an empty one.
std::string Append(const std::string& dir, const std::string& name) {
    std::string path = dir;
    if (path.empty() || !IsSeparator(path.back())) path += Separator;
    path += name;
    return path;
}

#ifdef _WIN32

// Looks at the entry itself, not at what a link leads to, so a dangling link exists. An error
// leaves a status that counts as not existing.
bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(FilePath(path), ec));
}

bool IsDirectoryEntry(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(FilePath(path), ec);
}

// The size test keeps the subtraction from wrapping around on names shorter than four characters.
bool HasExeExtension(const std::string& path) {
    return path.size() >= 4 && SameTextNoCase(path.substr(path.size() - 4), ".exe");
}

bool IsRegularFile(const std::string& path, bool executable) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FilePath(path), ec)) return false;
    return !executable || HasExeExtension(path);
}

// The names in dir (without "." and ".."), in the order the system gives
// them; nullopt when dir cannot be read.
std::optional<std::vector<std::string>> ReadEntries(const std::string& dir) {
    // An empty dir is read as the current folder here, while JoinPath and ListFiles take it for
    // the root.
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(FilePath(dir.empty() ? "." : dir), ec), end;
    if (ec) return std::nullopt;
    for (; !ec && it != end; it.increment(ec)) names.push_back(PathText(it->path().filename()));
    return names;
}

#else

// lstat does not follow links, so a dangling link counts as an entry and MatchEntry accepts it as
// an exact match.
bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectoryEntry(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Any one of the three execute bits is enough here, even one that does not apply to this user;
// IsExecutableFile asks about this process instead.
bool IsRegularFile(const std::string& path, bool executable) {
    struct stat st;  // stat follows links
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return !executable || (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

// The names in dir (without "." and ".."), in the order the system gives
// them; nullopt when dir cannot be read (errno says why).
std::optional<std::vector<std::string>> ReadEntries(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    return names;
}

#endif

// Turns an unreadable folder into an empty one. Callers that must tell the two apart use
// ReadEntries directly, as ListDirectories does.
std::vector<std::string> Entries(const std::string& dir) {
    return ReadEntries(dir).value_or(std::vector<std::string>{});
}

// The folder part of a path whose last separator is at slash: the root keeps
// its separator ("/", and on Windows "C:\\").
std::string FolderPart(const std::string& path, std::size_t slash) {
#ifdef _WIN32
    // For "C:\quake" the slash is at 2 behind the colon, so three characters are kept. "C:" alone
    // would mean the current folder of that drive.
    if (slash > 0 && path[slash - 1] == ':') return path.substr(0, slash + 1);
#endif
    // "/a" has its slash at 0 and gives "/"; "/a/b" has it at 2 and gives "/a".
    return path.substr(0, slash == 0 ? 1 : slash);
}

// Names that differ only in case are ordered by their bytes, so "ID1" comes before "id1". Only
// identical names tie, which makes sorted lists and the choice in MatchEntry independent of the
// order the system reports.
bool LessNoCase(const std::string& a, const std::string& b) {
    const std::string la = LowerText(a), lb = LowerText(b);
    return la != lb ? la < lb : a < b;
}

#ifndef _WIN32
// The entry of dir named name: the exact one, else the first (in case-insensitive
// order) that differs only in letter case; empty when there is none.
std::string MatchEntry(const std::string& dir, const std::string& name) {
    // "." and ".." are passed through because Entries leaves them out. An exact hit also saves
    // reading the folder.
    if (name == "." || name == ".." || Exists(Append(dir, name))) return name;
    std::string best;
    for (const std::string& entry : Entries(dir)) {
        // Keeps the smallest match seen so far: if both "Id1" and "ID1" stand for "id1", "ID1"
        // wins whichever is read first.
        if (SameTextNoCase(entry, name) && (best.empty() || LessNoCase(entry, best))) best = entry;
    }
    return best;
}
#endif

// '*' any run of characters, '?' one character; letters compared without case.
bool WildcardMatch(const std::string& pattern, const std::string& name) {
    // starP is the place of the latest '*' in the pattern and starN the place in the name where
    // its run currently ends. Going back to the latest star is enough, since an earlier one gains
    // nothing by taking more. With "*.txt" and "a.b.txt" the first dot fails at 'b', the star's
    // run grows to "a.b", and the rest then matches.
    std::size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star begins with an empty run; the name does not advance.
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            // On a mismatch the star takes one more character, and the pattern is tried again from
            // just behind it.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Stars left over match nothing, but any other rest fails: "a?" does not match "a".
    return p == pattern.size();
}

// A ';' alone makes a mask, so "a.txt;b.txt" is treated as a list of two patterns without any
// wildcard in it.
bool IsMask(const std::string& name) { return name.find_first_of("*?;") != std::string::npos; }

// Does the regular file dir/name match one of the mask's patterns?
bool MatchesMask(const std::string& dir, const std::string& name, const std::string& mask) {
    // Cuts the mask at each ';'. In "*.txt;*.doc" the first pattern is characters 0 to 4, the next
    // starts at 6 and ends at 11, and start becomes 12, past the size, which ends the loop. Empty
    // patterns, as after a final ';', match nothing.
    std::size_t start = 0;
    while (start <= mask.size()) {
        std::size_t end = mask.find(';', start);
        if (end == std::string::npos) end = mask.size();
        const std::string pattern = mask.substr(start, end - start);
        // This one pattern stands for "a program" and is decided by IsRegularFile, not by the
        // name: outside Windows "quake" with an execute bit passes and "quake.exe" without one
        // does not. A pattern such as "gl*.exe" goes by the name.
        if (SameTextNoCase(pattern, "*.exe")) {
            if (IsRegularFile(Append(dir, name), true)) return true;
        } else if (!pattern.empty() && WildcardMatch(pattern, name)) {
            if (IsRegularFile(Append(dir, name), false)) return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

// Builds text only and never looks at the disk. Repeated separators in relative vanish, while ".."
// stays as a component.
std::string JoinPath(const std::string& dir, const std::string& relative) {
    std::string path = dir.empty() ? std::string(Root) : dir;
    for (const std::string& part : Components(relative)) path = Append(path, part);
    return path;
}

std::optional<std::string> FindPath(const std::string& path) {
    if (path.empty()) return std::nullopt;
#ifdef _WIN32
    // The system finds a name in any case itself.
    if (Exists(path)) return path;
    return std::nullopt;
#else
    const bool absolute = path[0] == '/';
    std::string found = absolute ? "/" : "";
    // Each component is settled before the next and never reconsidered: if the folder chosen lacks
    // the next name, the search fails, even when a sibling differing only in case has it.
    for (const std::string& part : Components(path)) {
        // A relative path starts in the current folder, but found stays empty until the first
        // match so that the result gets no "./" in front.
        const std::string entry = MatchEntry(found.empty() ? "." : found, part);
        if (entry.empty()) return std::nullopt;
        found = found.empty() ? entry : Append(found, entry);
    }
    // Reached when the path began with a backslash and held nothing but separators, so there was
    // no component to match.
    if (found.empty()) return std::string(".");
    return found;
#endif
}

bool FileTest(const std::string& pathOrMask) {
    const std::size_t slash = pathOrMask.find_last_of(Separators);
    const std::string last = slash == std::string::npos ? pathOrMask : pathOrMask.substr(slash + 1);
    if (IsMask(last)) {
        // A bare mask must pass "." because ListFiles reads an empty dir as the root.
        const std::string dir = slash == std::string::npos ? "." : FolderPart(pathOrMask, slash);
        return !ListFiles(dir, last).empty();
    }
    // FindPath may return a dangling link or a folder, so the type is still tested.
    const auto found = FindPath(pathOrMask);
    return found && IsRegularFile(*found, false);
}

// A folder that is missing or cannot be read gives an empty list, not an error. The dir is matched
// in any case first, and the names returned are relative to it.
std::vector<std::string> ListFiles(const std::string& dir, const std::string& mask) {
    std::vector<std::string> names;
    const auto found = FindPath(dir.empty() ? std::string(Root) : dir);
    if (!found || !IsDirectory(*found)) return names;
    for (const std::string& name : Entries(*found)) {
        if (MatchesMask(*found, name, mask)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), LessNoCase);
    return names;
}

bool IsRegularFile(const std::string& path) { return IsRegularFile(path, false); }

bool IsExecutableFile(const std::string& path) {
#ifdef _WIN32
    return IsRegularFile(path, true);
#else
    // The regular file test comes first because access also grants X_OK for a folder that may be
    // entered.
    return IsRegularFile(path, false) && ::access(path.c_str(), X_OK) == 0;
#endif
}

bool HoldsGameData(const std::string& dir) {
    // An empty dir is refused here and not taken for the root.
    if (dir.empty()) return false;
    const auto found = FindPath(dir);
    if (!found || !IsDirectory(*found)) return false;
    // Every entry named id1 in any case: a file or a dangling link of that
    // name may stand beside the real folder.
    for (const std::string& entry : Entries(*found)) {
        if (SameTextNoCase(entry, "id1") && IsDirectory(Append(*found, entry))) return true;
    }
    return false;
}

// The installed engines are asked for only when the folder has its game data but no program of its
// own.
bool IsGameDir(const std::string& dir) {
    return HoldsGameData(dir) && (FileTest(JoinPath(dir, "*.exe")) || !InstalledEngines().empty());
}

// Getting a path back does not prove that the folder exists, since dir also comes back when the
// lookup fails.
std::string DirectoryOnDisk(const std::string& dir) {
    const auto found = dir.empty() ? std::nullopt : FindPath(dir);
    return found && IsDirectory(*found) ? *found : dir;
}

std::string PathForFile(const std::string& dir, const std::string& relative) {
#ifdef _WIN32
    return JoinPath(dir, relative);  // a new name is as good as any other case there
#else
    std::string path = dir.empty() ? std::string(Root) : dir;
    // Only the components of relative are matched in any case; dir is taken as written. If it is
    // no folder, everything below it counts as missing.
    bool existing = IsDirectory(path);
    for (const std::string& part : Components(relative)) {
        // Once a component is missing, nothing below it can exist, so the rest is lowercased
        // without reading folders. With only "Id1" in "/q", the relative path "ID1\New\A.CFG"
        // gives "/q/Id1/new/a.cfg".
        std::string entry = existing ? MatchEntry(path, part) : "";
        existing = !entry.empty();
        path = Append(path, existing ? entry : LowerText(part));
    }
    return path;
#endif
}

std::string LauncherDirectory() {
    // The override is returned as given, with no test that the folder exists.
    if (LauncherDirectoryInUse()) return *LauncherDirectoryInUse();
#ifdef _WIN32
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (size == 0) return ".";
        // A path that does not fit is cut and the buffer size is returned, so only a smaller
        // result is complete. Otherwise the buffer doubles, from 260 to 520 and so on.
        if (size < name.size()) {
            name.resize(size);
            break;
        }
        name.resize(name.size() * 2);
    }
    const std::string file = PathText(std::filesystem::path(name));
#else
    const std::string file = kr::DefaultRegistryFile();
#endif
    const std::size_t slash = file.find_last_of(Separators);
    if (slash == std::string::npos) return ".";
    return FolderPart(file, slash);
}

void UseLauncherDirectory(std::optional<std::string> dir) { LauncherDirectoryInUse() = std::move(dir); }

#ifdef _WIN32

// wchar_t holds one UTF-16 unit on Windows, so copying unit by unit keeps surrogate pairs intact.
std::filesystem::path FilePath(const std::string& path) {
    const std::u16string units = kr::store::ToUtf16(path);
    return std::filesystem::path(std::wstring(units.begin(), units.end()));
}

std::string PathText(const std::filesystem::path& path) {
    const std::wstring& units = path.native();
    return kr::store::FromUtf16(std::u16string(units.begin(), units.end()));
}

// Goes through the wide call because the narrow one would read the path in the system's code page,
// not as UTF-8. Mode strings are plain ASCII and can be widened character by character.
std::FILE* OpenFile(const std::string& path, const char* mode) {
    const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
    return ::_wfopen(FilePath(path).c_str(), wideMode.c_str());
}

// Looks at the read-only attribute alone. The attribute call does not set errno, so it is set by
// hand for callers such as WriteWholeFile that turn it into text. A missing file is not protected.
bool WriteProtected(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(FilePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) == 0) return false;
    errno = EACCES;
    return true;
}

#else

std::filesystem::path FilePath(const std::string& path) { return std::filesystem::path(path); }

std::string PathText(const std::filesystem::path& path) { return path.string(); }

std::FILE* OpenFile(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

// The existence test must come first: a missing file is not protected, and the failed W_OK test,
// coming last, leaves its reason in errno.
bool WriteProtected(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0;
}

#endif

bool IsDirectory(const std::string& path) { return !path.empty() && IsDirectoryEntry(path); }

std::optional<std::vector<std::string>> ListDirectories(const std::string& dir) {
    std::optional<std::vector<std::string>> entries = ReadEntries(dir);
    // Returns before any other system call, so the errno of the failed open survives for the
    // caller.
    if (!entries) return std::nullopt;
    std::vector<std::string> names;
    for (const std::string& name : *entries)
        if (IsDirectoryEntry(Append(dir, name))) names.push_back(name);
    std::sort(names.begin(), names.end(), LessNoCase);
    return names;
}

namespace {

// A name for a new file beside path that no other writer picks: the file's
// own name behind a dot, and a random part.
std::string TemporaryBeside(const std::string& path) {
    // One generator for each thread, seeded once, needs no lock.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const std::size_t slash = path.find_last_of(Separators);
    // The separator stays with the folder, so the new file lands beside the target: "/q/a.cfg"
    // gives "/q/.a.cfg." and 16 hex digits. It must be the same folder because a rename cannot
    // cross file systems.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // 64 bits make 16 hex digits, plus the ending zero.
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    return folder + "." + name + "." + suffix;
}

}  // namespace

void WriteWholeFile(const std::string& path, const std::string& bytes, const std::string& what) {
    // Always throws, so no line after a call to it runs. Anything to be closed or deleted must be
    // dealt with before calling it.
    const auto fail = [&](const std::string& reason) {
        throw Error("Cannot write " + what + " " + path + ": " + reason);
    };
    std::error_code ec;
    // The status of the entry itself is needed: a following one would report the link's target and
    // hide the link. A missing file passes all these tests and is created.
    const auto status = std::filesystem::symlink_status(FilePath(path), ec);
    if (std::filesystem::is_symlink(status)) fail("it is a link");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) fail("it is not a regular file");
    // Replacing a name needs rights on the folder, not on the file, so without this test a
    // read-only file would be replaced all the same.
    if (WriteProtected(path)) fail(std::strerror(errno));
#ifdef _WIN32
    // These are Windows error codes, not errno values, so strerror cannot name them.
    const auto systemText = [](DWORD code) {
        return std::error_code(static_cast<int>(code), std::system_category()).message();
    };
    // A name already taken is retried with a new random part up to 100 times; any other error
    // fails at once.
    for (int attempt = 0;; ++attempt) {
        const std::string temporary = TemporaryBeside(path);
        const HANDLE file = CreateFileW(FilePath(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            if (code == ERROR_FILE_EXISTS && attempt < 100) continue;
            fail(systemText(code));
        }
        DWORD written = 0;
        const bool whole = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                           written == bytes.size() && FlushFileBuffers(file);
        DWORD code = whole ? 0 : GetLastError();
        // The handle was opened without sharing, so it must be closed before the file can be
        // moved. An earlier error is kept over one from closing.
        if (!CloseHandle(file) && !code) code = GetLastError();
        if (!code && !MoveFileExW(FilePath(temporary).c_str(), FilePath(path).c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            code = GetLastError();
        if (code) {
            DeleteFileW(FilePath(temporary).c_str());
            fail(systemText(code));
        }
        return;
    }
#else
    for (int attempt = 0;; ++attempt) {
        const std::string temporary = TemporaryBeside(path);
        // O_EXCL makes the call fail if the name exists, even as a link, so another writer's file
        // is never opened. The umask narrows 0666 as for any new file.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST && attempt < 100) continue;
            fail(std::strerror(errno));
        }
        std::size_t done = 0;
        // write may take only part of the bytes, so it goes on from done. An interrupted call is
        // repeated; a result of zero ends the loop, which could otherwise run forever. Empty
        // content skips the loop and gives an empty file.
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        // A short write that set no errno becomes EIO, so it can't pass as success.
        int reason = done == bytes.size() ? 0 : (errno ? errno : EIO);
        // The data must reach the disk before the rename, or a crash could leave the name on a
        // file whose content was never stored.
        if (!reason && ::fsync(fd) != 0) reason = errno;
        // Closes whatever happened before, but keeps the first reason.
        if (::close(fd) != 0 && !reason) reason = errno;
        // rename replaces the name in the folder, whatever it names now; it never writes through it.
        if (!reason && ::rename(temporary.c_str(), path.c_str()) != 0) reason = errno;
        if (reason) {
            ::unlink(temporary.c_str());
            // Uses the saved reason, since unlink may have changed errno.
            fail(std::strerror(reason));
        }
        return;
    }
#endif
}

namespace {

// True when the real path inner is the real path outer or lies below it.
bool RealPathInside(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    // Compares whole components, not text, so "/q/id10" is not inside "/q/id1". Both paths must
    // already be canonical, as links and ".." are not resolved here.
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty()) continue;  // the empty last part of a path ending in a separator
        // inner ran out first, so it lies above outer, or the two part ways here.
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

}  // namespace

void CreateEmptyFileInside(const std::string& path, const std::string& root) {
    const auto fail = [&](const std::string& reason) {
        throw Error("Cannot create the file \"" + path + "\": " + reason);
    };
    const std::filesystem::path file = FilePath(path);
    std::error_code ec;
    // Only the folder is resolved, and it must exist. The last name is kept apart, since resolving
    // it would follow a link standing there.
    const std::filesystem::path folder = std::filesystem::canonical(file.parent_path(), ec);
    if (ec) fail(ec.message());
    const std::filesystem::path realRoot = std::filesystem::canonical(FilePath(root), ec);
    if (ec) fail("the folder \"" + root + "\": " + ec.message());
    if (!RealPathInside(folder, realRoot))
        fail("its folder is \"" + PathText(folder) + "\", outside \"" + PathText(realRoot) + "\"");
    const std::filesystem::path name = file.filename();
#ifdef _WIN32
    const HANDLE created =
        CreateFileW((folder / name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created != INVALID_HANDLE_VALUE) {
        CloseHandle(created);
        return;
    }
    // Read before the status call below, which may overwrite it.
    const DWORD code = GetLastError();
    const auto status = std::filesystem::symlink_status(folder / name, ec);
    // A link has its own type here, even when it leads to a regular file, so it fails with the
    // others.
    if (code == ERROR_FILE_EXISTS && std::filesystem::is_regular_file(status)) return;
    fail(std::error_code(static_cast<int>(code), std::system_category()).message());
#else
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) fail(std::strerror(errno));
    // The folder opened is the one checked, though a link in its path changed since.
    struct stat opened, checked;
    // Device and inode together identify a folder, whatever path led to it.
    if (::fstat(dir, &opened) != 0 || ::stat(folder.c_str(), &checked) != 0 || opened.st_dev != checked.st_dev ||
        opened.st_ino != checked.st_ino) {
        ::close(dir);
        fail("its folder changed while it was made");
    }
    // Created relative to the open folder, so a later change to the path can't move the file
    // elsewhere.
    const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    // Saved at once because fstatat and close may change errno; it means something only when fd is
    // negative.
    const int reason = errno;
    struct stat existing;
    const bool regular = fd < 0 && reason == EEXIST &&
                         ::fstatat(dir, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode);
    // Serves only to choose a clearer message; a link fails either way.
    const bool link = fd < 0 && reason == EEXIST && !regular &&
                      ::fstatat(dir, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(existing.st_mode);
    if (fd >= 0) ::close(fd);
    ::close(dir);
    // A new file and a regular one already there both count as success.
    if (fd >= 0 || regular) return;
    fail(link ? "a link of that name is in the way" : std::strerror(reason));
#endif
}

}  // namespace kr::platform
