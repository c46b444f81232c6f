// SPDX-License-Identifier: GPL-3.0-or-later
#include "sqlite_store.h"

#include "names.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace kr::store {

namespace {

const char* const kSchema = R"sql(
CREATE TABLE key (
  id     INTEGER PRIMARY KEY,
  parent INTEGER REFERENCES key(id) ON DELETE CASCADE,
  name   TEXT NOT NULL COLLATE NOCASE,
  UNIQUE (parent, name)
);
CREATE TABLE value (
  key  INTEGER NOT NULL REFERENCES key(id) ON DELETE CASCADE,
  name TEXT NOT NULL COLLATE NOCASE,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY (key, name)
);
INSERT INTO key (parent, name) VALUES (NULL, 'HKEY_LOCAL_MACHINE');
PRAGMA user_version = 1;
)sql";

// A person waits this long for a save before being told that it failed.
constexpr int kWaitMs = 30000;
// Creating the tables waits at most this long for another program making them.
constexpr int kBusyTimeoutMs = 5000;
// A wait goes in steps of this length, calling the waiting hook between them.
constexpr int kStepMs = 10;

const char* const kDamaged = "it is damaged or not a database; it is left as it is";
const char* const kOtherKind = "it holds data of another kind; it is left as it is";

bool IsReadOnlyRefusal(int code) { return (code & 0xff) == SQLITE_READONLY || (code & 0xff) == SQLITE_CANTOPEN; }

bool Writable(const std::filesystem::path& path) { return ::access(path.c_str(), W_OK) == 0; }

std::filesystem::path Folder(const std::string& file) {
    auto dir = std::filesystem::path(file).parent_path();
    return dir.empty() ? std::filesystem::path(".") : dir;
}

// The file a link at the store's name leads to: SQLite keeps its journals
// beside that one.
std::string Target(const std::string& file) {
    std::error_code ec;
    const auto target = std::filesystem::canonical(file, ec);
    return ec ? file : target.string();
}

// What keeps a store that exists from being written, though the file itself
// may be: its folder (where SQLite makes and removes its journals) or a
// journal already there that cannot be written. Empty when nothing does.
std::string WhatCannotBeWritten(const std::string& file) {
    const std::string target = Target(file);
    const auto folder = Folder(target);
    if (!Writable(folder)) return "the folder " + folder.string();
    std::error_code ec;
    for (const char* journal : {"-wal", "-shm"})
        if (std::filesystem::exists(target + journal, ec) && !Writable(target + journal))
            return "the file " + target + journal;
    return {};
}

std::string Seconds(int milliseconds) {
    if (milliseconds == 1000) return "1 second";
    if (milliseconds % 1000 == 0) return std::to_string(milliseconds / 1000) + " seconds";
    const int tenths = (milliseconds + 50) / 100;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " seconds";
}

// A file: URI for the path, every byte outside the unreserved set escaped.
std::string FileUri(const std::string& path) {
    static const char* const hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

std::string CannotSave(const std::string& file, const std::string& why) {
    return "Settings cannot be saved in " + file + ": " + why;
}

// Why the folder of a file cannot be made: the first part of its path that
// is in the way (a file where a folder should be), or the folder above it
// that cannot be written.
std::string FolderProblem(const std::string& file, const std::error_code& ec) {
    namespace fs = std::filesystem;
    const fs::path dir = Folder(file);
    fs::path reached;
    for (const auto& part : dir) {
        const fs::path next = reached / part;
        std::error_code ignored;
        const auto status = fs::status(next, ignored);
        if (!fs::exists(status)) {
            if (!reached.empty() && !Writable(reached))
                return CannotSave(file, "the folder " + dir.string() + " cannot be created, because the folder " +
                                            reached.string() + " cannot be written to");
            break;
        }
        if (!fs::is_directory(status))
            return CannotSave(file, "the folder " + dir.string() + " cannot be created, because " + next.string() +
                                        " is a file, not a folder");
        reached = next;
    }
    return CannotSave(file, "the folder " + dir.string() + " cannot be created: " + ec.message());
}

// One path component as the cache keys it: NOCASE folds the ASCII letters and
// nothing else, whatever the locale, so the cache folds the same way.
void AppendFolded(std::string& out, const std::string& part) {
    out += '\\';
    for (char c : part) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAscii(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Whether a name that NOCASE found different may still be the same name: two
// ASCII names are compared whole by NOCASE; only a name with other letters can
// fold to the same form as one that differs from it byte for byte.
bool MayFoldAlike(bool asciiQuery, const std::string& stored) { return !asciiQuery || !IsAscii(stored); }

bool Damaged(int code) {
    code &= 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

std::string ColumnBytes(sqlite3_stmt* st, int column) {
    const void* p = sqlite3_column_blob(st, column);
    const int n = sqlite3_column_bytes(st, column);
    return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

void BindText(sqlite3_stmt* st, int index, const std::string& text) {
    sqlite3_bind_text(st, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Resets a statement when the scope ends, so no read stays open.
struct Reset {
    sqlite3_stmt* st;
    ~Reset() {
        if (st) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    }
};

}  // namespace

// Ends every public operation: a pending report goes out only when the store
// is back at rest, so the report may show a window (and run other operations
// from its event loop) without meeting a half-done transaction.
class SqliteStore::Operation {
public:
    explicit Operation(SqliteStore& store) : store_(store) { store_.failed_ = false; }
    ~Operation() { store_.EndOperation(); }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

private:
    SqliteStore& store_;
};

// One read transaction around a read: the freshness check and every query of
// the operation see the same snapshot of the file.
// Inside a unit, the unit's transaction is that snapshot.
class SqliteStore::ReadSnapshot {
public:
    explicit ReadSnapshot(SqliteStore& store)
        : store_(store), own_(store.unitDepth_ == 0), ok_(own_ ? store.Step("BEGIN") : store.EnterUnit()) {}
    ~ReadSnapshot() {
        if (own_ && ok_ && store_.db_ && !sqlite3_get_autocommit(store_.db_)) store_.Step("COMMIT");
    }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;
    bool Ok() const { return ok_; }

private:
    SqliteStore& store_;
    bool own_;
    bool ok_;
};

SqliteStore::SqliteStore(std::string path, FailureReport report)
    : path_(std::move(path)), report_(std::move(report)), waitMs_(kWaitMs) {
    ForgetCaches();
}

SqliteStore::~SqliteStore() { Close(); }

void SqliteStore::Close() {
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    statements_.clear();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    ready_ = false;
    checked_ = false;
    unitOpen_ = false;
    dataVersion_ = -1;
    ForgetCaches();
}

void SqliteStore::ForgetCaches() {
    keyIds_.clear();
    children_.clear();
    values_.clear();
    nextValues_ = 0;
    for (auto& recent : recentKeys_) recent = {KeyPath(), -1};
}

void SqliteStore::Fail(const std::string& what) {
    failed_ = true;
    if (reported_) return;
    reported_ = true;
    pendingReport_ = "The settings file " + path_ + " cannot be used: " + what;
}

void SqliteStore::Notice(const std::string& message) {
    if (reported_) return;
    reported_ = true;
    pendingReport_ = message;
}

void SqliteStore::FailStep(int rc) {
    if (db_ && (Damaged(rc) || Damaged(sqlite3_extended_errcode(db_)))) {
        foreign_ = true;
        Fail(kDamaged);
        return;
    }
    std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        why = "another program holds it locked (waited " + Seconds(waitMs_) + ")";
    else if (RecoveryAwaited(rc))
        why =
            "its journal waits to be folded in by a program that may write the file (waited " + Seconds(waitMs_) + ")";
    if (unitDepth_ > 0) {
        // A passing failure (the file locked too long, a full disk) ends the
        // unit; its end says so, to the action for writes.
        failed_ = true;
        if (unitError_.empty()) unitError_ = why;
        return;
    }
    Fail(why);
}

void SqliteStore::EndOperation() {
    if (unitDepth_ > 0) {
        if (failed_ && !unitFailed_) FailUnit();
        if (!foreign_ || !db_) return;  // reports wait for the end of the unit
    }
    if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (foreign_ && db_) {
        // Let go of a file that is not ours without folding anything into it.
        sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        Close();
        RemoveOwnJournals();
    }
    if (unitDepth_ > 0 || pendingReport_.empty()) return;
    const std::string message = std::move(pendingReport_);
    pendingReport_.clear();
    const FailureReport report = report_;  // the report may replace this store
    if (!report) return;
    try {
        report(message);
    } catch (...) {
        // The operations never throw into their callers.
    }
}

sqlite3_stmt* SqliteStore::Statement(const char* sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        FailStep(rc);
        sqlite3_finalize(st);
        return nullptr;
    }
    statements_.emplace(sql, st);
    return st;
}

bool SqliteStore::Step(const char* sql) {
    sqlite3_stmt* st = Statement(sql);
    if (!st) return false;
    Reset reset{st};
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        FailStep(rc);
        return false;
    }
    return true;
}

bool SqliteStore::Exec(const char* sql) {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        FailStep(rc);
        return false;
    }
    return true;
}

bool SqliteStore::Open(Mode mode) {
    if (foreign_) return false;
    if (onlyRead_ && mode == Mode::Write) {
        failed_ = true;
        return false;
    }
    if (readOnly_ && mode == Mode::Write) {
        Fail("it cannot be written");  // reported when it was opened
        return false;
    }
    if (db_) return Prepared(mode == Mode::Write);
    std::error_code ec;
    const bool exists = std::filesystem::exists(path_, ec);
    if (!exists) {
        if (mode == Mode::Read) return false;  // nothing stored yet; the file comes with the first write
        const auto dir = std::filesystem::path(path_).parent_path();
        if (!dir.empty() && !std::filesystem::create_directories(dir, ec) && ec) {
            failed_ = true;
            Notice(FolderProblem(path_, ec));
            return false;
        }
    }
    journals_ = Target(path_);
    walBefore_ = std::filesystem::exists(journals_ + "-wal", ec);
    shmBefore_ = std::filesystem::exists(journals_ + "-shm", ec);
    // A store whose folder cannot be written is only read, as a read-only
    // file is: SQLite makes and removes its journals there, so such a store
    // could be written only while journals left there allow it, and journals
    // that it cannot write make every write fail.
    std::string unwritable = exists && !onlyRead_ ? WhatCannotBeWritten(path_) : std::string();
    if (!unwritable.empty()) {
        if (!OpenReadOnly()) return false;
    } else {
        int flags = onlyRead_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
        if (!exists) flags |= SQLITE_OPEN_CREATE;
        if (!OpenConnection(path_, flags)) {
            if (!exists && !Writable(Folder(path_))) {
                failed_ = true;
                Notice(CannotSave(path_, "the folder " + Folder(path_).string() + " cannot be written to"));
            } else {
                Fail(db_ ? sqlite3_errmsg(db_) : "it cannot be opened");
            }
            Close();
            return false;
        }
        // Reading a WAL file needs its shared-memory file, which SQLite makes
        // beside it: where it cannot, the writable open fails even for
        // reading. The tree is still read, from a connection that never writes.
        const int probe = exists ? Probe() : SQLITE_OK;
        if (RecoveryAwaited(probe)) {  // waited for as long as for a lock: said as such, not as a read-only folder
            FailStep(probe);
            Close();
            return false;
        }
        if (IsReadOnlyRefusal(probe)) {
            if (!OpenReadOnly()) return false;
        } else if (probe != SQLITE_OK) {
            // Held locked (the wait is not repeated at this open: the next
            // operation opens the file anew), or damaged.
            FailStep(probe);
            if (!foreign_) Close();
            return false;
        }
    }
    if (!Prepared(mode == Mode::Write)) return false;
    if (!readOnly_ && sqlite3_db_readonly(db_, "main") == 1) readOnly_ = true;  // a read-only file
    if (readOnly_ && !onlyRead_) {
        if (unwritable.empty()) {
            const auto folder = Folder(journals_);
            unwritable = Writable(folder) ? "the file" : "the folder " + folder.string();
        }
        Notice(CannotSave(path_,
                          unwritable + " cannot be written to. The settings are read from it; changes are not kept"));
        if (mode == Mode::Write) {
            failed_ = true;
            return false;
        }
    }
    return true;
}

// The tables are there (made when the file is new and may be created), and
// the whole file was found sound once for this connection.
bool SqliteStore::Prepared(bool mayCreate) {
    if (!ready_) ready_ = PrepareSchema(mayCreate && !readOnly_);
    return ready_ && CheckedWhole();
}

bool SqliteStore::OpenConnection(const std::string& name, int flags) {
    if (sqlite3_open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) return false;
    sqlite3_busy_handler(db_, &SqliteStore::Busy, this);
    return true;
}

// Waits for another program's write in short steps, calling the waiting hook
// between them, until the wait is over.
int SqliteStore::Busy(void* self, int attempts) {
    auto& store = *static_cast<SqliteStore*>(self);
    if (attempts * kStepMs >= store.waitMs_) return 0;
    if (store.whileWaiting_) store.whileWaiting_();
    sqlite3_sleep(kStepMs);
    return 1;
}

void SqliteStore::SetWait(int milliseconds, std::function<void()> whileWaiting) {
    waitMs_ = milliseconds;
    whileWaiting_ = std::move(whileWaiting);
}

void SqliteStore::OnlyRead() {
    Close();
    onlyRead_ = true;
    readOnly_ = true;
}

int SqliteStore::Probe() {
    int rc;
    for (int waited = 0;
         RecoveryAwaited(rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr)) &&
         waited < waitMs_;
         waited += kStepMs)
        PauseStep();
    return rc;
}

// A connection that may not write the file cannot rebuild the journal's
// index that a writer killed halfway left behind; a program that may write
// rebuilds it at its next step. Until then such a read is tried again, as a
// read held up by a lock is.
bool SqliteStore::RecoveryAwaited(int rc) const {
    return db_ && (rc & 0xff) == SQLITE_READONLY && sqlite3_extended_errcode(db_) == SQLITE_READONLY_RECOVERY;
}

int SqliteStore::StepRead(sqlite3_stmt* st) {
    int rc;
    for (int waited = 0; RecoveryAwaited(rc = sqlite3_step(st)) && waited < waitMs_; waited += kStepMs) {
        sqlite3_reset(st);
        PauseStep();
    }
    return rc;
}

void SqliteStore::PauseStep() {
    if (whileWaiting_) whileWaiting_();
    sqlite3_sleep(kStepMs);
}

bool SqliteStore::OpenReadOnly() {
    Close();
    readOnly_ = true;
    // With the shared-memory file there (another program has the file open
    // for writing), a read-only connection sees every committed write.
    if (OpenConnection(path_, SQLITE_OPEN_READONLY) && Probe() == SQLITE_OK) return true;
    Close();
    // Without it, SQLite reads the file alone, as it stands, when no journal
    // waits to be folded in: such a journal would hold the latest writes.
    if (JournalWaiting()) {
        Fail("its folder cannot be written to, and the journal beside it, which holds the latest changes, "
             "cannot be read without writing there");
    } else if (OpenConnection(FileUri(path_) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)) {
        const int rc = Probe();
        if (rc == SQLITE_OK) return true;
        FailStep(rc);
    } else {
        Fail(db_ ? sqlite3_errmsg(db_) : "it cannot be read");
    }
    Close();
    return false;
}

bool SqliteStore::JournalWaiting() {
    std::error_code ec;
    const auto size = std::filesystem::file_size(journals_ + "-wal", ec);
    return !ec && size > 0;
}

// Opening a WAL file makes an empty -wal and a -shm file (an index that
// SQLite rebuilds when it is missing) beside it; a file found unusable keeps
// no such companions of ours. A journal that holds anything, or one that was
// there before, is never removed.
void SqliteStore::RemoveOwnJournals() {
    std::error_code ec;
    if (!shmBefore_) std::filesystem::remove(journals_ + "-shm", ec);
    if (!walBefore_ && !JournalWaiting()) std::filesystem::remove(journals_ + "-wal", ec);
}

// Checks that the file is ours; an empty file gets the schema when it may be
// created. Answers whether the tables are there.
bool SqliteStore::PrepareSchema(bool mayCreate) {
    // Version and tables from one snapshot: another program may be creating
    // the tables at this moment.
    long long version = 0;
    long long tables = 0;
    auto readState = [&] {
        sqlite3_stmt* st =
            Statement("SELECT (SELECT user_version FROM pragma_user_version), (SELECT count(*) FROM sqlite_master)");
        if (!st) return false;
        Reset reset{st};
        const int rc = StepRead(st);
        if (rc != SQLITE_ROW) {
            FailStep(rc);
            return false;
        }
        version = sqlite3_column_int64(st, 0);
        tables = sqlite3_column_int64(st, 1);
        return true;
    };
    if (!readState()) return false;
    if (version == 1) {
        if (!SchemaIsOurs()) return false;
        // In WAL mode NORMAL never corrupts the file and keeps every write that a
        // crash of the program can lose; only a crash of the whole system may undo
        // the last writes. It saves a disk flush per operation.
        return Exec("PRAGMA foreign_keys = ON") && Exec("PRAGMA synchronous = NORMAL") &&
               Exec("PRAGMA cell_size_check = ON");
    }
    if (version != 0 || tables != 0) {
        foreign_ = true;
        Fail(kOtherKind);
        return false;
    }
    if (!mayCreate) return false;  // an empty file reads as an empty tree
    // Changing the journal mode does not wait for another program that is
    // making the file at the same moment: try again for a while.
    int rc = SQLITE_BUSY;
    for (int waited = 0; rc == SQLITE_BUSY && waited < kBusyTimeoutMs; waited += 10) {
        rc = sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_BUSY) sqlite3_sleep(10);
    }
    if (rc != SQLITE_OK) {
        FailStep(rc);
        return false;
    }
    if (!Exec("PRAGMA foreign_keys = ON") || !Exec("PRAGMA synchronous = NORMAL") || !Exec("BEGIN IMMEDIATE") ||
        !readState())
        return false;  // EndOperation rolls back
    if (version == 0 && tables == 0) return (checked_ = Exec(kSchema) && Exec("COMMIT"));
    Exec("COMMIT");
    // Another program was quicker: its tables are there now.
    if (version == 1) return SchemaIsOurs();
    foreign_ = true;
    Fail(kOtherKind);
    return false;
}

// A file with our version number must also have our tables and be sound;
// otherwise it is left alone.
bool SqliteStore::SchemaIsOurs() {
    for (const char* sql : {"SELECT id, parent, name FROM key", "SELECT key, name, type, data FROM value"}) {
        sqlite3_stmt* st = nullptr;
        const int rc = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
        sqlite3_finalize(st);
        if (rc == SQLITE_ERROR) {  // no such table or column
            foreign_ = true;
            Fail(kOtherKind);
            return false;
        }
        if (rc != SQLITE_OK) {
            FailStep(rc);
            return false;
        }
    }
    return HeaderAndRootsSound();
}

// What opening checks, at a cost that does not grow with the file: the header's
// page count against the file's size, and the first row of every table and
// index (its root page and the path to its first leaf). A read that meets
// damage further on fails there with SQLite's own error.
bool SqliteStore::HeaderAndRootsSound() {
    const char* const sql =
        "SELECT (SELECT page_count FROM pragma_page_count), (SELECT page_size FROM pragma_page_size), "
        "(SELECT count(*) FROM (SELECT 1 FROM key NOT INDEXED LIMIT 1)), "
        "(SELECT count(*) FROM (SELECT parent, name FROM key INDEXED BY sqlite_autoindex_key_1 LIMIT 1)), "
        "(SELECT count(*) FROM (SELECT 1 FROM value NOT INDEXED LIMIT 1)), "
        "(SELECT count(*) FROM (SELECT key, name FROM value INDEXED BY sqlite_autoindex_value_1 LIMIT 1))";
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
    long long pages = 0;
    long long pageSize = 0;
    if (rc == SQLITE_OK && (rc = StepRead(st)) == SQLITE_ROW) {
        pages = sqlite3_column_int64(st, 0);
        pageSize = sqlite3_column_int64(st, 1);
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) {
        if (rc == SQLITE_ERROR) {  // an index of ours is missing
            foreign_ = true;
            Fail(kOtherKind);
            return false;
        }
        FailStep(rc);
        return false;
    }
    // Without a journal the file holds every page the header counts.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path_, ec);
    if (!ec && !JournalWaiting() && static_cast<long long>(size) < pages * pageSize) {
        foreign_ = true;
        Fail(kDamaged);
        return false;
    }
    return true;
}

// Damage in pages that no read has reached would otherwise show only later:
// as settings missing (a damaged index finds no row), or after a write had
// been added to the file. Each connection reads the whole file once, when it
// opens it, and leaves a damaged one alone from the start.
bool SqliteStore::CheckedWhole() {
    if (checked_) return true;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &st, nullptr);
    std::string answer;
    if (rc == SQLITE_OK && (rc = StepRead(st)) == SQLITE_ROW) answer = ColumnBytes(st, 0);
    sqlite3_finalize(st);
    if (rc != SQLITE_ROW) {
        FailStep(rc);
        return false;
    }
    if (answer != "ok") {
        foreign_ = true;
        Fail(kDamaged);
        return false;
    }
    checked_ = true;
    return true;
}

bool SqliteStore::Fresh() {
    if (unitDepth_ > 0 && unitOpen_ && dataVersion_ >= 0) return true;  // checked when the unit began
    sqlite3_stmt* st = Statement("PRAGMA data_version");
    if (!st) return false;
    Reset reset{st};
    const int rc = StepRead(st);  // the first read of a transaction
    if (rc != SQLITE_ROW) {
        FailStep(rc);
        return false;
    }
    const long long version = sqlite3_column_int64(st, 0);
    if (version != dataVersion_) {
        dataVersion_ = version;
        ForgetCaches();
    }
    return true;
}

// The id of a key, through the cache; nullopt when the key is missing or the
// file cannot be read.
std::optional<long long> SqliteStore::FindKey(const KeyPath& key) {
    // An action alternates between a few keys (the tree's root and one
    // configuration): those are found without building their folded paths.
    for (const auto& [path, id] : recentKeys_)
        if (id >= 0 && path == key) return id;
    const auto remember = [&](long long id) {
        recentKeys_[nextRecentKey_] = {key, id};
        nextRecentKey_ = (nextRecentKey_ + 1) % recentKeys_.size();
        return id;
    };
    std::string folded;
    for (const auto& part : key) AppendFolded(folded, part);
    if (auto it = keyIds_.find(folded); it != keyIds_.end()) return remember(it->second);
    folded.clear();
    long long id = 0;
    if (auto it = keyIds_.find(folded); it != keyIds_.end()) {
        id = it->second;
    } else {
        sqlite3_stmt* root = Statement("SELECT id FROM key WHERE parent IS NULL AND name = 'HKEY_LOCAL_MACHINE'");
        if (!root) return std::nullopt;
        Reset reset{root};
        const int rc = sqlite3_step(root);
        if (rc != SQLITE_ROW) {
            if (rc != SQLITE_DONE) FailStep(rc);
            return std::nullopt;
        }
        id = sqlite3_column_int64(root, 0);
        keyIds_.emplace(folded, id);
    }
    for (const auto& part : key) {
        AppendFolded(folded, part);
        if (auto it = keyIds_.find(folded); it != keyIds_.end()) {
            id = it->second;
            continue;
        }
        auto found = FindChild(id, part);
        if (!found) return std::nullopt;
        id = *found;
        keyIds_.emplace(folded, id);
    }
    return remember(id);
}

// The id of the subkey of parent with the name. The index finds names that
// differ in ASCII letter case only; the registry folds the case of other
// letters too ("Été" is "été"), so a miss is checked against every sibling.
std::optional<long long> SqliteStore::FindChild(long long parent, const std::string& name) {
    sqlite3_stmt* child = Statement("SELECT id FROM key WHERE parent = ? AND name = ?");
    if (!child) return std::nullopt;
    {
        Reset reset{child};
        sqlite3_bind_int64(child, 1, parent);
        BindText(child, 2, name);
        const int rc = sqlite3_step(child);
        if (rc == SQLITE_ROW) return sqlite3_column_int64(child, 0);
        if (rc != SQLITE_DONE) {
            FailStep(rc);
            return std::nullopt;
        }
    }
    sqlite3_stmt* siblings = Statement("SELECT id, name FROM key WHERE parent = ?");
    if (!siblings) return std::nullopt;
    Reset reset{siblings};
    sqlite3_bind_int64(siblings, 1, parent);
    const std::u16string folded = FoldedName(name);
    const bool ascii = IsAscii(name);
    int rc;
    while ((rc = sqlite3_step(siblings)) == SQLITE_ROW) {
        const std::string sibling = ColumnBytes(siblings, 1);
        if (MayFoldAlike(ascii, sibling) && FoldedName(sibling) == folded) return sqlite3_column_int64(siblings, 0);
    }
    if (rc != SQLITE_DONE) FailStep(rc);
    return std::nullopt;
}

// How many keys keep their values in memory: the repairs and the launcher
// read and write one configuration at a time, the migration two keys.
constexpr std::size_t kValueKeys = 4;

// The values of a key, read in one query at the key's first read or write and
// kept while the file's data version stays the same; our own writes keep them
// up to date.
SqliteStore::KeyValues* SqliteStore::Values(long long key) {
    for (KeyValues& known : values_)
        if (known.key == key) return &known;
    sqlite3_stmt* st = Statement("SELECT name, data FROM value WHERE key = ?");
    if (!st) return nullptr;
    Reset reset{st};
    sqlite3_bind_int64(st, 1, key);
    KeyValues read;
    read.key = key;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        read.values.push_back({ColumnBytes(st, 0), ColumnBytes(st, 1)});
        read.foldable = read.foldable || !IsAscii(read.values.back().name);
    }
    if (rc != SQLITE_DONE) {
        FailStep(rc);
        return nullptr;
    }
    if (values_.size() < kValueKeys) {
        values_.reserve(kValueKeys);
        values_.push_back(std::move(read));
        return &values_.back();
    }
    KeyValues& place = values_[nextValues_];
    nextValues_ = (nextValues_ + 1) % kValueKeys;
    place = std::move(read);
    return &place;
}

// The value that a key stores under a name, as the registry compares names:
// first as the schema's NOCASE does (ASCII letters folded), then, where the
// name or a stored one has other letters, by their folded forms.
SqliteStore::StoredValue* SqliteStore::FindValue(KeyValues& values, const std::string& name) {
    const auto sameAscii = [&](const std::string& stored) {
        if (stored.size() != name.size()) return false;
        for (std::size_t i = 0; i < name.size(); ++i) {
            const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
            if (fold(stored[i]) != fold(name[i])) return false;
        }
        return true;
    };
    for (StoredValue& value : values.values)
        if (sameAscii(value.name)) return &value;
    const bool ascii = IsAscii(name);
    // A key whose value names are all ASCII holds no other form of an ASCII name.
    if (ascii && !values.foldable) return nullptr;
    const std::u16string folded = FoldedName(name);
    for (StoredValue& value : values.values)
        if (MayFoldAlike(ascii, value.name) && FoldedName(value.name) == folded) return &value;
    return nullptr;
}

// Inside a write transaction: the id of the key, created with every missing
// key above it (the root row too, should a tool have removed it).
std::optional<long long> SqliteStore::CreateKey(const KeyPath& key) {
    if (auto known = FindKey(key)) return known;
    if (failed_) return std::nullopt;
    KeyPath path;
    std::optional<long long> id = FindKey(path);
    if (!id && failed_) return std::nullopt;
    if (!id) {
        if (!Step("INSERT INTO key (parent, name) VALUES (NULL, 'HKEY_LOCAL_MACHINE')")) return std::nullopt;
        id = sqlite3_last_insert_rowid(db_);
        keyIds_[""] = *id;
    }
    sqlite3_stmt* insert = Statement("INSERT INTO key (parent, name) VALUES (?, ?)");
    if (!insert) return std::nullopt;
    for (const auto& part : key) {
        const long long parent = *id;
        path.push_back(part);
        id = FindKey(path);
        if (id) continue;
        if (failed_) return std::nullopt;  // the lookup failed, the key is not just missing
        Reset reset{insert};
        sqlite3_bind_int64(insert, 1, parent);
        BindText(insert, 2, part);
        const int rc = sqlite3_step(insert);
        if (rc != SQLITE_DONE) {
            FailStep(rc);
            return std::nullopt;
        }
        id = sqlite3_last_insert_rowid(db_);
        std::string folded;
        for (const auto& p : path) AppendFolded(folded, p);
        keyIds_[folded] = *id;
        children_.erase(parent);
    }
    return id;
}

bool SqliteStore::WriteTransaction(const std::function<bool()>& body) {
    if (unitDepth_ > 0) {
        if (unitFailed_ || !Open(Mode::Write)) {
            failed_ = true;
            return false;
        }
        if (!unitOpen_) unitWriting_ = true;
        if (EnterUnit() && body()) return true;
        failed_ = true;
        return false;  // EndOperation ends the unit
    }
    if (!Open(Mode::Write)) return false;
    if (!Step("BEGIN IMMEDIATE")) return false;
    // Holding the write lock, the data version tells whether another program
    // wrote since the caches were filled.
    if (Fresh() && body() && Step("COMMIT")) return true;
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    ForgetCaches();
    dataVersion_ = -1;
    return false;
}

bool SqliteStore::EnterUnit() {
    if (unitFailed_) {
        failed_ = true;
        return false;
    }
    if (unitOpen_) return true;
    const bool writing = unitWriting_ && !readOnly_;
    // A writing unit takes the write lock at its start, so that its reads and
    // writes see one state and it never fails halfway for another writer.
    if (!Step(writing ? "BEGIN IMMEDIATE" : "BEGIN")) return false;
    const bool fresh = Fresh();  // before the unit counts as begun: a real check
    unitOpen_ = true;
    return fresh;
}

void SqliteStore::FailUnit() {
    unitFailed_ = true;
    failed_ = true;
    if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    unitOpen_ = false;
    ForgetCaches();
    dataVersion_ = -1;
}

void SqliteStore::Begin(bool writing) {
    if (unitDepth_++ > 0) {
        if (writing && !unitOpen_) unitWriting_ = true;
        return;
    }
    unitWriting_ = writing;
    unitOpen_ = false;
    unitFailed_ = false;
    unitError_.clear();
    lostWrites_.clear();
}

bool SqliteStore::End() {
    if (unitDepth_ == 0) return true;
    if (unitDepth_ > 1) {
        --unitDepth_;
        return !unitFailed_;
    }
    failed_ = false;
    if (unitOpen_ && !unitFailed_ && db_ && !sqlite3_get_autocommit(db_) && !Step("COMMIT")) FailUnit();
    unitDepth_ = 0;
    unitOpen_ = false;
    const bool kept = !unitFailed_;
    // A lasting state of the file has been reported by itself; a passing
    // failure is news: the action that wrote says so, a read reports it once.
    if (!kept && !unitError_.empty()) {
        const std::string why = "The settings file " + path_ + " could not be written: " + unitError_;
        if (unitWriting_) lostWrites_ = why;
        else Fail(unitError_);
    }
    failed_ = !kept;
    EndOperation();
    return kept;
}

void SqliteStore::Abandon() {
    if (unitDepth_ == 0) return;
    if (!unitFailed_) FailUnit();  // the units around it keep nothing either
    if (--unitDepth_ > 0) {
        // Should the action go on and end the outer unit, that end says so.
        if (unitError_.empty()) unitError_ = "the change stopped halfway";
        return;
    }
    unitError_.clear();  // the action says why itself
    unitOpen_ = false;
    lostWrites_.clear();
    EndOperation();
}

// The names of a key's subkeys in enumeration order, through the cache;
// nullptr when the key is missing or the file cannot be read.
const std::vector<std::string>* SqliteStore::Children(const KeyPath& key) {
    auto id = FindKey(key);
    if (!id) return nullptr;
    auto it = children_.find(*id);
    if (it == children_.end()) {
        sqlite3_stmt* st = Statement("SELECT name FROM key WHERE parent = ? ORDER BY name");
        if (!st) return nullptr;
        Reset reset{st};
        sqlite3_bind_int64(st, 1, *id);
        std::vector<std::string> names;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) names.push_back(ColumnBytes(st, 0));
        if (rc != SQLITE_DONE) {
            FailStep(rc);
            return nullptr;
        }
        // The registry's order: names compared in lower case, 16-bit unit by unit.
        std::vector<std::pair<std::u16string, std::string>> sorted;
        sorted.reserve(names.size());
        for (auto& n : names) sorted.emplace_back(FoldedName(n), std::move(n));
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < sorted.size(); ++i) names[i] = std::move(sorted[i].second);
        it = children_.emplace(*id, std::move(names)).first;
    }
    return &it->second;
}

std::optional<std::string> SqliteStore::SubKeyName(const KeyPath& key, int index) {
    Operation operation(*this);
    if (index < 0 || !Open(Mode::Read)) return std::nullopt;
    ReadSnapshot snapshot(*this);
    if (!snapshot.Ok() || !Fresh()) return std::nullopt;
    const auto* names = Children(key);
    if (!names || static_cast<std::size_t>(index) >= names->size()) return std::nullopt;
    return (*names)[static_cast<std::size_t>(index)];
}

int SqliteStore::SubKeyCount(const KeyPath& key) {
    Operation operation(*this);
    if (!Open(Mode::Read)) return 0;
    ReadSnapshot snapshot(*this);
    if (!snapshot.Ok() || !Fresh()) return 0;
    const auto* names = Children(key);
    return names ? static_cast<int>(names->size()) : 0;
}

std::optional<std::string> SqliteStore::ValueData(const KeyPath& key, const std::string& name) {
    Operation operation(*this);
    if (!Open(Mode::Read)) return std::nullopt;
    ReadSnapshot snapshot(*this);
    if (!snapshot.Ok() || !Fresh()) return std::nullopt;
    auto id = FindKey(key);
    if (!id) return std::nullopt;
    KeyValues* values = Values(*id);
    if (!values) return std::nullopt;
    const StoredValue* value = FindValue(*values, name);
    if (!value) return std::nullopt;
    return value->data;
}

void SqliteStore::WriteValue(const KeyPath& key, const std::string& name, int type, const std::string& data) {
    Operation operation(*this);
    WriteTransaction([&] {
        auto id = CreateKey(key);
        if (!id) return false;
        KeyValues* values = Values(*id);
        if (!values) return false;
        // A value of the same name keeps the name it was stored with.
        StoredValue* known = FindValue(*values, name);
        const std::string stored = known ? known->name : name;
        sqlite3_stmt* st =
            Statement("INSERT INTO value (key, name, type, data) VALUES (?, ?, ?, ?) "
                      "ON CONFLICT (key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
        if (!st) return false;
        Reset reset{st};
        sqlite3_bind_int64(st, 1, *id);
        BindText(st, 2, stored);
        sqlite3_bind_int(st, 3, type);
        sqlite3_bind_blob(st, 4, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) {
            FailStep(rc);
            return false;
        }
        if (known) {
            known->data = data;
        } else {
            values->values.push_back({stored, data});
            values->foldable = values->foldable || !IsAscii(stored);
        }
        return true;
    });
}

void SqliteStore::DeleteKey(const KeyPath& key) {
    Operation operation(*this);
    if (key.empty() || !Open(Mode::Read)) return;  // the root key itself cannot be deleted
    WriteTransaction([&] {
        auto id = FindKey(key);
        if (!id) return !failed_;  // a missing key: nothing to do
        sqlite3_stmt* st = Statement("DELETE FROM key WHERE id = ?");
        if (!st) return false;
        Reset reset{st};
        sqlite3_bind_int64(st, 1, *id);
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) FailStep(rc);
        ForgetCaches();  // the ids of the whole branch are gone
        return rc == SQLITE_DONE;
    });
}

void SqliteStore::DeleteValue(const KeyPath& key, const std::string& name) {
    Operation operation(*this);
    if (!Open(Mode::Read)) return;  // no file, nothing to delete
    WriteTransaction([&] {
        auto id = FindKey(key);
        if (!id) return !failed_;
        KeyValues* values = Values(*id);
        if (!values) return false;
        const StoredValue* stored = FindValue(*values, name);
        if (!stored) return true;
        sqlite3_stmt* st = Statement("DELETE FROM value WHERE key = ? AND name = ?");
        if (!st) return false;
        Reset reset{st};
        sqlite3_bind_int64(st, 1, *id);
        BindText(st, 2, stored->name);
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE) {
            FailStep(rc);
            return false;
        }
        values->values.erase(values->values.begin() + (stored - values->values.data()));
        return true;
    });
}

}  // namespace kr::store
