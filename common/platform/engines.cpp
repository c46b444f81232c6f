// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/engines.h"

#include "platform/files.h"
#include "platform/flatpak.h"

#include <algorithm>
#include <cstdlib>

#ifdef _WIN32
#include "store/names.h"

#include <cwchar>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace kr::platform {

namespace {

// Without a value the default folders apply; an empty list is a value too and means that no folder
// is searched.
std::optional<std::vector<std::string>>& DirectoriesInUse() {
    static std::optional<std::vector<std::string>> dirs;
    return dirs;
}

#ifdef _WIN32
// PATH's entries are separated by ';' on Windows, and a program's file is its
// command name with ".exe".
constexpr char PathListSeparator = ';';
constexpr const char* ProgramFileEnding = ".exe";

// dir must not be empty, since back() is undefined then; ProgramDirectories drops empty entries
// and FindEngines skips them.
std::string Inside(const std::string& dir, const std::string& name) {
    return dir.back() == '\\' || dir.back() == '/' ? dir + name : dir + "\\" + name;
}

std::string PathVariable() {
    const wchar_t* variable = ::_wgetenv(L"PATH");
    if (!variable) return {};
    return kr::store::FromUtf16(std::u16string(variable, variable + std::wcslen(variable)));
}
#else
constexpr char PathListSeparator = ':';
// Empty here, so that FindEngines and EngineFile can append it on every system.
constexpr const char* ProgramFileEnding = "";

std::string Inside(const std::string& dir, const std::string& name) {
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The fallback serves an unset PATH only. One that is set but empty stays empty and gives no
// entries.
std::string PathVariable() {
    const char* variable = std::getenv("PATH");
    return variable ? variable : "/usr/local/bin:/usr/bin:/bin";
}
#endif

}  // namespace

const std::vector<KnownEngine>& KnownEngines() {
    // vkquake keeps quakespasm's way of a user folder.
    static const std::vector<KnownEngine> engines = {
        {"quakespasm", ".quakespasm"},
        {"vkquake", ".vkquake"},
        {"ironwail", ""},
        {"fteqw", ""},
        {"fteqw-sdl", ""},
        {"darkplaces", ""},
        {"darkplaces-sdl", ""},
        {"darkplaces-glx", ""},
        {"tyr-quake", ""},
        {"tyr-glquake", ""},
        {"ezquake", ""},
    };
    return engines;
}

std::string EngineUserFolder([[maybe_unused]] const std::string& gameExe) {
#ifdef _WIN32
    return {};
#else
    // For a bare name find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept;
    // "/usr/games/vkquake" gives "vkquake".
    const std::string name = gameExe.substr(gameExe.find_last_of('/') + 1);
    for (const KnownEngine& engine : KnownEngines())
        if (name == engine.name) return engine.userFolder;
    return {};
#endif
}

std::vector<std::string> ProgramDirectories() {
    std::vector<std::string> dirs;
    const std::string path = PathVariable();
    std::size_t start = 0;
    // "/a::/b" gives "/a" at 0, drops the empty entry at 3 and gives "/b" at 4. The last end is
    // path.size(), which puts start one past it and ends the loop.
    while (start <= path.size()) {
        std::size_t end = path.find(PathListSeparator, start);
        if (end == std::string::npos) end = path.size();
        if (end > start) dirs.push_back(path.substr(start, end - start));
        start = end + 1;
    }
#ifndef _WIN32  // Windows has no such folder
    // The entry is taken by value, so that trailing slashes can be cut for the comparison alone:
    // "/usr/games/" counts as present and stays in dirs as written. The size test keeps "/" whole.
    const auto same = [](std::string dir) {
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        return dir == SystemGamesDirectory;
    };
    if (std::none_of(dirs.begin(), dirs.end(), same)) dirs.push_back(SystemGamesDirectory);
#endif
    return dirs;
}

// The engines are the outer loop, so the result follows the order of KnownEngines, and the order
// of dirs decides only which folder an engine is taken from.
std::vector<Engine> FindEngines(const std::vector<std::string>& dirs) {
    std::vector<Engine> engines;
    for (const KnownEngine& known : KnownEngines()) {
        const std::string name = known.name;
        for (const std::string& dir : dirs) {
            if (dir.empty()) continue;
            if (IsExecutableFile(Inside(dir, name + ProgramFileEnding))) {
                engines.push_back({name, dir});
                break;
            }
        }
    }
    return engines;
}

std::vector<Engine> InstalledEngines() {
    // The folders are read once, so that both searches work on the same list.
    const std::vector<std::string> dirs = EngineDirectories();
    std::vector<Engine> engines = FindEngines(dirs);
    for (Engine& engine : FindFlatpakEngines(FlatpakInstallations(), dirs)) engines.push_back(std::move(engine));
    return engines;
}

std::string EngineFile(const Engine& engine) {
    const std::string appId = FlatpakAppOf(engine.name);
    return appId.empty() ? Inside(engine.dir, engine.name + ProgramFileEnding) : Inside(engine.dir, "app/" + appId);
}

// Each call searches the folders again, as nothing is kept between calls; for many names, take
// InstalledEngines once.
bool IsInstalledEngine(const std::string& name) {
    const auto engines = InstalledEngines();
    return std::any_of(engines.begin(), engines.end(), [&](const Engine& e) { return e.name == name; });
}

std::vector<std::string> EngineDirectories() {
    const auto& dirs = DirectoriesInUse();
    return dirs ? *dirs : ProgramDirectories();
}

void UseEngineDirectories(std::optional<std::vector<std::string>> dirs) { DirectoriesInUse() = std::move(dirs); }

namespace {

// An empty text set here is a value as well: EngineHomeFolder then returns it and does not fall
// back to the default.
std::optional<std::string>& HomeInUse() {
    static std::optional<std::string> home;
    return home;
}

}  // namespace

std::string EngineHomeFolder() {
    if (HomeInUse()) return *HomeInUse();
#ifdef _WIN32
    return {};
#else
    // The entry is that of the effective user. getpwuid's result lies in storage that a later call
    // may overwrite, so the path is copied into the returned string at once. A missing entry or an
    // empty folder leads on to HOME.
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_dir && *entry->pw_dir) return entry->pw_dir;
    const char* home = std::getenv("HOME");
    return home ? home : "";
#endif
}

void UseEngineHomeFolder(std::optional<std::string> dir) { HomeInUse() = std::move(dir); }

}  // namespace kr::platform
