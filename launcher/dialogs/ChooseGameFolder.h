// SPDX-License-Identifier: GPL-3.0-or-later
// The game folder chooser: the installations of Quake found on this system
// (platform/installations.h), the proposed one selected so that Enter takes
// it, and a last entry "Other folder ..." that opens the folder browser.
#pragma once

#include "Dialog.h"
#include "Prompts.h"
#include "platform/installations.h"

#include <string>
#include <vector>

class QListWidget;
class QPushButton;

class TChooseGameFolder : public kr::KDialog {
    Q_OBJECT
public:
    explicit TChooseGameFolder(kr::Prompts& prompts, QWidget* parent = nullptr);

    QListWidget* FolderList;
    QPushButton* Button1;  // "Cancel"
    QPushButton* Button2;  // "Ok"

    static constexpr const char* OtherFolderEntry = "Other folder ...";

    // The list: the installations in their order, then "Other folder ...";
    // selected: the one whose folder is proposed, else the first.
    void SetInstallations(const std::vector<kr::platform::Installation>& found, const std::string& proposed);
    // The folder of the selected installation; "" for "Other folder ..." or none.
    std::string GetSelectedFolder() const;

    void FolderListClick();
    void Button1Click();
    void Button2Click();  // also a double-click on an entry

private:
    kr::Prompts& prompts_;
    std::vector<kr::platform::Installation> found_;
};
