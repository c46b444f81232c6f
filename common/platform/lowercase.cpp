// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/lowercase.h"

#include "platform/files.h"
#include "platform/folders.h"
#include "text.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <system_error>

#ifndef _WIN32
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kr::platform {

namespace fs = std::filesystem;

// Searches the game folder again for the example, with the default limits; when no name turns up,
// the bracket is left out.
std::string LowerCaseViewMessage(const std::string& gameDir, const std::string& viewFolder) {
    const std::string example = FirstUpperCaseName(gameDir);
    return "The game data in \"" + gameDir + "\" has names in upper case" +
           (example.empty() ? std::string() : " (such as \"" + example + "\")") +
           ", which the engines on Linux do not find. Kestrune has made a folder of links with lower-case names "
           "to your files and starts the game in it: \"" +
           viewFolder +
           "\". Your files keep their names and places. The engine writes its config.cfg, saves and screenshots "
           "to its own folder (such as ~/.quakespasm), or into that folder.";
}

#ifdef _WIN32

// File names on Windows are normally found in any letter case, so no view is needed. The game
// folder itself is returned in its place, and callers need no case of their own for the platform.
bool NeedsLowerCaseView(const std::string&, const ViewLimits&) { return false; }
std::string FirstUpperCaseName(const std::string&, const ViewLimits&) { return {}; }
std::vector<ViewEntry> LowerCaseViewPlan(const std::string&, const ViewLimits&) { return {}; }
std::string LowerCaseViewsFolder() { return {}; }
std::string LowerCaseViewFolder(const std::string&) { return {}; }
ViewUpdate UpdateLowerCaseView(const std::string& gameDir, const ViewLimits&) { return {gameDir, false, 0}; }
std::string EngineBaseFolder(const std::string& gameDir, const std::function<void(const std::string&)>&) {
    return gameDir;
}

#else

namespace {

// Counts A to Z only; the bytes of a UTF-8 letter beyond ASCII do not make a name upper case.
bool HasUpper(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// At the top dir is "", and the result is "id1", not "/id1". RemoveStale compares these texts with
// relative paths, which have no leading slash.
std::string Inside(const std::string& dir, const std::string& name) { return dir.empty() ? name : dir + "/" + name; }

struct Found {
    std::string name;
    bool folder = false;
};

// The entries of dir, sorted by name, folders known (links followed); at
// most limit of them.
std::vector<Found> ReadFolder(const std::string& dir) {
    std::vector<Found> found;
    std::error_code ec;
    fs::directory_iterator it(FilePath(dir), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        // The entry's own error code keeps a dangling link from ending the loop: it simply counts
        // as no folder.
        found.push_back({PathText(it->path().filename()), fs::is_directory(it->path(), kind)});
    }
    // The system lists entries in no fixed order. Sorting gives the same plan each time and
    // settles clashes: of "PAK0.PAK" and "Pak0.pak" the first wins, as capitals sort before small
    // letters.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.name < b.name; });
    return found;
}

std::string SameFolderKey(const std::string& dir) {
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(FilePath(dir), ec);
    return ec ? dir : PathText(canonical);
}

// Walks a game folder depth first, either to plan the whole view or only to find the first
// upper-case name. The count and the name found last for the object's life, so each walk needs a
// new Planner.
class Planner {
public:
    Planner(const ViewLimits& limits, bool stopAtFirstUpper) : limits_(limits), stopAtFirstUpper_(stopAtFirstUpper) {
        views_ = SameFolderKey(LowerCaseViewsFolder());
    }

    // source is the real folder, path its place in the view, and depth is 0 for the game folder. A
    // folder's entry is added before its contents, an order UpdateLowerCaseView needs to make
    // folders before the links in them.
    void Folder(const std::string& source, const std::string& path, std::size_t depth) {
        // Ends the remaining recursion once the search has its answer.
        if (sawUpper_ && stopAtFirstUpper_) return;
        const std::vector<Found> entries = ReadFolder(source);
        // The names used so far in this one folder of the view; each call has its own set.
        std::set<std::string> taken;
        // Names already in lower case first: they are what the engine finds today.
        std::vector<const Found*> order;
        // With "progs.dat" and "PROGS.DAT" side by side, the first takes the name and the second
        // is left out.
        for (const Found& e : entries)
            if (!HasUpper(e.name)) order.push_back(&e);
        for (const Found& e : entries)
            if (HasUpper(e.name)) order.push_back(&e);
        for (const Found* e : order) {
            // Files at the top keep their names and do not count as upper case: a "QUAKE.EXE"
            // alone calls for no view, whereas "ID1" does.
            const bool top = depth == 0;
            if (top && !e->folder) {
                // The game's programs and documents, found by the launch in any case.
                if (!taken.insert(e->name).second) continue;
                Add({Inside(path, e->name), ViewEntry::Kind::Link, JoinPath(source, e->name)});
                continue;
            }
            if (HasUpper(e->name) && !sawUpper_) {
                sawUpper_ = true;
                firstUpper_ = Inside(path, e->name);
                if (stopAtFirstUpper_) return;
            }
            // At the top, "MyMod" yields the entry "mymod" and a link "MyMod" whose target is just
            // "mymod", which resolves beside the link, inside the view.
            const std::string lower = AsciiLower(e->name);
            if (!taken.insert(lower).second) continue;
            const std::string from = JoinPath(source, e->name);
            const std::string to = Inside(path, lower);
            // With a maxDepth of 3, folders found at depths 0 and 1 are mirrored and those at
            // depth 2 become one link, their contents keeping their names. The depth limit also
            // ends loops made by links. Reaching maxEntries stops further mirroring, not the
            // listing of the folders already begun. The folder of the views is not mirrored, or
            // views would be copied into views.
            const bool mirror = e->folder && depth + 1 < limits_.maxDepth && count_ < limits_.maxEntries &&
                                SameFolderKey(from) != views_;
            if (mirror) {
                Add({to, ViewEntry::Kind::Folder, {}});
                Folder(from, to, depth + 1);
            } else {
                Add({to, ViewEntry::Kind::Link, from});
            }
            // "-game MyMod" looks for the folder as written.
            if (top && lower != e->name && taken.insert(e->name).second)
                Add({Inside(path, e->name), ViewEntry::Kind::Link, lower});
        }
    }

    bool SawUpper() const { return sawUpper_; }
    const std::string& FirstUpper() const { return firstUpper_; }
    std::vector<ViewEntry> Take() { return std::move(plan_); }

private:
    // Counts in both modes, so a search stops mirroring at the same entry as a full plan would.
    void Add(ViewEntry entry) {
        ++count_;
        if (!stopAtFirstUpper_) plan_.push_back(std::move(entry));
    }

    // Only a reference: the limits must outlive the Planner.
    const ViewLimits& limits_;
    bool stopAtFirstUpper_;
    std::string views_;
    std::vector<ViewEntry> plan_;
    // Entries over all folders of the walk, not of the current one.
    std::size_t count_ = 0;
    bool sawUpper_ = false;
    std::string firstUpper_;
};

// Fills the digits from the right and keeps leading zeros, so the length is 16 for any value: 0x1F
// ends in "1f" after fourteen zeros.
std::string Hex64(std::uint64_t value) {
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = digits[value & 0xF];
    return text;
}

}  // namespace

bool NeedsLowerCaseView(const std::string& gameDir, const ViewLimits& limits) {
    return !FirstUpperCaseName(gameDir, limits).empty();
}

// The name comes with its path below gameDir, such as "id1/PAK0.PAK"; "" means there is none or
// gameDir is no folder.
std::string FirstUpperCaseName(const std::string& gameDir, const ViewLimits& limits) {
    if (gameDir.empty() || !IsDirectory(gameDir)) return {};
    Planner planner(limits, true);
    planner.Folder(gameDir, "", 0);
    return planner.FirstUpper();
}

// Does not ask whether a view is needed: a folder with lower-case names only gets a full plan too.
std::vector<ViewEntry> LowerCaseViewPlan(const std::string& gameDir, const ViewLimits& limits) {
    Planner planner(limits, false);
    planner.Folder(gameDir, "", 0);
    return planner.Take();
}

std::string LowerCaseViewsFolder() { return DataHome() + "/kestrune/lower-case"; }

// The readable part helps a person and the hash tells /a/Quake from /b/Quake. The text of the path
// is hashed as given, so another spelling of the same folder gets another view. A change to the
// name or the hash would leave existing views behind unused.
std::string LowerCaseViewFolder(const std::string& gameDir) {
    // FNV-1a of the path: one folder for each game folder.
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : gameDir) {
        // Without the cast a byte above 127 could be extended with its sign, and the hash would
        // differ between platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    std::string name = PathText(FilePath(gameDir).filename());
    // Works byte by byte: "Quake 1" becomes "Quake_1", and a letter of two bytes becomes two
    // underscores.
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (!plain) c = '_';
    }
    // Only ASCII is left by now, so the cut cannot split a letter.
    if (name.size() > 40) name.resize(40);
    if (name.empty() || name == "." || name == "..") name = "game";
    return LowerCaseViewsFolder() + "/" + name + "-" + Hex64(hash);
}

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
    throw Error(what + " \"" + path + "\": " + std::strerror(error));
}

// The view's entries that are not in the plan: links removed, then folders
// left empty (deepest first); anything else stays.
void RemoveStale(const std::string& folder, const std::set<std::string>& planned) {
    std::vector<std::string> folders;
    std::error_code ec;
    // Without the option to follow folder links, the walk stays inside the view and does not enter
    // the player's own folders behind them.
    fs::recursive_directory_iterator it(FilePath(folder), fs::directory_options::none, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const std::string path = PathText(it->path().lexically_relative(FilePath(folder)));
        std::error_code kind;
        // Looks at the link itself; the plain status would report what it points to.
        const fs::file_status status = it->symlink_status(kind);
        if (fs::is_symlink(status)) {
            if (!planned.count(path)) fs::remove(it->path(), kind);
        } else if (fs::is_directory(status) && !planned.count(path)) {
            // Kept for later, because a folder can only go once the stale links in it are gone.
            folders.push_back(PathText(it->path()));
        }
    }
    // The walk lists a parent before its children, so the reverse order empties the deepest first.
    // A folder in which the engine wrote something is not empty and stays.
    for (auto f = folders.rbegin(); f != folders.rend(); ++f) {
        std::error_code gone;
        if (fs::is_empty(FilePath(*f), gone)) fs::remove(FilePath(*f), gone);
    }
}

}  // namespace

// Brings the view in line with the game folder as it is now. It throws Error when a folder or link
// cannot be made; what was made until then stays, and the next call goes on from it.
ViewUpdate UpdateLowerCaseView(const std::string& gameDir, const ViewLimits& limits) {
    ViewUpdate update;
    update.folder = LowerCaseViewFolder(gameDir);
    std::error_code ec;
    std::size_t kept = 0;  // links that were there already
    fs::create_directories(FilePath(update.folder), ec);
    // When there is no error but something other than a folder stands there, ENOTDIR supplies the
    // reason.
    if (ec || !IsDirectory(update.folder)) Fail("Cannot make the folder", update.folder, ec ? ec.value() : ENOTDIR);
    const std::vector<ViewEntry> plan = LowerCaseViewPlan(gameDir, limits);
    std::set<std::string> planned;
    // Entries below something of the view that is no folder of ours are not made.
    std::vector<std::string> blocked;
    const auto isBlocked = [&blocked](const std::string& path) {
        return std::any_of(blocked.begin(), blocked.end(),
                           [&path](const std::string& b) { return path.compare(0, b.size() + 1, b + "/") == 0; });
    };
    for (const ViewEntry& entry : plan) {
        if (isBlocked(entry.path)) continue;
        // Noted even when the engine's own file holds the place, as planned covers what the plan
        // wants, not what was made.
        planned.insert(entry.path);
        const std::string at = update.folder + "/" + entry.path;
        struct stat st {};
        // lstat sees the link itself, also one whose target is gone.
        const bool there = ::lstat(at.c_str(), &st) == 0;
        if (entry.kind == ViewEntry::Kind::Folder) {
            // An earlier plan may have linked this folder whole. If the link stayed, mkdir would
            // report EEXIST, and the entries below would be made through it in the player's own
            // folder.
            if (there && S_ISLNK(st.st_mode)) ::unlink(at.c_str());
            else if (there && !S_ISDIR(st.st_mode)) {
                blocked.push_back(entry.path);  // a file the engine wrote: it stays
                continue;
            } else if (there) {
                continue;
            }
            if (::mkdir(at.c_str(), 0755) != 0 && errno != EEXIST) Fail("Cannot make the folder", at, errno);
            continue;
        }
        if (there && !S_ISLNK(st.st_mode)) {
            if (S_ISDIR(st.st_mode)) blocked.push_back(entry.path);
            continue;  // the engine's own file or folder wins over the link
        }
        if (there) {
            // st_size is the length of the link's target. The spare byte shows a target that has
            // grown since: for "id1" the buffer holds 4, and only a result of 3 can match.
            std::string target(static_cast<std::size_t>(st.st_size) + 1, '\0');
            const ssize_t got = ::readlink(at.c_str(), target.data(), target.size());
            if (got >= 0 && static_cast<std::size_t>(got) == entry.target.size() &&
                target.compare(0, entry.target.size(), entry.target) == 0) {
                ++update.links;
                ++kept;
                continue;
            }
            ::unlink(at.c_str());
        }
        // links counts new and kept links alike, while kept counts only those found unchanged.
        if (::symlink(entry.target.c_str(), at.c_str()) != 0) Fail("Cannot make the link", at, errno);
        ++update.links;
    }
    // Runs last, when the set of planned paths is complete; earlier, it would take wanted links
    // for stale ones.
    RemoveStale(update.folder, planned);
    // A view with no link of ours before is new to the player, also when the
    // writer of the console script made its folder first.
    update.made = kept == 0 && update.links > 0;
    return update;
}

// Gives the folder the engine is to start in. An existing view is updated at each call, so files
// added to the game since then appear in it; tell is called only when the view is new, and may be
// empty.
std::string EngineBaseFolder(const std::string& gameDir, const std::function<void(const std::string&)>& tell) {
    if (!NeedsLowerCaseView(gameDir)) return gameDir;
    const ViewUpdate update = UpdateLowerCaseView(gameDir);
    if (update.made && tell) tell(LowerCaseViewMessage(gameDir, update.folder));
    return update.folder;
}

#endif

}  // namespace kr::platform
