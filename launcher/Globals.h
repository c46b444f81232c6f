// Launcher-wide state: one instance each for the whole run.
#pragma once

#include <cstdint>
#include <string>

namespace kr {

inline const std::string RootKeyPath = "SOFTWARE\\Ondrevik\\Kestrune";

struct LauncherState {
    std::string GameDir;        // the game directory, no trailing '/' (except "/" itself)
    std::string GameExeName;    // bare file name of the game executable inside GameDir
    std::string ConfigKeyPath;  // RootKeyPath + "\\" + the selected configuration's name
    std::string CommandLine;    // the composed game command line
    bool SettingsReady = false; // start-up finished; the composer does nothing before
    bool MarqueeActive = false; // CommandLine has 64 characters or more and scrolls
    std::uint8_t MarqueePos = 1;
    std::uint8_t MarqueeTick = 0;
    std::uint8_t LogoFrame = 0;
};

// The one instance. Windows read and write it; tests reset it between cases.
LauncherState& State();

}  // namespace kr
