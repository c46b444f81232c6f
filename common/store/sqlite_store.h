// SPDX-License-Identifier: GPL-3.0-or-later
// The settings tree in one SQLite file (the Linux store). Format:
//   key(id, parent, name)          one row per key; the root row is 'HKEY_LOCAL_MACHINE'
//   value(key, name, type, data)   '' is a key's default value; type 1 is REG_SZ
// The file is created on the first write. Every operation is its own
// transaction, or part of the unit (Begin .. End) that runs it; WAL and a wait
// for another program's write let two programs use the file at once.
// A file that is not ours (damaged, not a database, another schema) is never
// written: every operation then fails and the failure is reported once, and
// the journal files that opening it made beside it are removed again.
// Opening reads the header and the first page of every table and index, and
// then the whole file once (SQLite's quick_check), so a damaged file is left
// alone from the start, for reading as for writing.
// A file that can be read but not written (a read-only folder or file, or a
// journal beside it that cannot be written) is read; the report then says
// that settings cannot be saved, and every write fails. A read that finds the
// journal's index left half-written by a writer that was killed is tried
// again for as long as a lock is waited for: a connection that may not write
// cannot rebuild it, the next program that may write does.
//
// Key ids, child lists and the values of the keys read last are cached
// between operations: a key's values are read in one query, at its first read
// or write, and then answered from memory. Each operation first asks SQLite
// whether another connection has committed since (PRAGMA data_version) and
// drops the caches when it has, so every operation sees the tree as it is at
// that moment.
#pragma once

#include "store.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kr::store {

class SqliteStore : public RegistryStore {
public:
    using FailureReport = std::function<void(const std::string&)>;

    SqliteStore(std::string path, FailureReport report);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    std::optional<std::string> SubKeyName(const KeyPath& key, int index) override;
    int SubKeyCount(const KeyPath& key) override;
    std::optional<std::string> ValueData(const KeyPath& key, const std::string& name) override;
    void WriteValue(const KeyPath& key, const std::string& name, int type, const std::string& data) override;
    void DeleteKey(const KeyPath& key) override;
    void DeleteValue(const KeyPath& key, const std::string& name) override;
    void Begin(bool writing) override;
    bool End() override;
    void Abandon() override;
    std::string LostWrites() const override { return lostWrites_; }
    bool LastFailed() const override { return failed_; }
    void OnlyRead() override;

    const std::string& Path() const { return path_; }

    void SetWait(int milliseconds, std::function<void()> whileWaiting) override;

private:
    enum class Mode { Read, Write };
    class Operation;
    class ReadSnapshot;

    bool Open(Mode mode);
    bool OpenConnection(const std::string& name, int flags);
    bool Prepared(bool mayCreate);            // the tables there, the whole file checked
    int Probe();                              // the first read of a fresh connection
    bool RecoveryAwaited(int rc) const;       // a read that waits for a writer to rebuild the journal's index
    int StepRead(sqlite3_stmt* st);           // sqlite3_step, tried again while RecoveryAwaited
    void PauseStep();                         // one step of a wait
    bool OpenReadOnly();                      // after a writable open met a refusal to write
    bool JournalWaiting();                    // a non-empty -wal file beside the file
    void RemoveOwnJournals();                 // after closing a file that is not ours
    void Notice(const std::string& message);  // a report that is no failure of this operation
    bool PrepareSchema(bool mayCreate);
    bool SchemaIsOurs();
    void Close();
    void Fail(const std::string& what);
    void FailStep(int rc);  // a statement failed: remember why, mark damage
    void EndOperation();    // closes a foreign file, delivers a pending report
    bool Fresh();           // drops caches when another connection changed the file
    void ForgetCaches();
    std::optional<long long> FindKey(const KeyPath& key);
    const std::vector<std::string>* Children(const KeyPath& key);  // inside a read snapshot
    std::optional<long long> FindChild(long long parent, const std::string& name);
    struct StoredValue {
        std::string name;  // as stored
        std::string data;
    };
    struct KeyValues {
        long long key = -1;
        bool foldable = false;  // a value name is not ASCII
        std::vector<StoredValue> values;
    };
    KeyValues* Values(long long key);  // through the cache; nullptr when the file cannot be read
    // The value stored under that name (as the registry compares names).
    static StoredValue* FindValue(KeyValues& values, const std::string& name);
    std::optional<long long> CreateKey(const KeyPath& key);
    bool Exec(const char* sql);
    bool Step(const char* sql);  // runs a cached statement without result rows
    sqlite3_stmt* Statement(const char* sql);
    bool WriteTransaction(const std::function<bool()>& body);
    bool EnterUnit();     // begins the unit's transaction at its first operation
    void FailUnit();      // the unit keeps nothing from here on
    bool CheckedWhole();  // the whole file is sound; read once by each connection
    bool HeaderAndRootsSound();
    static int Busy(void* self, int attempts);

    std::string path_;
    FailureReport report_;
    bool reported_ = false;
    bool failed_ = false;  // something went wrong in the current operation
    std::string pendingReport_;
    bool foreign_ = false;    // the file is not ours: never touch it
    bool readOnly_ = false;   // the file is read but never written
    std::string journals_;    // where the -wal and -shm files lie: beside the file a link leads to
    bool walBefore_ = false;  // the -wal and -shm files were there before we opened the file
    bool shmBefore_ = false;
    bool ready_ = false;     // the file holds our tables
    bool onlyRead_ = false;  // never create or write the file
    bool checked_ = false;   // the whole file was read and found sound by this connection
    int waitMs_;
    std::function<void()> whileWaiting_;

    // The unit of operations now running (Begin .. End).
    int unitDepth_ = 0;
    bool unitWriting_ = false;
    bool unitOpen_ = false;    // its transaction has begun
    bool unitFailed_ = false;  // it keeps nothing
    std::string unitError_;    // why, when that is no lasting state of the file
    std::string lostWrites_;   // of the last unit that ended
    sqlite3* db_ = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;

    // Caches, valid while the file's data version is unchanged. Our own
    // writes keep them up to date; they do not move the data version.
    long long dataVersion_ = -1;
    std::unordered_map<std::string, long long> keyIds_;          // folded path -> id
    std::array<std::pair<KeyPath, long long>, 2> recentKeys_{};  // as asked -> id; -1: none
    std::size_t nextRecentKey_ = 0;
    std::unordered_map<long long, std::vector<std::string>> children_;
    std::vector<KeyValues> values_;  // the keys read last, at most a few
    std::size_t nextValues_ = 0;     // the place the next key read takes
};

}  // namespace kr::store
