// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the configurations (switch, new, copy, rename, delete).
#include "MainFormular.h"

#include "ConfigNames.h"
#include "ControlRules.h"
#include "EditConfiguration.h"
#include "Globals.h"
#include "TextConversion.h"
#include "regunit.h"
#include "text.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <optional>
#include <vector>

// "SelectedConfig" for the entry now selected: where its name stands in the
// registry's enumeration order, which is how start-up reads it back. The
// list holds every configuration, so no walk of the store is needed.
void TMainForm::StoreSelectedConfig() {
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, kr::names::SelectedConfig,
                   kr::SelectedConfigValue(ListedNames(), ConfigSelect->currentIndex()));
}

std::vector<std::string> TMainForm::ListedNames() const {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(ConfigSelect->count()));
    for (int i = 0; i < ConfigSelect->count(); ++i) names.push_back(kr::ToLocal(ConfigSelect->itemText(i)));
    return names;
}

// A new name joins the list where the store's order puts it, selected, so
// that the list, the tray menu and "kestrune --list" show one order.
void TMainForm::ListAndSelect(const std::string& name) {
    const int position = kr::OrderPosition(ListedNames(), name);
    {
        QSignalBlocker block(ConfigSelect);
        ConfigSelect->insertItem(position, kr::FromLocal(name));
    }
    kr::SetItemIndex(ConfigSelect, position);
}

void TMainForm::ConfigSelectChange() {
    // The shown configuration's main values go back first (not after a
    // start-up that loaded nothing: see SaveMainSettingsIfLoaded).
    SaveMainSettingsIfLoaded();
    kr::LauncherState& state = kr::State();
    state.ConfigKeyPath = kr::ConfigurationKeyPath(kr::Text(ConfigSelect));
    LoadConfiguration();
    // After a start-up that stopped at a bad stored value, a configuration
    // loaded whole finishes it: the command line is composed, and saving and
    // launching work again.
    if (!state.SettingsReady) {
        state.SettingsReady = true;
        PatchPathChange();
    }
}

namespace {

const std::string kNotCreated = "the configuration was not created";
const std::string kNotRenamed = "the configuration keeps its old name";

// A store that refuses a write reports it once per run and lets the caller go
// on; a configuration missing one of its values after its writes is such a
// case, and so is one whose values cannot be read back.
void RequireWholeConfiguration(const std::string& keyPath, const std::string& outcome) {
    for (const kr::ConfigValue& value : kr::ConfigValues)
        if (!RegValueExists(HKEY_LOCAL_MACHINE, keyPath, value.name))
            throw kr::Error("The settings of the " + std::string(outcome == kNotCreated ? "new" : "renamed") +
                            " configuration could not be stored (\"" + std::string(value.name) + "\" is missing); " +
                            outcome);
}

}  // namespace

// After a New that failed partway: the configuration selected before is read
// back into the controls, so later saves store what it holds. Its own error
// (the buttons file may be the cause of both) is not reported twice; the
// state is then the one a failed switch leaves.
void TMainForm::ReloadAfterFailedNew() {
    if (kr::State().ConfigKeyPath.empty()) return;  // start-up loaded none either
    try {
        LoadConfiguration();
    } catch (...) {
    }
}

// The name dialog with its caption and a proposed name: the name accepted by
// OK (one that no configuration has), or nothing.
std::optional<std::string> TMainForm::AskConfigName(const char* caption, const std::string& proposed) {
    TEditConfig& dialog = *kr::Forms().EditConfig;
    dialog.setWindowTitle(caption);
    kr::SetText(dialog.ConfigName, proposed);
    dialog.Accepted = false;
    prompts_.ShowModal(dialog);
    if (!dialog.Accepted) return std::nullopt;
    return kr::Text(dialog.ConfigName);
}

// New: the defaults under a new key, the shown texts and check boxes taken over.
void TMainForm::Button3Click() {
    const std::optional<std::string> name = AskConfigName("Create new configuration", "new configuration");
    if (!name) return;
    kr::LauncherState& state = kr::State();
    const std::string oldKey = state.ConfigKeyPath;
    state.ConfigKeyPath = kr::ConfigurationKeyPath(*name);
    try {
        {
            // The new key is written whole or not at all ...
            kr::StoreTransaction scope(kr::StoreTransaction::Writing);
            SetDefaultSettings();
            SaveMainSettings();
            kr::RequireSaved(scope, "The new configuration \"" + *name + "\"");
        }
        // ... and read back from the file.
        RequireWholeConfiguration(state.ConfigKeyPath, kNotCreated);
    } catch (...) {
        // The half-written key goes, and the controls, which now hold
        // defaults, show the configuration the list still selects.
        DeleteRegKey(HKEY_LOCAL_MACHINE, state.ConfigKeyPath);
        state.ConfigKeyPath = oldKey;
        ReloadAfterFailedNew();
        throw;
    }
    ListAndSelect(*name);
    // Now the new one is selected: the next start must find it.
    StoreSelectedConfig();
}

// Everything the controls hold stored under keyPath (one unit of the store),
// which becomes the selected configuration's key once it reads back whole;
// otherwise the half-written key goes, the key before stays, and the error
// goes on to the caller.
void TMainForm::SaveAllSettingsUnder(const std::string& keyPath, const std::string& outcome) {
    kr::LauncherState& state = kr::State();
    const std::string oldKey = state.ConfigKeyPath;
    state.ConfigKeyPath = keyPath;
    try {
        SaveAllSettings();
        RequireWholeConfiguration(keyPath, outcome);
    } catch (...) {
        DeleteRegKey(HKEY_LOCAL_MACHINE, keyPath);
        state.ConfigKeyPath = oldKey;
        throw;
    }
}

// Copy: everything the controls hold (the dialogs' values and unsaved edits
// included, as Rename stores them) under a new name, which is then selected.
// The configuration shown before keeps what is stored for it.
void TMainForm::SpeedButton4Click() {
    if (ConfigSelect->currentIndex() < 0) return;
    const std::optional<std::string> name = AskConfigName("Copy configuration", kr::Text(ConfigSelect) + " (copy)");
    if (!name) return;
    StoreControlsAsNewConfiguration(*name);
}

void TMainForm::StoreControlsAsNewConfiguration(const std::string& name) {
    SaveAllSettingsUnder(kr::ConfigurationKeyPath(name), kNotCreated);
    ListAndSelect(name);
    StoreSelectedConfig();
}

// Rename: everything the controls hold goes under the new name, then the old
// key goes. In this order an end in between leaves the configuration under
// its old name (and a copy), never under none.
void TMainForm::Button2Click() {
    const int position = ConfigSelect->currentIndex();
    if (position < 0) return;
    const std::optional<std::string> name = AskConfigName("Rename configuration", kr::Text(ConfigSelect));
    if (!name) return;
    kr::LauncherState& state = kr::State();
    const std::string oldKey = state.ConfigKeyPath;
    // The old key goes only when the new one reads back whole; otherwise the
    // old configuration stays as it was.
    SaveAllSettingsUnder(kr::ConfigurationKeyPath(*name), kNotRenamed);
    kr::StoreTransaction scope(kr::StoreTransaction::Writing);
    // The name dialog refuses a name the store takes for the old one; should
    // the store have changed meanwhile, the one key written is not deleted.
    if (!kr::SameName(oldKey, state.ConfigKeyPath)) DeleteRegKey(HKEY_LOCAL_MACHINE, oldKey);
    {
        QSignalBlocker block(ConfigSelect);
        ConfigSelect->removeItem(position);
    }
    ListAndSelect(*name);
    StoreSelectedConfig();
    kr::RequireSaved(scope, "The new name \"" + *name + "\"");
}

// Delete: the selected configuration goes, and the first one is loaded.
void TMainForm::Button1Click() {
    if (ConfigSelect->count() < 2) {
        Inform("You cannot delete this configuration. It is the only one you have.");
        return;
    }
    const int position = ConfigSelect->currentIndex();
    if (position < 0) return;
    const std::string question = "Do you really want to delete configuration \"" + kr::Text(ConfigSelect) + "\" ?";
    if (prompts_.MessageDlg(question, kr::MsgKind::Confirmation, kr::MsgButtons::YesNo) != kr::mrYes) return;
    DeleteSelectedConfiguration();
}

void TMainForm::DeleteSelectedConfiguration() {
    const int position = ConfigSelect->currentIndex();
    if (position < 0) return;
    kr::LauncherState& state = kr::State();
    DeleteRegKey(HKEY_LOCAL_MACHINE, state.ConfigKeyPath);
    {
        QSignalBlocker block(ConfigSelect);
        ConfigSelect->removeItem(position);
    }
    kr::SetItemIndex(ConfigSelect, 0);
    // The values shown belong to the deleted configuration: only the root
    // values are written, then the first entry is read.
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, kr::names::QuakeDir, kr::GameDirToSave());
    StoreSelectedConfig();
    state.ConfigKeyPath = kr::ConfigurationKeyPath(kr::Text(ConfigSelect));
    LoadConfiguration();
}
