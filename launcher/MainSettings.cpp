// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the settings sequences of a configuration.
#include "MainFormular.h"

#include "ButtonsFile.h"
#include "ClientConfig.h"
#include "ControlRules.h"
#include "Globals.h"
#include "Guard.h"
#include "PlayerSetup.h"
#include "ServerDialog.h"
#include "SetupButtons.h"
#include "StoredValues.h"
#include "TextConversion.h"
#include "platform/files.h"
#include "regunit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

// The main window's own values into its controls; a text or check box that
// changes runs its handler, and the game type's list runs GameTypeChange.
void TMainForm::LoadMainSettings() {
    kr::LauncherState& state = kr::State();
    const auto onText = [this] { PatchPathChange(); };
    kr::ReadHeldValues(
        state.ConfigKeyPath, kr::Holder::Main,
        {[this](const kr::ConfigValue& value, int index) {
             QComboBox* const list = kr::IsValue(value, kr::names::Resolution)     ? ResSelect
                                     : kr::IsValue(value, kr::names::BitsPerPixel) ? BPPSelect
                                     : kr::IsValue(value, kr::names::GameType)     ? GameType
                                                                                   : SndQuality;
             kr::SetItemIndex(list, index);
             if (list == GameType) GameTypeChange();
         },
         [&](const kr::ConfigValue& value, const std::string& text) {
             if (kr::IsValue(value, kr::names::QuakeEXEFile)) state.GameExeName = text;
             else kr::SetText(kr::IsValue(value, kr::names::PatchSubPath)           ? PatchPath
                              : kr::IsValue(value, kr::names::AdditionalParameters) ? Parameters
                                                                                    : LevelEdit,
                              text, onText);
         },
         [this](const kr::ConfigValue& value, bool flag) {
             if (kr::IsValue(value, kr::names::NOSound)) kr::SetChecked(NOSound, flag, [this] { NOSoundClick(); });
             else kr::SetChecked(kr::IsValue(value, kr::names::NOCDAudio) ? NoCD : NOJoy, flag,
                                 [this] { ResSelectChange(); });
         }});
}

// Each piece in the order every reader of a configuration follows; a value
// that stops the loading stops it there.
void TMainForm::LoadConfiguration() {
    const std::string& key = kr::State().ConfigKeyPath;
    for (const kr::Holder holder : kr::HolderLoadOrder) {
        switch (holder) {
        case kr::Holder::Main: LoadMainSettings(); break;
        case kr::Holder::Client: kr::Forms().ClientForm->LoadClientSettings(key); break;
        case kr::Holder::Server: kr::Forms().ServerConfig->LoadServerSettings(key); break;
        case kr::Holder::Player: kr::Forms().Player->LoadPlayerSettings(key); break;
        }
    }
    kr::LoadButtonsFile(kr::Forms().EditButtons->ProgramButtons);
    UpdateProgramButtons();
}

void TMainForm::SaveMainSettings() {
    const kr::LauncherState& state = kr::State();
    const std::string& key = state.ConfigKeyPath;
    kr::StoreTransaction scope(kr::StoreTransaction::Writing);
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, kr::names::QuakeDir, kr::GameDirToSave());
    StoreSelectedConfig();
    WriteRegString(HKEY_LOCAL_MACHINE, key, kr::names::QuakeEXEFile, state.GameExeName);
    kr::WriteRegIndex(key, kr::names::Resolution, ResSelect);
    kr::WriteRegIndex(key, kr::names::BitsPerPixel, BPPSelect);
    kr::WriteRegIndex(key, kr::names::GameType, GameType);
    WriteRegString(HKEY_LOCAL_MACHINE, key, kr::names::PatchSubPath, kr::Text(PatchPath));
    WriteRegString(HKEY_LOCAL_MACHINE, key, kr::names::AdditionalParameters, kr::Text(Parameters));
    WriteRegString(HKEY_LOCAL_MACHINE, key, kr::names::MapsToInclude, kr::Text(LevelEdit));
    WriteRegBool(HKEY_LOCAL_MACHINE, key, kr::names::NOSound, NOSound->isChecked());
    WriteRegBool(HKEY_LOCAL_MACHINE, key, kr::names::NOCDAudio, NoCD->isChecked());
    WriteRegBool(HKEY_LOCAL_MACHINE, key, kr::names::NOJoystick, NOJoy->isChecked());
    kr::WriteRegIndex(key, kr::names::SoundQuality, SndQuality);
    kr::RequireSaved(scope, "The settings of configuration \"" + kr::Text(ConfigSelect) + "\"");
}

// Quit, close and launch write the controls back only when start-up has
// loaded them: after a start-up that stopped at an unreadable value the
// controls hold no configuration, and writing them would overwrite the
// stored one that the repair tool can still mend.
void TMainForm::SaveMainSettingsIfLoaded() {
    if (kr::State().SettingsReady) SaveMainSettings();
}

void TMainForm::SaveAllSettings() {
    kr::StoreTransaction scope(kr::StoreTransaction::Writing);
    const std::string& key = kr::State().ConfigKeyPath;
    kr::Forms().ServerConfig->SaveServerSettings(key);
    kr::Forms().ClientForm->SaveClientSettings(key);
    kr::SaveButtonsFile(kr::Forms().EditButtons->ProgramButtons);
    kr::Forms().Player->SavePlayerSettings(key);
    SaveMainSettings();
    kr::RequireSaved(scope, "The settings of configuration \"" + kr::Text(ConfigSelect) + "\"");
}

void TMainForm::SetDefaultSettings() {
    TPlayer& player = *kr::Forms().Player;
    TServerConfig& server = *kr::Forms().ServerConfig;
    kr::SetText(LevelEdit, "start", [this] { PatchPathChange(); });
    kr::SetItemIndex(ResSelect, 0);
    kr::SetItemIndex(BPPSelect, 0);
    kr::SetItemIndex(GameType, 0);
    GameTypeChange();
    kr::SetText(kr::Forms().ClientForm->IpEdit, "192.168.0.1:26000");
    kr::SetText(player.Playername, "Quaker");
    kr::SetItemIndex(player.PlayerColor1, 0);
    kr::SetItemIndex(player.PlayerColor2, 0);
    kr::SetChecked(player.MLook, false);
    player.SavePlayerSettings(kr::State().ConfigKeyPath);
    kr::SetItemIndex(SndQuality, 1);
    kr::SetItemIndex(server.ServerType, 1);
    kr::SetItemIndex(server.NumOfPlayers, 3);
    kr::Forms().ServerConfig->SaveServerSettings(kr::State().ConfigKeyPath);
    kr::Forms().ClientForm->SaveClientSettings(kr::State().ConfigKeyPath);
    // On the first start an existing buttons file (a new store beside an old
    // one, or a store the repair tool cleared) keeps the player's buttons: it
    // is loaded as a later start loads it, and only where there is none are
    // the empty records written. A file that cannot be loaded is reported and
    // left as it is, and the first start goes on. A new configuration writes
    // the records it holds, which are the file's.
    if (!kr::State().SettingsReady && kr::platform::FileTest(kr::ButtonsFilePath())) {
        kr::Guarded(prompts_, [this] {
            kr::LoadButtonsFile(kr::Forms().EditButtons->ProgramButtons);
            UpdateProgramButtons();
        });
    } else {
        kr::SaveButtonsFile(kr::Forms().EditButtons->ProgramButtons);
    }
}

// Each program button shows when its record is active, with its description as hint.
void TMainForm::UpdateProgramButtons() {
    const kr::ProgramButtons& records = kr::Forms().EditButtons->ProgramButtons;
    const auto buttons = ProgramButtonsOnForm();
    for (std::size_t k = 0; k < buttons.size(); ++k) {
        buttons[k]->setVisible(records[k].Active);
        buttons[k]->setToolTip(kr::FromLocal(records[k].Description));
    }
    LoadButtonGlyphs();
}
