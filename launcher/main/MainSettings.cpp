// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the settings sequences of a configuration.
#include "MainFormular.h"

#include "ButtonsFile.h"
#include "ClientConfig.h"
#include "ControlRules.h"
#include "GameOptions.h"
#include "Globals.h"
#include "Guard.h"
#include "HeldValues.h"
#include "LaunchOptions.h"
#include "PlayerSetup.h"
#include "ServerDialog.h"
#include "TextConversion.h"
#include "platform/files.h"
#include "regunit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

#include <stdexcept>

namespace {

// A dialog's control, or, until the dialog is made, the values kept for it.
template <typename Dialog, typename Control>
kr::HeldControl InDialog(const kr::FormSlot<Dialog>& dialog, Control* Dialog::*control, kr::Configuration& kept) {
    if (!dialog.Made()) return kr::HeldControl(&kept);
    return {(*dialog).*control};
}

// What a save of one piece of a configuration was, for the sentence that
// says it was not kept.
const char* PieceSaved(kr::Holder holder) {
    switch (holder) {
    case kr::Holder::Main:
        return "The settings";
    case kr::Holder::Client:
        return "The client's settings";
    case kr::Holder::Server:
        return "The server's settings";
    case kr::Holder::Player:
        return "The player's settings";
    case kr::Holder::Game:
        return "The game options";
    case kr::Holder::Launch:
        return "The launch options";
    }
    return "The settings";
}

}  // namespace

// The control of each value and what setting it from code runs. Every value
// has its case: a new value without one does not compile.
kr::HeldControl TMainForm::ControlOf(kr::Value value) {
    using V = kr::Value;
    const kr::LauncherForms& forms = kr::Forms();
    const auto onText = [this] { PatchPathChange(); };
    switch (value) {
    case V::ServerType:
        return InDialog(forms.ServerConfig, &TServerConfig::ServerType, dialogValues_);
    case V::NumOfPlayers:
        return InDialog(forms.ServerConfig, &TServerConfig::NumOfPlayers, dialogValues_);
    case V::ServerName:
        return InDialog(forms.ServerConfig, &TServerConfig::Servername, dialogValues_);
    case V::ServerIPAdress:
        return InDialog(forms.ClientForm, &TClientForm::IpEdit, dialogValues_);
    case V::PlayerName:
        return InDialog(forms.Player, &TPlayer::Playername, dialogValues_);
    case V::PlayerColor1:
        return InDialog(forms.Player, &TPlayer::PlayerColor1, dialogValues_);
    case V::PlayerColor2:
        return InDialog(forms.Player, &TPlayer::PlayerColor2, dialogValues_);
    case V::MLook:
        return InDialog(forms.Player, &TPlayer::MLook, dialogValues_);
    case V::QuakeEXEFile:
        return kr::HeldControl(&kr::State().GameExeName);
    case V::Resolution:
        return {ResSelect};
    case V::BitsPerPixel:
        return {BPPSelect};
    case V::GameType:
        return {GameType, [this] { GameTypeChange(); }};
    case V::PatchSubPath:
        return {PatchPath, onText};
    case V::AdditionalParameters:
        return {Parameters, onText};
    case V::MapsToInclude:
        return {LevelEdit, onText};
    case V::NOSound:
        return {NOSound, [this] { NOSoundClick(); }};
    case V::NOCDAudio:
        return {NoCD, [this] { ResSelectChange(); }};
    case V::NOJoystick:
        return {NOJoy, [this] { ResSelectChange(); }};
    case V::SoundQuality:
        return {SndQuality};
    case V::LaunchPrefix:
        return InDialog(forms.LaunchOptions, &TLaunchOptions::PrefixEdit, dialogValues_);
    case V::Environment:
        return InDialog(forms.LaunchOptions, &TLaunchOptions::EnvironmentEdit, dialogValues_);
    case V::Skill:
        return InDialog(forms.GameOptions, &TGameOptions::Skill, dialogValues_);
    case V::SavedGame:
        return InDialog(forms.GameOptions, &TGameOptions::SavedGame, dialogValues_);
    case V::DisplayMode:
        return InDialog(forms.GameOptions, &TGameOptions::DisplayMode, dialogValues_);
    case V::Count:
        break;
    }
    throw std::logic_error("no control for this configuration value");
}

// A dialog made now shows the values kept for it.
void TMainForm::DialogMade(kr::Holder holder) {
    for (const kr::ConfigValue& row : kr::ConfigValues)
        if (row.holder == holder) kr::ShowValue(row.id, dialogValues_, ControlOf(row.id));
}

// The values of one piece from the selected configuration into its controls,
// each as it is read: a value that stops the reading stops the loading there.
void TMainForm::LoadSettings(kr::Holder holder) {
    kr::Configuration values;
    kr::ReadConfiguration(kr::State().ConfigKeyPath, holder, values,
                          [&](kr::Value value) { kr::ShowValue(value, values, ControlOf(value)); });
}

// One piece as one unit of the store, said at the action when it is not kept
// (the dialogs' OK); inside a larger save, a part of that save's unit.
bool TMainForm::SaveSettings(kr::Holder holder) {
    return kr::SaveWhole(std::string(PieceSaved(holder)) + " of configuration \"" + kr::Text(ConfigSelect) + "\"",
                         [&] { kr::WriteConfiguration(kr::State().ConfigKeyPath, holder, ValuesOfControls()); });
}

kr::Configuration TMainForm::ValuesOfControls() {
    kr::Configuration values;
    for (const kr::ConfigValue& row : kr::ConfigValues) kr::TakeValue(row.id, ControlOf(row.id), values);
    return values;
}

// Each piece in the order every reader of a configuration follows; a value
// that stops the loading stops it there.
void TMainForm::LoadConfiguration() {
    for (const kr::Holder holder : kr::HolderLoadOrder) LoadSettings(holder);
    kr::LoadButtonsFile(ProgramButtons);
    UpdateProgramButtons();
}

bool TMainForm::SaveMainSettings() {
    return kr::SaveWhole("The settings of configuration \"" + kr::Text(ConfigSelect) + "\"", [this] {
        WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, kr::names::QuakeDir, kr::GameDirToSave());
        StoreSelectedConfig();
        SaveSettings(kr::Holder::Main);
    });
}

// Quit, close and launch write the controls back only when start-up has
// loaded them: after a start-up that stopped at an unreadable value the
// controls hold no configuration, and writing them would overwrite the
// stored one that the repair tool can still mend.
void TMainForm::SaveMainSettingsIfLoaded() {
    if (kr::State().SettingsReady) SaveMainSettings();
}

bool TMainForm::SaveAllSettings() {
    return kr::SaveWhole("The settings of configuration \"" + kr::Text(ConfigSelect) + "\"", [this] {
        SaveSettings(kr::Holder::Server);
        SaveSettings(kr::Holder::Client);
        kr::SaveButtonsFile(ProgramButtons);
        SaveSettings(kr::Holder::Player);
        SaveSettings(kr::Holder::Launch);
        SaveSettings(kr::Holder::Game);
        SaveMainSettings();
    });
}

// The values a new configuration starts with into their controls, in their
// order; the player's, the server's, the client's and the game options are
// stored at once, the main window's with the next save.
void TMainForm::SetDefaultSettings() {
    const kr::Configuration defaults = kr::WithNewDefaults({});
    for (const kr::Value value : kr::NewDefaultOrder) kr::ShowValue(value, defaults, ControlOf(value));
    SaveSettings(kr::Holder::Player);
    SaveSettings(kr::Holder::Server);
    SaveSettings(kr::Holder::Client);
    SaveSettings(kr::Holder::Launch);
    SaveSettings(kr::Holder::Game);
    // On the first start an existing buttons file (a new store beside an old
    // one, or a store the repair tool cleared) keeps the player's buttons: it
    // is loaded as a later start loads it, and only where there is none are
    // the empty records written. A file that cannot be loaded is reported and
    // left as it is, and the first start goes on. A new configuration writes
    // the records it holds, which are the file's.
    if (!kr::State().SettingsReady && kr::platform::FileTest(kr::ButtonsFilePath())) {
        kr::Guarded(prompts_, [this] {
            kr::LoadButtonsFile(ProgramButtons);
            UpdateProgramButtons();
        });
    } else {
        kr::SaveButtonsFile(ProgramButtons);
    }
}

// Each program button shows when its record is active, with its description as hint.
void TMainForm::UpdateProgramButtons() {
    const kr::ProgramButtons& records = ProgramButtons;
    const auto buttons = ProgramButtonsOnForm();
    for (std::size_t k = 0; k < buttons.size(); ++k) {
        buttons[k]->setVisible(records[k].Active);
        buttons[k]->setToolTip(kr::FromLocal(records[k].Description));
    }
    LoadButtonGlyphs();
}
