// SPDX-License-Identifier: GPL-3.0-or-later
// The registry access unit: eight small operations on the settings tree, each of
// which opens a key, does one thing and closes it again. None of them reports an
// error to its caller: a failed read gives the empty text or false, a failed write
// leaves the tree as it was. A store that cannot be used is reported once per run
// through the hook below.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#ifdef _WIN32
#include <windows.h>
using RegRoot = HKEY;
#else
using RegRoot = std::uintptr_t;
inline constexpr RegRoot HKEY_LOCAL_MACHINE = 0x80000002u;
#endif

// The name of the subkey at a 0-based index, in the store's stable enumeration
// order; empty when there is none, the key cannot be opened or the name needs
// more than 254 bytes.
std::string GetSubKeyName(RegRoot root, const std::string& keyPath, int index);

// How many subkeys the key has, including those whose names GetSubKeyName
// cannot give (more than 254 bytes); 0 when the key cannot be opened. Not one
// of the launcher's operations: Tamblor asks it so that a tree whose first
// name cannot be read is not taken for one without configurations.
int CountSubKeys(RegRoot root, const std::string& keyPath);

// The value's text up to its first NUL byte; empty when it cannot be read.
std::string ReadRegString(RegRoot root, const std::string& keyPath, const std::string& valueName);

// True exactly when the value reads as "True".
bool ReadRegBool(RegRoot root, const std::string& keyPath, const std::string& valueName);

// True when the key opens and the value fits into 255 bytes.
bool RegValueExists(RegRoot root, const std::string& keyPath, const std::string& valueName);

// Removes the key with its values and every key below it.
void DeleteRegKey(RegRoot root, const std::string& keyPath);

// Stores the text as REG_SZ in the fixed 255-byte form (text, NUL, zero bytes),
// creating every missing key on the path.
void WriteRegString(RegRoot root, const std::string& keyPath, const std::string& valueName, const std::string& text);

// WriteRegString of "True" or "False".
void WriteRegBool(RegRoot root, const std::string& keyPath, const std::string& valueName, bool flag);

// Removes one value from the key.
void DeleteRegValue(RegRoot root, const std::string& keyPath, const std::string& valueName);

namespace kr {

// Called at most once per run (per store file) with a sentence naming the store
// file and why it cannot be used. The programs connect it to their error report.
// It runs when the failed operation has finished, so it may show a window; what
// it throws is swallowed. A failure met before any hook was set is handed to the
// hook when it is set.
void SetStoreFailureHook(std::function<void(const std::string& message)> hook);

// One action's reads and writes as one unit of the store: while the scope
// lives, the operations see one state of the tree, and its writes are kept
// together or not at all (a failed operation makes every later one of the
// scope fail too). A scope that will write says so, so that it waits for
// other programs at its start. Scopes nest; the outermost one counts. On the
// registry each operation stands alone and a scope costs nothing.
class StoreTransaction {
public:
    enum Kind { Reading, Writing };
    explicit StoreTransaction(Kind kind);
    // Ends the scope when Commit has not; writes lost then are reported
    // through the store failure hook. When an exception leaves the scope, its
    // writes are not kept (nor those of the scopes around it): an action that
    // stopped halfway leaves the tree as it was.
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    // Ends the scope. True when every write inside it was kept (an inner
    // scope: when nothing has failed so far).
    bool Commit();
    // After a Commit that kept nothing: the sentence saying why, naming the
    // store; empty when the store has already said that it keeps no change
    // (a read-only or damaged file, reported once per run).
    const std::string& Problem() const { return problem_; }

private:
    bool open_ = true;
    bool kept_ = true;
    int exceptions_;  // under way when the scope began
    std::string problem_;
};

// Ends the scope of a person's action. When its writes were lost for a
// passing reason (the file held locked too long, a full disk), throws
// kr::Error naming what was not saved and why, at every such action; a store
// that has already said that it keeps no change says nothing more here.
void RequireSaved(StoreTransaction& scope, const std::string& what);

// A person's action that writes: its writes (what the function does) as one
// writing scope, ended by RequireSaved with what names. Every action that
// writes to the store goes through here, so that each waits for another
// program's write at its start and says, at that action, what was not kept.
// True when every write was kept (inside another scope: when nothing has
// failed so far); false without a word only where the store has already
// said that it keeps no change.
bool SaveWhole(const std::string& what, const std::function<void()>& writes);

// Whether the last operation failed, rather than finding nothing: a value
// that reads as missing may only be one that could not be read.
bool LastStoreOperationFailed();

// For the commands that only read: the store is never created or written, and
// a file that cannot be written is no news.
void OnlyReadStore();

// How long an operation waits for another program's write before it fails
// (30 s unless set), and what it calls while it waits: a window keeps painting.
void SetStoreWait(int milliseconds, std::function<void()> whileWaiting = {});

// The wait of the commands (kestrune --list, tamblor --check, ...): a shell's
// completion or a script is told within a few seconds that another program
// holds the settings locked.
inline constexpr int CommandStoreWaitMs = 3000;

#ifdef _WIN32

// Points the operations at the tree below base (a key path under root, "" for
// root itself) and forgets an earlier failure report. Without a call the tree
// is HKEY_LOCAL_MACHINE itself.
void UseRegistryBranch(RegRoot root, const std::string& base);

#else

// The store file: Kestrune/registry.db in the settings folder
// (platform::ConfigHome(): $XDG_CONFIG_HOME, or ~/.config without it).
std::string DefaultRegistryFile();

// Points the operations at another store file (and forgets an earlier failure
// report). Without a call the default file is used.
void UseRegistryFile(const std::string& path);

#endif

}  // namespace kr
