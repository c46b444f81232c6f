// SPDX-License-Identifier: GPL-3.0-or-later
#include "Repair.h"

#include "regunit.h"
#include "text.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kr::repair {

namespace {

void Report(const Progress& progress, int position) {
    if (progress) progress(position);
}

// A configuration whose key path does not fit the 254 bytes of a registry path
// cannot be addressed: the path would be cut and every read and write would
// land on another key. Such a configuration is left alone by scan and repair.
bool Addressable(const std::string& keyPath) { return keyPath.size() <= kr::MaxSystemText; }

// Calls visit for every subkey of RootKeyPath, in enumeration order, with the
// configuration's key path, or with the empty text for a subkey that cannot be
// repaired here; until visit answers false or there is none left.
//
// The index is a full int, not an 8-bit counter: a byte would wrap from 255 to
// 0, and a tree of more than 256 configurations would be walked again and again
// (for ever when nothing is found). The walk runs up to the number of subkeys
// the store holds, so a name that cannot be given (GetSubKeyName's empty text)
// is stepped over instead of hiding every configuration after it.
void ForEachSubKey(const std::function<bool(const std::string& keyPath)>& visit) {
    for (int index = 0; index < CountSubKeys(HKEY_LOCAL_MACHINE, RootKeyPath); ++index) {
        const std::string name = GetSubKeyName(HKEY_LOCAL_MACHINE, RootKeyPath, index);
        if (IsServerListsKey(name)) continue;  // the server browser's lists: no configuration, left alone
        const std::string keyPath = name.empty() ? std::string() : ConfigurationKeyPath(name);
        if (!visit(Addressable(keyPath) ? keyPath : std::string())) return;
    }
}

// ForEachSubKey over the configurations that can be repaired here.
void ForEachConfiguration(const std::function<bool(const std::string& keyPath)>& visit) {
    ForEachSubKey([&](const std::string& keyPath) { return keyPath.empty() || visit(keyPath); });
}

// The configuration's name in its key path.
std::string NameIn(const std::string& keyPath) { return keyPath.substr(RootKeyPath.size() + 1); }

// A text of the tree on one line of the diagnosis: control characters (a
// line break written by another tool) as '?'.
std::string OnOneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return text;
}

std::string Quoted(const std::string& text) { return "\"" + OnOneLine(text) + "\""; }

// The row of a configuration value by its name; nullptr for another name.
const ConfigValue* RowNamed(const std::string& name) {
    for (const ConfigValue& row : ConfigValues)
        if (name == row.name) return &row;
    return nullptr;
}

// A configuration value as the store holds it, and what keeps the launcher
// from loading it (FaultOfStored): the one test of the diagnosis and of the
// repair, for required and optional values alike.
struct StoredState {
    bool exists = false;
    std::string text;
    StoredFault fault = StoredFault::None;  // None too for a value not there or not read
};

StoredState StoredStateOf(const std::string& keyPath, const ConfigValue& row) {
    StoredState state;
    state.exists = RegValueExists(HKEY_LOCAL_MACHINE, keyPath, row.name);
    if (!state.exists || row.type == ValueType::Text) return state;  // the launcher takes any text
    state.text = ReadRegString(HKEY_LOCAL_MACHINE, keyPath, row.name);
    if (!kr::LastStoreOperationFailed()) state.fault = FaultOfStored(row.id, state.text);  // not read: may be sound
    return state;
}

// Everything wrong with one configuration, in the table's order, then the
// obsolete values.
std::vector<ValueTrouble> TroublesOf(const std::string& keyPath) {
    std::vector<ValueTrouble> troubles;
    const std::string configuration = NameIn(keyPath);
    for (const ConfigValue& row : ConfigValues) {
        StoredState state = StoredStateOf(keyPath, row);
        if (!state.exists && row.presence == Presence::Required) troubles.push_back({configuration, row.name});
        if (state.fault != StoredFault::None)
            troubles.push_back({configuration, row.name, Trouble::Unloadable, std::move(state.text), state.fault});
    }
    for (const char* name : ObsoleteValueNames)
        if (RegValueExists(HKEY_LOCAL_MACHINE, keyPath, name))
            troubles.push_back({configuration, name, Trouble::Obsolete});
    return troubles;
}

// Puts Tamblor's default in place of each value the launcher cannot load;
// an optional one goes instead, so that it reads as none.
void MendUnloadable(const std::string& keyPath) {
    for (const ConfigValue& row : ConfigValues) {
        if (StoredStateOf(keyPath, row).fault == StoredFault::None) continue;
        if (row.presence == Presence::Optional) DeleteRegValue(HKEY_LOCAL_MACHINE, keyPath, row.name);
        else WriteRegString(HKEY_LOCAL_MACHINE, keyPath, row.name, row.repairDefault);
    }
}

}  // namespace

std::string FindingText(Finding finding) {
    switch (finding) {
    case Finding::NoEntries:
        return "No entries found in registry. Run Kestrune to create new.";
    case Finding::NoConfigurations:
        return "Configurations are missing in registry. Fix this problem with \"Update entries\"";
    case Finding::MissingEntries:
        return "There are entries missing in some configurations. Fix this problem with \"Update entries\"";
    case Finding::MissingAndObsolete:
        return "There are some entries missing and not necessary. Fix this problem with \"Update entries\"";
    case Finding::ObsoleteEntries:
        return "Some of the entries are not necessary. Delete them with \"Update entries\"";
    case Finding::NoErrors:
        return "No errors found in registry. Please run Kestrune.";
    case Finding::Unrepairable:
        return "Some configurations cannot be repaired here.";
    case Finding::UnloadableEntries:
        return "Some entries hold values that Kestrune cannot load. Fix this problem with \"Update entries\"";
    }
    return {};
}

int UnrepairableConfigurations() {
    int count = 0;
    ForEachSubKey([&](const std::string& keyPath) {
        if (keyPath.empty()) ++count;
        return true;
    });
    return count;
}

std::string UnrepairableText(int count) {
    if (count == 1)
        return "1 configuration cannot be repaired here: its name is too long. Rename it or use "
               "\"Clear all entries\".";
    return std::to_string(count) + " configurations cannot be repaired here: their names are too long. Rename them or "
                                   "use \"Clear all entries\".";
}

std::string DiagnosisText(const Diagnosis& diagnosis) {
    if (diagnosis.unrepairable == 0 || diagnosis.finding == Finding::NoEntries ||
        diagnosis.finding == Finding::NoConfigurations)
        return FindingText(diagnosis.finding);
    if (diagnosis.finding == Finding::Unrepairable) return UnrepairableText(diagnosis.unrepairable);
    return FindingText(diagnosis.finding) + ". " + UnrepairableText(diagnosis.unrepairable);
}

std::string TroubleText(const ValueTrouble& trouble) {
    const std::string line = "Configuration " + Quoted(trouble.configuration) + ": " + Quoted(trouble.value);
    switch (trouble.trouble) {
    case Trouble::Missing: {
        const ConfigValue* row = RowNamed(trouble.value);
        const std::string fallback = row ? row->repairDefault : "";
        return line + " is missing; \"Update entries\" adds it" +
               (fallback.empty() ? std::string(", empty") : " with " + Quoted(fallback)) + ".";
    }
    case Trouble::Obsolete:
        return line + " is not necessary; \"Update entries\" deletes it.";
    case Trouble::Unloadable:
        break;
    }
    std::string why;
    const ConfigValue* row = RowNamed(trouble.value);
    switch (trouble.fault) {
    case StoredFault::NoNumber:
        why = trouble.stored.empty() ? "which is empty where a number is kept" : "which is not a number";
        break;
    case StoredFault::OutsideList:
        why = "which is none of its " + std::to_string(row ? row->items.size() : 0) + " choices";
        break;
    case StoredFault::NoFlag:
        why = "which is neither \"True\" nor \"False\"";
        break;
    case StoredFault::None:
        why = "which Kestrune cannot load";
        break;
    }
    const std::string repair =
        row && row->presence == Presence::Optional
            ? "\"Update entries\" removes it, and Kestrune then reads it as none."
            : "\"Update entries\" puts " + Quoted(row ? row->repairDefault : "") + " in its place.";
    return line + " holds '" + OnOneLine(trouble.stored) + "', " + why + "; " + repair;
}

std::string DiagnosisReport(const Diagnosis& diagnosis) {
    std::string report = DiagnosisText(diagnosis);
    for (const ValueTrouble& trouble : diagnosis.troubles) report += "\n" + TroubleText(trouble);
    return report;
}

Diagnosis Diagnose() {
    StoreTransaction scope(StoreTransaction::Reading);  // one state of the tree, read without waiting
    if (!RegValueExists(HKEY_LOCAL_MACHINE, RootKeyPath, names::QuakeDir)) return {Finding::NoEntries};
    // Only a key without any subkey is an old flat tree: a first name that
    // cannot be given does not make the configurations after it disappear.
    if (CountSubKeys(HKEY_LOCAL_MACHINE, RootKeyPath) == 0) return {Finding::NoConfigurations};
    Diagnosis diagnosis;
    diagnosis.unrepairable = UnrepairableConfigurations();

    // The finding is the first configuration's with a value missing or
    // obsolete, as the scan of old releases stopped after it; the troubles
    // are every configuration's.
    bool decided = false;
    bool missingFound = false;
    bool obsoleteFound = false;
    ForEachConfiguration([&](const std::string& currentKeyPath) {
        const std::vector<ValueTrouble> troubles = TroublesOf(currentKeyPath);
        if (!decided) {
            for (const ValueTrouble& trouble : troubles) {
                missingFound = missingFound || trouble.trouble == Trouble::Missing;
                obsoleteFound = obsoleteFound || trouble.trouble == Trouble::Obsolete;
            }
            decided = missingFound || obsoleteFound;
        }
        diagnosis.troubles.insert(diagnosis.troubles.end(), troubles.begin(), troubles.end());
        return true;
    });

    if (missingFound && obsoleteFound) diagnosis.finding = Finding::MissingAndObsolete;
    else if (missingFound) diagnosis.finding = Finding::MissingEntries;
    else if (obsoleteFound) diagnosis.finding = Finding::ObsoleteEntries;
    else if (!diagnosis.troubles.empty()) diagnosis.finding = Finding::UnloadableEntries;
    else if (diagnosis.unrepairable > 0) diagnosis.finding = Finding::Unrepairable;
    else diagnosis.finding = Finding::NoErrors;
    return diagnosis;
}

void RepairConfiguration(const std::string& keyPath) {
    for (std::size_t i = 0; i < RepairValueNames.size(); ++i) {
        // A value that could not be read may still be there: no default over it.
        if (!RegValueExists(HKEY_LOCAL_MACHINE, keyPath, RepairValueNames[i]) && !kr::LastStoreOperationFailed())
            WriteRegString(HKEY_LOCAL_MACHINE, keyPath, RepairValueNames[i], RepairDefaults[i]);
    }
    for (const char* name : ObsoleteValueNames) {
        if (RegValueExists(HKEY_LOCAL_MACHINE, keyPath, name)) DeleteRegValue(HKEY_LOCAL_MACHINE, keyPath, name);
    }
    // What the launcher cannot load is damage, not a choice.
    MendUnloadable(keyPath);
}

void RepairConfigurations(const Progress& progress, int from, int to) {
    const int count = CountSubKeys(HKEY_LOCAL_MACHINE, RootKeyPath);
    int visited = 0;
    int position = from;
    ForEachSubKey([&](const std::string& currentKeyPath) {
        if (!currentKeyPath.empty()) RepairConfiguration(currentKeyPath);
        const int next = from + (to - from) * ++visited / std::max(count, 1);
        if (next != position && next < to) Report(progress, position = next);
        return true;
    });
}

GamePath SplitOldGamePath(const std::string& oldGamePath) {
    const auto last = oldGamePath.find_last_of("\\:");
    if (last == std::string::npos) return {"", oldGamePath};
    return {oldGamePath.substr(0, last), oldGamePath.substr(last + 1)};
}

void MoveValue(const std::string& valueName, const std::string& toKeyPath) {
    const std::string text = ReadRegString(HKEY_LOCAL_MACHINE, RootKeyPath, valueName);
    WriteRegString(HKEY_LOCAL_MACHINE, toKeyPath, valueName, text);
    // The value leaves RootKeyPath only when its copy is really there, so a
    // write that fails (a full disk, a store that turned read-only) loses nothing.
    if (RegValueExists(HKEY_LOCAL_MACHINE, toKeyPath, valueName) &&
        ReadRegString(HKEY_LOCAL_MACHINE, toKeyPath, valueName) == text)
        DeleteRegValue(HKEY_LOCAL_MACHINE, RootKeyPath, valueName);
}

void MigrateFlatTree(const Progress& progress) {
    const std::string currentKeyPath = OldConfigurationKeyPath;
    // In the flat tree "QuakeDir" holds the full path of the game executable.
    const GamePath oldGamePath = SplitOldGamePath(ReadRegString(HKEY_LOCAL_MACHINE, RootKeyPath, names::QuakeDir));
    WriteRegString(HKEY_LOCAL_MACHINE, currentKeyPath, NameOf(Value::QuakeEXEFile), oldGamePath.fileName);
    WriteRegString(HKEY_LOCAL_MACHINE, RootKeyPath, names::QuakeDir, oldGamePath.directory);
    WriteRegString(HKEY_LOCAL_MACHINE, RootKeyPath, names::SelectedConfig, "0");
    Report(progress, 40);
    for (std::size_t i = 0; i < RepairValueNames.size(); ++i) {
        const std::string name = RepairValueNames[i];
        if (RegValueExists(HKEY_LOCAL_MACHINE, RootKeyPath, name)) MoveValue(name, currentKeyPath);
        else if (name != NameOf(Value::QuakeEXEFile) &&
                 !kr::LastStoreOperationFailed())  // keeps the file name written above
            WriteRegString(HKEY_LOCAL_MACHINE, currentKeyPath, name, RepairDefaults[i]);
    }
    // A moved value that the launcher cannot load is mended as in any
    // configuration.
    MendUnloadable(currentKeyPath);
}

namespace {

// Ends the unit of a repair; one that kept nothing is said at the action.
void RequireKept(StoreTransaction& scope, const std::string& what) {
    if (scope.Commit()) return;
    throw kr::Error(what +
                    (scope.Problem().empty() ? std::string(": the settings cannot be saved") : ". " + scope.Problem()));
}

}  // namespace

int UpdateEntries(const Progress& progress) {
    // The whole repair is one unit: kept whole, or not at all.
    StoreTransaction scope(StoreTransaction::Writing);
    Report(progress, 10);
    // The flat-tree migration rewrites "QuakeDir": it runs only on a key that
    // really has no subkey, never on one whose subkeys cannot be named.
    int leftAlone = 0;
    if (CountSubKeys(HKEY_LOCAL_MACHINE, RootKeyPath) > 0) {
        Report(progress, 40);
        RepairConfigurations(progress, 40, 80);
        leftAlone = UnrepairableConfigurations();
    } else {
        MigrateFlatTree(progress);
    }
    RequireKept(scope, "The entries were not updated");
    Report(progress, 80);
    Report(progress, 100);
    return leftAlone;
}

int ConfigurationCount() { return CountSubKeys(HKEY_LOCAL_MACHINE, RootKeyPath); }

std::string ClearQuestion(int configurations) {
    const std::string with = configurations == 0   ? "They hold no configuration."
                             : configurations == 1 ? "1 configuration goes with them."
                                                   : std::to_string(configurations) + " configurations go with them.";
    return "Delete all settings of Kestrune? " + with + " This cannot be undone.";
}

void ClearAllEntries(const Progress& progress, int agreedConfigurations) {
    Report(progress, 0);
    StoreTransaction scope(StoreTransaction::Writing);
    // Kestrune may have made or deleted a configuration since the question.
    if (agreedConfigurations >= 0) {
        const int now = ConfigurationCount();
        if (now != agreedConfigurations)
            throw kr::Error("Nothing was deleted: the settings now hold " + std::to_string(now) +
                            (now == 1 ? " configuration" : " configurations") +
                            ", not the ones asked about. Choose \"Clear all entries\" again");
    }
    DeleteRegKey(HKEY_LOCAL_MACHINE, RootKeyPath);
    RequireKept(scope, "The entries were not deleted");
    Report(progress, 100);
}

}  // namespace kr::repair
