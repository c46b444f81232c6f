// SPDX-License-Identifier: GPL-3.0-or-later
// The folder browser that picks the game directory.
#pragma once

#include "Prompts.h"

#include <string>

// Create it, give it a prompt, run it, read the chosen folder.
class TBrowseForFolderDialog {
public:
    explicit TBrowseForFolderDialog(kr::Prompts& prompts);

    void SetTitle(const std::string& title);
    // The folder the browser opens in.
    void SetStartFolder(const std::string& folder);
    // Shows the browser; true when a folder was chosen.
    bool Execute();
    // The chosen folder's full path (valid after Execute returned true).
    std::string GetPath() const;

private:
    kr::Prompts& prompts_;
    std::string title_;
    std::string start_;
    std::string path_;
};

// Shows the browser with "Please select your Quake directory:", opened in the
// game folder gameDir or, when that is no folder, in the home folder; returns
// the chosen folder, or "" when the user cancelled.
std::string BrowseGameDir(kr::Prompts& prompts, const std::string& gameDir);
