// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"

#include "About.h"
#include "ChooseMaps.h"
#include "ClientConfig.h"
#include "DirChoose.h"
#include "EditConfiguration.h"
#include "Globals.h"
#include "MainFormular.h"
#include "NormalGameConfig.h"
#include "PlayerSetup.h"
#include "ServerDialog.h"
#include "SetupButtons.h"
#include "ViewTXTFile.h"

namespace kr {

// Builds the launcher's windows and takes them down again through the shared Forms() record. The
// main window is the Qt parent of the ten dialogs, so it has to exist before them, and deleting it
// deletes them too. Both references passed in are handed on to the windows.
void CreateForms(Prompts& prompts, OutsidePrograms& outside) {
    LauncherForms& forms = Forms();
    // The main window first: its creation runs before the other windows exist.
    // The dialogs belong to it and go with it.
    forms.MainForm = new TMainForm(prompts, outside);
    QWidget* owner = forms.MainForm;
    forms.ChooseDir = new TChooseDir(prompts, outside, owner);
    forms.AboutForm = new TAboutForm(prompts, outside, owner);
    forms.ServerConfig = new TServerConfig(prompts, outside, owner);
    forms.ClientForm = new TClientForm(prompts, outside, owner);
    forms.MapChoose = new TMapChoose(prompts, outside, owner);
    forms.TXTView = new TTXTView(prompts, outside, owner);
    forms.EditButtons = new TEditButtons(prompts, outside, owner);
    forms.Player = new TPlayer(prompts, outside, owner);
    forms.EditConfig = new TEditConfig(prompts, owner);
    forms.NormalGame = new TNormalGame(prompts, outside, owner);
}

void DestroyForms() {
    delete Forms().MainForm;
    // The dialogs' pointers dangle once their parent is gone, so the whole record is reset, not
    // just MainForm.
    Forms() = LauncherForms{};
}

}  // namespace kr
