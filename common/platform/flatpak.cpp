// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/flatpak.h"

#include "platform/files.h"
#include "platform/folders.h"

#include <cstdlib>
#include <filesystem>

namespace kr::platform {

namespace {

// Finds known engines installed as Flatpaks and turns their stored command into one that opens the
// game folder to them. FindFlatpakEngines stores each hit as RunWords and the app id, and
// EngineStartOf later recognises an engine by that same prefix through FlatpakAppOf, so the
// writing and the reading side depend on one constant. The search takes its installations as an
// argument; FlatpakInstallations supplies the default list or the override.
constexpr const char* RunWords = "flatpak run ";

std::optional<std::vector<std::string>>& InstallationsInUse() {
    static std::optional<std::vector<std::string>> dirs;
    return dirs;
}

#ifndef _WIN32
// A variable set to an empty text counts as unset.
std::string VariableOr(const char* name, const std::string& otherwise) {
    const char* value = std::getenv(name);
    return value && *value ? value : otherwise;
}

bool IsFolder(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}
#endif

}  // namespace

const std::vector<std::string>& KnownFlatpakApps() {
    static const std::vector<std::string> apps = {
        "net.sourceforge.quakespasm.Quakespasm",
        "io.github.Novum.vkQuake",
        "io.github.andrei_drexler.ironwail",
        "io.github.ezQuake",
    };
    return apps;
}

std::string FlatpakCommand(const std::string& appId) { return RunWords + appId; }

std::string FlatpakAppOf(const std::string& gameExe) {
    const std::string run = RunWords;
    // A text shorter than the prefix compares as different, so substr below never starts past the
    // end.
    if (gameExe.compare(0, run.size(), run) != 0) return {};
    std::string appId = gameExe.substr(run.size());
    // A blank means that options or arguments follow, so "flatpak run --user X" is not taken for a
    // stored engine.
    if (appId.empty() || appId.find_first_of(" \t\"") != std::string::npos) return {};
    return appId;
}

std::vector<std::string> FlatpakInstallations() {
    if (InstallationsInUse()) return *InstallationsInUse();
#ifdef _WIN32
    return {};
#else
    // The user's folder stands first because the search stops at the first installation that has
    // an app.
    return {VariableOr("FLATPAK_USER_DIR", DataHome() + "/flatpak"),
            VariableOr("FLATPAK_SYSTEM_DIR", "/var/lib/flatpak")};
#endif
}

void UseFlatpakInstallations(std::optional<std::vector<std::string>> dirs) { InstallationsInUse() = std::move(dirs); }

std::vector<Engine> FindFlatpakEngines([[maybe_unused]] const std::vector<std::string>& installations,
                                       [[maybe_unused]] const std::vector<std::string>& programDirs) {
    std::vector<Engine> engines;
#ifndef _WIN32
    bool flatpak = false;
    for (const std::string& dir : programDirs)
        if (!dir.empty() && IsExecutableFile(dir + "/flatpak")) flatpak = true;
    if (!flatpak) return engines;
    // Apps form the outer loop, so the result follows the order of KnownFlatpakApps, and the break
    // keeps an app found in two installations from being listed twice.
    for (const std::string& appId : KnownFlatpakApps()) {
        for (const std::string& installation : installations) {
            if (installation.empty()) continue;
            if (IsFolder(installation + "/app/" + appId + "/current/active")) {
                engines.push_back({FlatpakCommand(appId), installation});
                break;
            }
        }
    }
#endif
    return engines;
}

EngineStart EngineStartOf(const std::string& commandLine, const std::string& gameExe, const std::string& gameDir) {
    const std::string appId = FlatpakAppOf(gameExe);
    // The match must end at a blank or at the end of the line, or "flatpak run a.b" would also fit
    // "flatpak run a.bc". The size test guards the index behind it.
    const bool begins = commandLine.compare(0, gameExe.size(), gameExe) == 0 &&
                        (commandLine.size() == gameExe.size() || commandLine[gameExe.size()] == ' ');
    if (appId.empty() || !begins) return {commandLine, 0};
    // For "flatpak run io.github.ezQuake -game x" and "/q" the head is: flatpak run
    // "--filesystem=/q" io.github.ezQuake. That makes whole 47, and " -game x" follows unchanged.
    std::string head = RunWords;
    head += "\"--filesystem=" + FlatpakFolderFor(gameDir) + "\" " + appId;
    return {head + commandLine.substr(gameExe.size()), head.size()};
}

std::string FlatpakFolderFor(const std::string& gameDir) {
    const std::size_t quote = gameDir.find('"');
    if (quote == std::string::npos) return gameDir;
    // Searches back from the first quote: /games/my"q/mod gives "/games", while /a"b has only the
    // root above it and gives "host".
    const std::size_t slash = gameDir.rfind('/', quote);
    if (slash == std::string::npos || slash == 0) return "host";
    return gameDir.substr(0, slash);
}

}  // namespace kr::platform
