// SPDX-License-Identifier: GPL-3.0-or-later
// Program start: the launcher's eleven windows, created once in their order.
#pragma once

#include "Outside.h"
#include "Prompts.h"

namespace kr {

// Creates MainForm, ChooseDir, AboutForm, ServerConfig, ClientForm, MapChoose,
// TXTView, EditButtons, Player, EditConfig and NormalGame, in this order, into Forms().
void CreateForms(Prompts& prompts, OutsidePrograms& outside);

// Destroys the windows and empties Forms().
void DestroyForms();

}  // namespace kr
