// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameLaunch.h"

#include "platform/engines.h"
#include "platform/files.h"
#include "platform/flatpak.h"
#include "text.h"

#include <filesystem>

namespace kr {

// Tells whether a game directory and an executable can be used, then starts the game through the
// functions a GameStarter supplies. LaunchGame returns the first failed check as a LaunchProblem;
// it calls PassesGameExeCheck itself but not PassesGameDirCheck. Checks that touch nothing come
// first; the script is written and the directory changed before the wrapper is examined, so a
// failure there leaves both done.
bool PassesGameDirCheck(const std::string& dir, const std::string& exeName) {
    if (dir.empty()) return false;
    if (platform::FileTest(platform::JoinPath(dir, "*.exe"))) return true;
    if (!platform::HoldsGameData(dir)) return false;
    const bool engineByPath = !exeName.empty() && std::filesystem::path(platform::FilePath(exeName)).is_absolute() &&
                              platform::IsExecutableFile(exeName);
    return engineByPath || !platform::InstalledEngines().empty();
}

bool PassesGameExeCheck(const std::string& dir, const std::string& exeName) {
    if (exeName.empty()) return false;
    // A full path is judged alone; dir plays no part, so the engine may lie outside the game
    // directory.
    if (std::filesystem::path(platform::FilePath(exeName)).is_absolute()) return platform::IsExecutableFile(exeName);
    return platform::FileTest(platform::JoinPath(dir, exeName)) || platform::IsInstalledEngine(exeName);
}

LaunchProblem LaunchGame(const std::string& gameDir, const std::string& gameExeName, const std::string& commandLine,
                         const platform::LaunchWrapper& wrapper, const GameStarter& system,
                         UnpassableInput* unpassable) {
    if (commandLine.empty()) return LaunchProblem::NoCommandLine;
    std::error_code ec;
    if (gameDir.empty() || !std::filesystem::is_directory(platform::FilePath(gameDir), ec))
        return LaunchProblem::NoGameDir;
    const platform::EngineStart start = platform::EngineStartOf(commandLine, gameExeName, gameDir);
    // Must precede the cut below: start.whole is the length of the line's beginning that has to
    // survive, so only what follows it may be lost.
    if (gameDir.size() > MaxSystemText || start.whole > MaxSystemText) return LaunchProblem::GameDirTooLong;
    if (!PassesGameExeCheck(gameDir, gameExeName)) return LaunchProblem::NoGameExe;
    if (platform::BadEnvironmentWord(wrapper)) return LaunchProblem::BadEnvironment;
    const bool flatpak = !platform::FlatpakAppOf(gameExeName).empty();
    const std::string base = system.BaseFolder && !flatpak ? system.BaseFolder(gameDir) : gameDir;
    if (system.WriteScript) system.WriteScript();
    if (!system.ChangeDirectory(base)) return LaunchProblem::NoCurrentDirectory;
    if (!wrapper.prefix.empty() && !system.FindsProgram(wrapper.prefix.front())) return LaunchProblem::NoPrefixProgram;
    const std::string line = CutBytes(start.line, MaxSystemText);
    if (!wrapper.prefix.empty() && !flatpak) {
        // Asked with the cut line, the same text Start receives, so the word tested is the word
        // the engine would get.
        if (auto found = UnpassableWrappedProgram(gameExeName, system.WrappedProgram(line))) {
            if (unpassable) *unpassable = std::move(*found);
            return LaunchProblem::UnpassableProgram;
        }
    }
    if (!system.Start(line, wrapper)) return LaunchProblem::NotStarted;
    return LaunchProblem::None;
}

}  // namespace kr
