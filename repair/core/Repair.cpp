// SPDX-License-Identifier: GPL-3.0-or-later
#include "Repair.h"

#include "regunit.h"
#include "text.h"

#include <algorithm>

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

// An optional value that is there but that the launcher cannot read (an index
// that is no number stops its loading): not necessary, and removed by the
// repair, after which it reads as none. Missing optional values are no finding.
bool UnreadableOptionalValue(const std::string& keyPath, const ConfigValue& row) {
    if (row.presence != Presence::Optional || row.type != ValueType::Index) return false;
    if (!RegValueExists(HKEY_LOCAL_MACHINE, keyPath, row.name)) return false;
    try {
        StrToInt(ReadRegString(HKEY_LOCAL_MACHINE, keyPath, row.name));
        return false;
    } catch (const Error&) {
        return true;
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

Diagnosis Diagnose() {
    StoreTransaction scope(StoreTransaction::Reading);  // one state of the tree, read without waiting
    if (!RegValueExists(HKEY_LOCAL_MACHINE, RootKeyPath, names::QuakeDir)) return {Finding::NoEntries};
    // Only a key without any subkey is an old flat tree: a first name that
    // cannot be given does not make the configurations after it disappear.
    if (CountSubKeys(HKEY_LOCAL_MACHINE, RootKeyPath) == 0) return {Finding::NoConfigurations};
    const int unrepairable = UnrepairableConfigurations();

    bool missingFound = false;
    bool obsoleteFound = false;
    ForEachConfiguration([&](const std::string& currentKeyPath) {
        for (const char* name : RepairValueNames) {
            if (missingFound) break;
            if (!RegValueExists(HKEY_LOCAL_MACHINE, currentKeyPath, name)) missingFound = true;
        }
        for (const char* name : ObsoleteValueNames) {
            if (obsoleteFound) break;
            if (RegValueExists(HKEY_LOCAL_MACHINE, currentKeyPath, name)) obsoleteFound = true;
        }
        for (const ConfigValue& row : ConfigValues) {
            if (obsoleteFound) break;
            if (UnreadableOptionalValue(currentKeyPath, row)) obsoleteFound = true;
        }
        return !missingFound && !obsoleteFound;  // stop after the first configuration with a finding
    });

    if (missingFound && obsoleteFound) return {Finding::MissingAndObsolete, unrepairable};
    if (missingFound) return {Finding::MissingEntries, unrepairable};
    if (obsoleteFound) return {Finding::ObsoleteEntries, unrepairable};
    if (unrepairable > 0) return {Finding::Unrepairable, unrepairable};
    return {Finding::NoErrors};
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
    for (const ConfigValue& row : ConfigValues)
        if (UnreadableOptionalValue(keyPath, row)) DeleteRegValue(HKEY_LOCAL_MACHINE, keyPath, row.name);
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

void ClearAllEntries(const Progress& progress) {
    Report(progress, 0);
    StoreTransaction scope(StoreTransaction::Writing);
    DeleteRegKey(HKEY_LOCAL_MACHINE, RootKeyPath);
    RequireKept(scope, "The entries were not deleted");
    Report(progress, 100);
}

}  // namespace kr::repair
