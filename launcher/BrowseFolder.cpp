/*
 * Asks for a folder through Prompts and hands its path back without trailing slashes; an empty
 * answer counts as no choice.
 */
#include "BrowseFolder.h"

TBrowseForFolderDialog::TBrowseForFolderDialog(kr::Prompts& prompts) : prompts_(prompts) {}

void TBrowseForFolderDialog::SetTitle(const std::string& title) { title_ = title; }

bool TBrowseForFolderDialog::Execute() {
    std::string path = prompts_.BrowseForFolder(title_);
    if (path.empty()) return false;
    // GameDir carries no trailing '/', except for the root itself.
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // Reached only with a choice, so after a cancelled run GetPath still gives the path from
    // before.
    path_ = path;
    return true;
}

std::string TBrowseForFolderDialog::GetPath() const { return path_; }

std::string BrowseGameDir(kr::Prompts& prompts) {
    TBrowseForFolderDialog dialog(prompts);
    dialog.SetTitle("Please select your Quake directory:");
    return dialog.Execute() ? dialog.GetPath() : std::string();
}
