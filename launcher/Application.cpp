// SPDX-License-Identifier: GPL-3.0-or-later
#include "Application.h"

#include "About.h"
#include "ChooseGameFolder.h"
#include "ChooseMaps.h"
#include "ChooseDemos.h"
#include "ClientConfig.h"
#include "DirChoose.h"
#include "EditConfiguration.h"
#include "GameOptions.h"
#include "Globals.h"
#include "MainFormular.h"
#include "NormalGameConfig.h"
#include "PlayerSetup.h"
#include "ServerBrowser.h"
#include "ServerDialog.h"
#include "SetupButtons.h"
#include "LaunchOptions.h"
#include "ViewTXTFile.h"

namespace kr {

// The makers capture prompts and outside as plain pointers, so both objects must live for as long
// as a dialog may still be made. What a maker reads through Forms(), State() or the main window is
// looked up when it runs, not here; that is why ServerConfig can name Player before Player's own
// maker is set further down.
void CreateForms(Prompts& prompts, OutsidePrograms& outside) {
    LauncherForms& forms = Forms();
    // The main window now; its creation runs before any dialog exists. The
    // dialogs belong to it and go with it; each is made when first needed.
    forms.MainForm = new TMainForm(prompts, outside);
    TMainForm* main = forms.MainForm;
    QWidget* owner = main;
    OutsidePrograms* out = &outside;
    Prompts* ask = &prompts;
    forms.ChooseDir.MakeWith([=] { return new TChooseDir(*ask, *out, owner); });
    forms.AboutForm.MakeWith([=] { return new TAboutForm(*ask, *out, owner); });
    forms.ServerConfig.MakeWith([=] { return new TServerConfig(*ask, *Forms().Player, owner); },
                                [=] { main->DialogMade(Holder::Server); });
    forms.ClientForm.MakeWith([=] { return new TClientForm(*ask, *Forms().Player, Forms().ServerBrowser, owner); },
                              [=] { main->DialogMade(Holder::Client); });
    // The browser gets a function, not a finished list: the installed map titles are asked of the
    // main window at the moment the browser calls it.
    forms.ServerBrowser.MakeWith([=] {
        return new TServerBrowser(
            *ask, [main] { return main->InstalledMapTitles(); }, owner);
    });
    forms.MapChoose.MakeWith([=] { return new TMapChoose(*ask, *out, owner); });
    forms.ChooseGameFolder.MakeWith([=] { return new TChooseGameFolder(*ask, owner); });
    forms.DemoChoose.MakeWith([=] { return new TDemoChoose(*ask, owner); });
    forms.TXTView.MakeWith([=] { return new TTXTView(*ask, *out, owner); });
    forms.EditButtons.MakeWith([=] { return new TEditButtons(*ask, *out, main->ProgramButtons, owner); });
    forms.Player.MakeWith([=] { return new TPlayer(*ask, *out, *main, State(), owner); },
                          [=] { main->DialogMade(Holder::Player); });
    forms.EditConfig.MakeWith([=] { return new TEditConfig(*ask, owner); });
    forms.LaunchOptions.MakeWith([=] { return new TLaunchOptions(owner); }, [=] { main->DialogMade(Holder::Launch); });
    forms.NormalGame.MakeWith([=] { return new TNormalGame(*ask, *Forms().Player, State(), owner); });
    // Needs the LaunchOptions dialog itself, so making this one asks for that one too.
    forms.GameOptions.MakeWith([=] { return new TGameOptions(*ask, *main, *Forms().LaunchOptions, owner); },
                               [=] { main->DialogMade(Holder::Game); });
}

void DestroyForms() {
    delete Forms().MainForm;
    // The window is deleted first, while Forms() still holds its pointer. The fresh value then
    // drops the makers along with the pointers, so CreateForms has to run again before a dialog
    // can be asked for.
    Forms() = LauncherForms{};
}

}  // namespace kr
