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

std::vector<std::string> TMainForm::ListedNames() const {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(ConfigSelect->count()));
    for (int i = 0; i < ConfigSelect->count(); ++i) names.push_back(kr::ToLocal(ConfigSelect->itemText(i)));
    return names;
}

// "SelectedConfig" for the entry now selected: where its name stands in the
// registry's enumeration order, which is how start-up reads it back. The
// list holds every configuration, so no walk of the store is needed.
void TMainForm::StoreSelectedConfig() { StoreSelectedConfig(ListedNames(), ConfigSelect->currentIndex()); }

// The same for the list as an action leaves it, within the action's unit.
void TMainForm::StoreSelectedConfig(const std::vector<std::string>& names, int index) {
    kr::SaveWhole("The selected configuration", [&] {
        WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, kr::names::SelectedConfig,
                       kr::SelectedConfigValue(names, index));
    });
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

// The list's names with one more where the store's order puts it: the list
// as an action that adds the name leaves it, and the name's place in it.
TMainForm::Listing TMainForm::NamesWith(std::vector<std::string> names, const std::string& name) {
    const int position = kr::OrderPosition(names, name);
    names.insert(names.begin() + position, name);
    return {std::move(names), position};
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

bool AnyValueStored(const std::string& keyPath) {
    for (const kr::ConfigValue& value : kr::ConfigValues)
        if (RegValueExists(HKEY_LOCAL_MACHINE, keyPath, value.name)) return true;
    return false;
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

// A configuration stored under keyPath, as one unit of the store with what
// goes with it: writes() stores the controls under the key (false when the
// unit has already failed), the key is read back whole, and only then does
// alsoWrites() run. Kept whole, keyPath is the selected configuration's key;
// otherwise the key before stays, and the error goes on to the caller. On
// the registry, where each write stands alone, the check comes before
// anything is deleted, and what was written of the key goes again.
void TMainForm::StoreConfigurationUnder(const std::string& keyPath, const std::string& what, const std::string& outcome,
                                        const std::function<bool()>& writes, const std::function<void()>& alsoWrites) {
    kr::LauncherState& state = kr::State();
    const std::string oldKey = state.ConfigKeyPath;
    state.ConfigKeyPath = keyPath;
    try {
        const bool kept = kr::SaveWhole(what, [&] {
            if (!writes()) return;  // the unit keeps nothing; its end says why
            RequireWholeConfiguration(keyPath, outcome);
            alsoWrites();
        });
        // A store that keeps no change has said so once; the action says what did not happen.
        if (!kept) throw kr::Error(what + " could not be saved; " + outcome);
    } catch (...) {
        if (AnyValueStored(keyPath)) DeleteRegKey(HKEY_LOCAL_MACHINE, keyPath);
        state.ConfigKeyPath = oldKey;
        throw;
    }
}

// New: the defaults under a new key, the shown texts and check boxes taken over.
void TMainForm::Button3Click() {
    const std::optional<std::string> name = AskConfigName("Create new configuration", "new configuration");
    if (!name) return;
    const Listing after = NamesWith(ListedNames(), *name);
    try {
        StoreConfigurationUnder(
            kr::ConfigurationKeyPath(*name), "The new configuration \"" + *name + "\"", kNotCreated,
            [this] {
                SetDefaultSettings();
                return SaveMainSettings();
            },
            // Now the new one is selected: the next start must find it.
            [&] { StoreSelectedConfig(after.names, after.position); });
    } catch (...) {
        // The controls, which now hold defaults, show the configuration the
        // list still selects.
        ReloadAfterFailedNew();
        throw;
    }
    ListAndSelect(*name);
}

// Copy: everything the controls hold (the dialogs' values and unsaved edits
// included, as Rename stores them) under a new name, which is then selected.
// The configuration shown before keeps what is stored for it.
void TMainForm::SpeedButton4Click() {
    if (ConfigSelect->currentIndex() < 0) return;
    const std::optional<std::string> name = AskConfigName("Copy configuration", kr::Text(ConfigSelect) + " (copy)");
    if (!name) return;
    StoreControlsAsNewConfiguration(*name, "The copy \"" + *name + "\"");
}

void TMainForm::StoreControlsAsNewConfiguration(const std::string& name, const std::string& what) {
    const Listing after = NamesWith(ListedNames(), name);
    StoreConfigurationUnder(
        kr::ConfigurationKeyPath(name), what, kNotCreated, [this] { return SaveAllSettings(); },
        [&] { StoreSelectedConfig(after.names, after.position); });
    ListAndSelect(name);
}

// Rename: everything the controls hold goes under the new name (which takes
// its place in the store's order) and the old key goes, in one unit of the store: whenever the program ends, the
// configuration is there under its old name or under its new one, never
// under both or neither.
void TMainForm::Button2Click() {
    const int position = ConfigSelect->currentIndex();
    if (position < 0) return;
    const std::optional<std::string> name = AskConfigName("Rename configuration", kr::Text(ConfigSelect));
    if (!name) return;
    const std::string oldKey = kr::State().ConfigKeyPath;
    const std::string newKey = kr::ConfigurationKeyPath(*name);
    std::vector<std::string> others = ListedNames();
    others.erase(others.begin() + position);
    const Listing after = NamesWith(std::move(others), *name);
    StoreConfigurationUnder(
        newKey, "The new name \"" + *name + "\"", kNotRenamed, [this] { return SaveAllSettings(); },
        [&] {
            // The name dialog refuses a name the store takes for the old one;
            // should the store have changed meanwhile, the one key written is
            // not deleted.
            if (!kr::SameName(oldKey, newKey)) DeleteRegKey(HKEY_LOCAL_MACHINE, oldKey);
            StoreSelectedConfig(after.names, after.position);
        });
    {
        QSignalBlocker block(ConfigSelect);
        ConfigSelect->removeItem(position);
    }
    ListAndSelect(*name);
}

// Delete: the selected configuration goes, and the first one is loaded. It
// leaves the list only once the store has let it go.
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
    const std::string name = kr::Text(ConfigSelect);
    kr::LauncherState& state = kr::State();
    std::vector<std::string> rest = ListedNames();
    rest.erase(rest.begin() + position);
    // The values shown belong to the deleted configuration: only the root
    // values are written, then the first entry is read.
    const bool kept = kr::SaveWhole("The deletion of configuration \"" + name + "\"", [&] {
        DeleteRegKey(HKEY_LOCAL_MACHINE, state.ConfigKeyPath);
        WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, kr::names::QuakeDir, kr::GameDirToSave());
        StoreSelectedConfig(rest, 0);
    });
    if (!kept || AnyValueStored(state.ConfigKeyPath))
        throw kr::Error("The configuration \"" + name + "\" could not be deleted; it stays");
    {
        QSignalBlocker block(ConfigSelect);
        ConfigSelect->removeItem(position);
    }
    kr::SetItemIndex(ConfigSelect, 0);
    state.ConfigKeyPath = kr::ConfigurationKeyPath(kr::Text(ConfigSelect));
    LoadConfiguration();
}
