#include "platform/files.h"

#include "platform/engines.h"

#include "regunit.h"
#include "text.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kr::platform {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerText(std::string s) {
    for (char& c : s) c = Lower(c);
    return s;
}

bool SameTextNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && LowerText(a) == LowerText(b);
}

// Components of a relative path written with '\' or '/'; empty ones dropped.
std::vector<std::string> Components(const std::string& path) { return SplitNonEmpty(path, "\\/"); }

std::string Append(const std::string& dir, const std::string& name) {
    std::string path = dir;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path, bool executable) {
    struct stat st;  // stat follows links
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return !executable || (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

// The names in dir (without "." and ".."), in the order the system gives them.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return names;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
    return names;
}

bool LessNoCase(const std::string& a, const std::string& b) {
    const std::string la = LowerText(a), lb = LowerText(b);
    return la != lb ? la < lb : a < b;
}

// The entry of dir named name: the exact one, else the first (in case-insensitive
// order) that differs only in letter case; empty when there is none.
std::string MatchEntry(const std::string& dir, const std::string& name) {
    if (name == "." || name == ".." || Exists(Append(dir, name))) return name;
    std::string best;
    for (const std::string& entry : Entries(dir)) {
        if (SameTextNoCase(entry, name) && (best.empty() || LessNoCase(entry, best))) best = entry;
    }
    return best;
}

// '*' any run of characters, '?' one character; letters compared without case.
bool WildcardMatch(const std::string& pattern, const std::string& name) {
    std::size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool IsMask(const std::string& name) { return name.find_first_of("*?;") != std::string::npos; }

// Does the regular file dir/name match one of the mask's patterns?
bool MatchesMask(const std::string& dir, const std::string& name, const std::string& mask) {
    std::size_t start = 0;
    while (start <= mask.size()) {
        std::size_t end = mask.find(';', start);
        if (end == std::string::npos) end = mask.size();
        const std::string pattern = mask.substr(start, end - start);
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

std::string JoinPath(const std::string& dir, const std::string& relative) {
    std::string path = dir.empty() ? "/" : dir;
    for (const std::string& part : Components(relative)) path = Append(path, part);
    return path;
}

std::optional<std::string> FindPath(const std::string& path) {
    if (path.empty()) return std::nullopt;
    const bool absolute = path[0] == '/';
    std::string found = absolute ? "/" : "";
    for (const std::string& part : Components(path)) {
        const std::string entry = MatchEntry(found.empty() ? "." : found, part);
        if (entry.empty()) return std::nullopt;
        found = found.empty() ? entry : Append(found, entry);
    }
    if (found.empty()) return std::string(".");
    return found;
}

bool FileTest(const std::string& pathOrMask) {
    const std::size_t slash = pathOrMask.rfind('/');
    const std::string last = slash == std::string::npos ? pathOrMask : pathOrMask.substr(slash + 1);
    if (IsMask(last)) {
        const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : pathOrMask.substr(0, slash));
        return !ListFiles(dir, last).empty();
    }
    const auto found = FindPath(pathOrMask);
    return found && IsRegularFile(*found, false);
}

std::vector<std::string> ListFiles(const std::string& dir, const std::string& mask) {
    std::vector<std::string> names;
    const auto found = FindPath(dir.empty() ? "/" : dir);
    if (!found || !IsDirectory(*found)) return names;
    for (const std::string& name : Entries(*found)) {
        if (MatchesMask(*found, name, mask)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), LessNoCase);
    return names;
}

bool IsExecutableFile(const std::string& path) {
    return IsRegularFile(path, false) && ::access(path.c_str(), X_OK) == 0;
}

bool HoldsGameData(const std::string& dir) {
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

bool IsGameDir(const std::string& dir) {
    return HoldsGameData(dir) && (FileTest(JoinPath(dir, "*.exe")) || !InstalledEngines().empty());
}

std::string DirectoryOnDisk(const std::string& dir) {
    const auto found = dir.empty() ? std::nullopt : FindPath(dir);
    return found && IsDirectory(*found) ? *found : dir;
}

std::string PathForFile(const std::string& dir, const std::string& relative) {
    std::string path = dir.empty() ? "/" : dir;
    bool existing = IsDirectory(path);
    for (const std::string& part : Components(relative)) {
        std::string entry = existing ? MatchEntry(path, part) : "";
        existing = !entry.empty();
        path = Append(path, existing ? entry : LowerText(part));
    }
    return path;
}

std::string LauncherDirectory() {
    const std::string file = kr::DefaultRegistryFile();
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

}  // namespace kr::platform
