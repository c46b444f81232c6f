#include "platform/engines.h"

#include "platform/files.h"

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace kr::platform {

namespace {

std::optional<std::vector<std::string>>& DirectoriesInUse() {
    static std::optional<std::vector<std::string>> dirs;
    return dirs;
}

std::string Inside(const std::string& dir, const std::string& name) {
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace

const std::vector<std::string>& KnownEngineNames() {
    static const std::vector<std::string> names = {
        "quakespasm",     "vkquake",        "ironwail",  "fteqw",       "fteqw-sdl", "darkplaces",
        "darkplaces-sdl", "darkplaces-glx", "tyr-quake", "tyr-glquake", "ezquake",
    };
    return names;
}

std::vector<std::string> ProgramDirectories() {
    std::vector<std::string> dirs;
    const char* variable = std::getenv("PATH");
    const std::string path = variable ? variable : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) dirs.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    const auto same = [](std::string dir) {
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        return dir == SystemGamesDirectory;
    };
    if (std::none_of(dirs.begin(), dirs.end(), same)) dirs.push_back(SystemGamesDirectory);
    return dirs;
}

std::vector<Engine> FindEngines(const std::vector<std::string>& dirs) {
    std::vector<Engine> engines;
    for (const std::string& name : KnownEngineNames()) {
        for (const std::string& dir : dirs) {
            if (dir.empty()) continue;
            if (IsExecutableFile(Inside(dir, name))) {
                engines.push_back({name, dir});
                break;
            }
        }
    }
    return engines;
}

std::vector<Engine> InstalledEngines() { return FindEngines(EngineDirectories()); }

bool IsInstalledEngine(const std::string& name) {
    const auto engines = InstalledEngines();
    return std::any_of(engines.begin(), engines.end(), [&](const Engine& e) { return e.name == name; });
}

std::vector<std::string> EngineDirectories() {
    const auto& dirs = DirectoriesInUse();
    return dirs ? *dirs : ProgramDirectories();
}

void UseEngineDirectories(std::optional<std::vector<std::string>> dirs) { DirectoriesInUse() = std::move(dirs); }

}  // namespace kr::platform
