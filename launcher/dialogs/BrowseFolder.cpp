// SPDX-License-Identifier: GPL-3.0-or-later
#include "BrowseFolder.h"

#include "platform/files.h"

#include <QDir>

#include "TextConversion.h"

// Asks for a folder through kr::Prompts and keeps the answer without trailing slashes. The title
// and start folder have to be set before Execute, which passes both on. BrowseGameDir runs these
// steps in order and turns a cancel into an empty string.
TBrowseForFolderDialog::TBrowseForFolderDialog(kr::Prompts& prompts) : prompts_(prompts) {}

void TBrowseForFolderDialog::SetTitle(const std::string& title) { title_ = title; }

void TBrowseForFolderDialog::SetStartFolder(const std::string& folder) { start_ = folder; }

bool TBrowseForFolderDialog::Execute() {
    std::string path = prompts_.BrowseForFolder(title_, start_);
    if (path.empty()) return false;
    // GameDir carries no trailing '/', except for the root itself.
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Reached only after a choice, so a cancelled run keeps the earlier path. "/games/quake//" is
    // stored as "/games/quake".
    path_ = path;
    return true;
}

std::string TBrowseForFolderDialog::GetPath() const { return path_; }

std::string BrowseGameDir(kr::Prompts& prompts, const std::string& gameDir) {
    TBrowseForFolderDialog dialog(prompts);
    dialog.SetTitle("Please select your Quake directory:");
    const bool isFolder = !gameDir.empty() && kr::platform::IsDirectory(gameDir);
    dialog.SetStartFolder(isFolder ? gameDir : kr::ToLocal(QDir::homePath()));
    return dialog.Execute() ? dialog.GetPath() : std::string();
}
