// SPDX-License-Identifier: GPL-3.0-or-later
// Program start: the launcher's main window, and its ten dialogs made when first needed.
#pragma once

#include "Outside.h"
#include "Prompts.h"

namespace kr {

// Creates MainForm into Forms(), and sets how ChooseDir, AboutForm,
// ServerConfig, ClientForm, MapChoose, TXTView, EditButtons, Player,
// EditConfig and NormalGame are made, each the first time it is asked for.
void CreateForms(Prompts& prompts, OutsidePrograms& outside);

// Destroys the windows and empties Forms().
void DestroyForms();

}  // namespace kr
