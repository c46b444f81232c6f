// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClientConfig.h"

#include "ControlRules.h"
#include "Factories.h"
#include "Guard.h"
#include "Globals.h"
#include "PlayerSetup.h"
#include "Pictures.h"
#include "ServerBrowser.h"
#include "regunit.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {}  // namespace

// Builds the client dialog, which closes with mrOk both for a plain Ok and for a server chosen in
// the browser. IpEdit holds the address in either case, and JoinChosen tells the caller which one
// it was. The player dialog and the browser's slot are held by reference, so they must outlive
// this form.
TClientForm::TClientForm(kr::Prompts& prompts, TPlayer& player, kr::FormSlot<TServerBrowser>& browser, QWidget* parent)
    : kr::KDialog("Setup Client Game", 264, 152, parent), prompts_(prompts), player_(player), browser_(browser) {
    setObjectName("ClientForm");
    kr::UseDialogFont(this);

    Label1 = kr::MakeLabel(this, "Label1", "IP (:Port) of Server to login:", 8, 8);
    IpEdit = kr::MakeEdit(this, "IpEdit", 8, 24, 161);

    Button4 = kr::MakeButton(this, "Button4", "Find servers ...", 8, 50, 161);
    Button4->setToolTip("The servers of the LAN, of the masters and the favourites; Join starts the game there");
    Button3 = kr::MakeButton(this, "Button3", "PlayerProperities", 8, 80, 161);
    Button1 = kr::MakeButton(this, "Button1", "Ok", 8, 119, 78);
    Button2 = kr::MakeButton(this, "Button2", "Cancel", 91, 119, 78);
    SetDialogButtons(Button1, Button2);

    Bevel1 = kr::Place(new QFrame(this), 178, 8, 78, 136);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    // Lies two units inside Bevel1 on each side: 178 + 2 = 180 across, and 78 - 4 = 74 wide. It is
    // made after the frame, so it is stacked above it.
    Image1 = kr::Place(new kr::PictureBox(kr::PaintNetworkPicture, this), 180, 10, 74, 132);
    Image1->setObjectName("Image1");

    kr::TabOrder({Button1, Button2, IpEdit, Button4, Button3});

    connect(Button1, &QPushButton::clicked, this, [this] { done(kr::mrOk); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(kr::mrCancel); });
    kr::OnClick(prompts_, Button3, this, &TClientForm::Button3Click);
    kr::OnClick(prompts_, Button4, this, &TClientForm::Button4Click);
}

// "PlayerProperities": the player dialog; its result is not used.
void TClientForm::Button3Click() { prompts_.ShowModal(player_); }

// "Find servers ...": the server browser; its Join puts the chosen address
// into the address field and closes this dialog with OK to launch there.
void TClientForm::Button4Click() {
    // The slot is opened here and not in the constructor, so the browser is not asked for until
    // the player wants it.
    TServerBrowser& browser = *browser_;
    // Any other result leaves the typed address and JoinChosen alone, and this dialog stays open.
    if (prompts_.ShowModal(browser) != kr::mrOk) return;
    kr::SetText(IpEdit, browser.JoinAddress());
    // Set before done, so that it is in place when the caller gets mrOk. A plain Ok does not reset
    // it, which is why the caller has to clear it.
    JoinChosen = true;
    done(kr::mrOk);
}
