// SPDX-License-Identifier: GPL-3.0-or-later
#include "Globals.h"

#include "platform/files.h"

namespace kr {

LauncherState& State() {
    // Made at the first call, so its use does not depend on the order in which other statics are
    // initialised.
    static LauncherState state;
    return state;
}

const std::string& GameDir(LauncherState& state) {
    std::string& gameDir = state.GameDir;
    // The lookup runs only when the plain test fails, and its result is written into the state
    // passed in.
    if (!gameDir.empty() && !platform::IsDirectory(gameDir)) gameDir = platform::DirectoryOnDisk(gameDir);
    return gameDir;
}

std::string ShownCommandLine(const LauncherState& state) {
    return platform::WrappedCommandLine(state.Wrapper, state.CommandLine);
}

void UseStoredGameDir(const std::string& stored) {
    LauncherState& state = State();
    state.GameDir = platform::DirectoryOnDisk(stored);
    state.StoredGameDir = stored;
    state.StoredGameDirOnDisk = state.GameDir;
}

void UseChosenGameDir(const std::string& chosen) { State().GameDir = platform::DirectoryOnDisk(chosen); }

std::string GameDirToSave() {
    const LauncherState& state = State();
    // A stored "/Games/QUAKE" found on disk as "/games/quake" is saved as "/Games/QUAKE" until
    // GameDir becomes another directory.
    if (!state.StoredGameDir.empty() && state.GameDir == state.StoredGameDirOnDisk) return state.StoredGameDir;
    return state.GameDir;
}

LauncherForms& Forms() {
    static LauncherForms forms;
    return forms;
}

}  // namespace kr
