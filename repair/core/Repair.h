// SPDX-License-Identifier: GPL-3.0-or-later
// Tamblor's check and repair of the launcher's settings tree, on the registry
// unit alone (no widgets), so that the window only calls these and shows results.
//
// All key paths are under HKEY_LOCAL_MACHINE. A configuration is a subkey of
// RootKeyPath (but for the server browser's lists, ServerListsKey, which is
// left alone); an old flat tree keeps the configuration values directly in
// RootKeyPath and has no subkey.
#pragma once

#include "Configuration.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace kr::repair {

inline const std::string OldConfigurationKeyPath = RootKeyPath + "\\old configuration";

// The values every configuration must hold, and Tamblor's own default for
// each, same order: the required values of the configuration's table, in its
// order. Every scan and repair walks them in this order.
inline constexpr std::array<const char*, RequiredValueCount> RepairValueNames = [] {
    std::array<const char*, RequiredValueCount> names{};
    std::size_t n = 0;
    for (const ConfigValue& row : ConfigValues)
        if (row.presence == Presence::Required) names[n++] = row.name;
    return names;
}();
inline constexpr std::array<const char*, RequiredValueCount> RepairDefaults = [] {
    std::array<const char*, RequiredValueCount> defaults{};
    std::size_t n = 0;
    for (const ConfigValue& row : ConfigValues)
        if (row.presence == Presence::Required) defaults[n++] = row.repairDefault;
    return defaults;
}();

// Values a configuration must no longer hold (the program buttons of old releases).
inline constexpr std::array<const char*, 8> ObsoleteValueNames = {
    "1CommandLine", "1Icon", "2CommandLine", "2Icon", "3CommandLine", "3Icon", "4CommandLine", "4Icon",
};

// What the diagnosis found; each has its own status text.
enum class Finding {
    NoEntries,           // no "QuakeDir" in RootKeyPath
    NoConfigurations,    // "QuakeDir" and no subkey at all
    MissingEntries,      // a configuration lacks a value
    MissingAndObsolete,  // a configuration lacks a value and holds an obsolete one
    ObsoleteEntries,     // a configuration holds an obsolete value
    NoErrors,
    Unrepairable,       // nothing wrong that "Update entries" can reach, but some
                        // configurations cannot be repaired here (see below)
    UnloadableEntries,  // nothing missing or obsolete, but a value that the
                        // launcher cannot load (FaultOfStored)
};

// The status text of a finding (Unrepairable's needs the count: DiagnosisText).
std::string FindingText(Finding finding);

// A configuration cannot be repaired here when its name needs more than 254
// bytes (the registry unit cannot give it) or its key path does (every read
// and write would land on the key of a cut path). Another tool or a hand edit
// can make such keys; scan and repair leave them alone.
// The number of such configurations below RootKeyPath.
int UnrepairableConfigurations();

// What is wrong with one value of one configuration.
enum class Trouble { Missing, Obsolete, Unloadable };

struct ValueTrouble {
    std::string configuration;  // the configuration's name
    std::string value;          // the value's name
    Trouble trouble = Trouble::Missing;
    std::string stored = {};                // what an unloadable value holds
    StoredFault fault = StoredFault::None;  // why the launcher cannot load it
    bool operator==(const ValueTrouble&) const = default;
};

struct Diagnosis {
    Finding finding = Finding::NoEntries;
    int unrepairable = 0;  // configurations that cannot be repaired here
    // Every missing, obsolete and unloadable value of every configuration
    // that can be repaired here, configuration by configuration, each one's
    // values in the table's order, then the obsolete ones.
    std::vector<ValueTrouble> troubles = {};
};

// Reads the tree and says what is wrong with it, from one state of the tree;
// it never writes. The finding is that of the first configuration in which a
// value is missing or obsolete (the scan of old releases stopped there), else
// UnloadableEntries where a value cannot be loaded; the troubles list every
// configuration's.
Diagnosis Diagnose();

// One line of a trouble: the configuration, the value, what is wrong with it
// and what "Update entries" does about it.
std::string TroubleText(const ValueTrouble& trouble);

// The whole diagnosis: DiagnosisText, then each trouble's line.
std::string DiagnosisReport(const Diagnosis& diagnosis);

// The status text of a diagnosis: the finding's text, and how many
// configurations cannot be repaired here where there are any ("No errors
// found" is never said of such a tree).
std::string DiagnosisText(const Diagnosis& diagnosis);

// The sentence about configurations that cannot be repaired here.
std::string UnrepairableText(int count);

// Adds each missing value with its default and deletes each obsolete value in
// one configuration; a value that the launcher cannot load is replaced by its
// default, or deleted when it is optional (it then reads as none). Every
// other existing value stays as it is, and so does a value that could not be
// read (it may be there).
void RepairConfiguration(const std::string& keyPath);

// Receives each new position of the progress bar.
using Progress = std::function<void(int position)>;

// RepairConfiguration for every configuration that can be repaired here, each
// visited once; the progress moves from `from` towards `to` as they are done.
void RepairConfigurations(const Progress& progress = {}, int from = 0, int to = 0);

// The old game path (the full path of the game executable) split after its
// last "\" or ":": the directory without that last character, and the file name.
struct GamePath {
    std::string directory;
    std::string fileName;
};
GamePath SplitOldGamePath(const std::string& oldGamePath);

// Moves one value from RootKeyPath into toKeyPath: read, write, delete.
void MoveValue(const std::string& valueName, const std::string& toKeyPath);

// Turns an old flat tree into the configuration "old configuration".
// Reports 40 after the root values are rewritten. A moved value that the
// launcher cannot load gets its default, as in RepairConfiguration.
void MigrateFlatTree(const Progress& progress);

// "Update entries": repairs every configuration that can be repaired here or,
// when RootKeyPath has no subkey at all, migrates. Reports 10, 40, the
// positions between 40 and 80 as the configurations are done, 80, 100.
// Answers how many configurations were left alone (UnrepairableConfigurations).
// The repair is one unit of the store, kept whole or not at all; when it is
// not kept, throws kr::Error saying so.
int UpdateEntries(const Progress& progress);

// The number of configurations (subkeys of RootKeyPath), those that cannot
// be repaired here included: the ones "Clear all entries" deletes.
int ConfigurationCount();

// The question "Clear all entries" asks first, naming how many
// configurations go.
std::string ClearQuestion(int configurations);

// "Clear all entries": removes RootKeyPath with everything below it. Reports
// 0, 100; throws kr::Error when the store kept nothing of it. Given the number
// of configurations the player agreed to delete (ClearQuestion), it deletes
// nothing and throws kr::Error when the tree holds another number by then.
void ClearAllEntries(const Progress& progress, int agreedConfigurations = -1);

}  // namespace kr::repair
