#include "sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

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

// Cache key of a path: its components, lower-cased as NOCASE compares them.
std::string Folded(const KeyPath& key) {
    std::string out;
    for (const auto& part : key) {
        out += '\\';
        for (char c : part) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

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

SqliteStore::SqliteStore(std::string path, FailureReport report)
    : path_(std::move(path)), report_(std::move(report)) {}

SqliteStore::~SqliteStore() { Close(); }

void SqliteStore::Close() {
    for (auto& [sql, st] : statements_) sqlite3_finalize(st);
    statements_.clear();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    ready_ = false;
    dataVersion_ = -1;
    keyIds_.clear();
    children_.clear();
}

void SqliteStore::Fail(const std::string& what) {
    if (reported_) return;
    reported_ = true;
    if (report_) report_("The settings file " + path_ + " cannot be used: " + what);
}

sqlite3_stmt* SqliteStore::Statement(const char* sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(db_);
        if (Damaged(code)) foreign_ = true;
        Fail(sqlite3_errmsg(db_));
        sqlite3_finalize(st);
        return nullptr;
    }
    statements_.emplace(sql, st);
    return st;
}

bool SqliteStore::Exec(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        if (Damaged(sqlite3_extended_errcode(db_))) foreign_ = true;
        Fail(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool SqliteStore::Open(Mode mode) {
    if (foreign_) return false;
    if (db_) return ready_ || (ready_ = PrepareSchema(mode == Mode::Write));
    std::error_code ec;
    const bool exists = std::filesystem::exists(path_, ec);
    if (!exists) {
        if (mode == Mode::Read) return false;  // nothing stored yet; the file comes with the first write
        const auto dir = std::filesystem::path(path_).parent_path();
        if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    }
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    if (!exists) flags |= SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        Fail(db_ ? sqlite3_errmsg(db_) : "it cannot be opened");
        Close();
        return false;
    }
    sqlite3_busy_timeout(db_, 5000);
    ready_ = PrepareSchema(mode == Mode::Write);
    if (foreign_) Close();
    return ready_;
}

// Checks that the file is ours; an empty file gets the schema when it may be
// created. Answers whether the tables are there.
bool SqliteStore::PrepareSchema(bool mayCreate) {
    sqlite3_stmt* st = nullptr;
    int version = -1;
    int tables = 0;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &st, nullptr);
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (rc == SQLITE_ROW) {
        rc = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) tables = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    if (rc != SQLITE_ROW) {
        if (Damaged(sqlite3_extended_errcode(db_)) || Damaged(rc)) {
            foreign_ = true;
            Fail("it is damaged or not a database; it is left as it is");
        } else {
            Fail(sqlite3_errmsg(db_));
        }
        return false;
    }
    if (version == 1) {
        Exec("PRAGMA foreign_keys = ON");
        return true;
    }
    if (version != 0 || tables != 0) {
        foreign_ = true;
        Fail("it holds data of another kind; it is left as it is");
        return false;
    }
    if (!mayCreate) return false;  // an empty file reads as an empty tree
    if (!Exec("PRAGMA journal_mode = WAL")) return false;
    if (!Exec("PRAGMA foreign_keys = ON")) return false;
    if (!Exec("BEGIN IMMEDIATE")) return false;
    // Another program may have created the tables while we waited for the lock.
    sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &st, nullptr);
    const bool made = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
    sqlite3_finalize(st);
    if (!made && !Exec(kSchema)) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return Exec("COMMIT");
}

bool SqliteStore::Fresh() {
    sqlite3_stmt* st = Statement("PRAGMA data_version");
    if (!st) return false;
    Reset reset{st};
    if (sqlite3_step(st) != SQLITE_ROW) {
        Fail(sqlite3_errmsg(db_));
        return false;
    }
    const long long version = sqlite3_column_int64(st, 0);
    if (version != dataVersion_) {
        dataVersion_ = version;
        keyIds_.clear();
        children_.clear();
    }
    return true;
}

std::optional<long long> SqliteStore::FindKey(const KeyPath& key) {
    const std::string folded = Folded(key);
    if (auto it = keyIds_.find(folded); it != keyIds_.end()) return it->second;
    sqlite3_stmt* root = Statement("SELECT id FROM key WHERE parent IS NULL AND name = 'HKEY_LOCAL_MACHINE'");
    sqlite3_stmt* child = Statement("SELECT id FROM key WHERE parent = ? AND name = ?");
    if (!root || !child) return std::nullopt;
    long long id = 0;
    {
        Reset reset{root};
        if (sqlite3_step(root) != SQLITE_ROW) return std::nullopt;
        id = sqlite3_column_int64(root, 0);
    }
    for (const auto& part : key) {
        Reset reset{child};
        sqlite3_bind_int64(child, 1, id);
        BindText(child, 2, part);
        if (sqlite3_step(child) != SQLITE_ROW) return std::nullopt;
        id = sqlite3_column_int64(child, 0);
    }
    keyIds_.emplace(folded, id);
    return id;
}

std::optional<long long> SqliteStore::CreateKey(const KeyPath& key) {
    auto id = FindKey({});
    sqlite3_stmt* insert = Statement("INSERT OR IGNORE INTO key (parent, name) VALUES (?, ?)");
    sqlite3_stmt* child = Statement("SELECT id FROM key WHERE parent = ? AND name = ?");
    if (!id || !insert || !child) return std::nullopt;
    for (const auto& part : key) {
        {
            Reset reset{insert};
            sqlite3_bind_int64(insert, 1, *id);
            BindText(insert, 2, part);
            if (sqlite3_step(insert) != SQLITE_DONE) return std::nullopt;
        }
        Reset reset{child};
        sqlite3_bind_int64(child, 1, *id);
        BindText(child, 2, part);
        if (sqlite3_step(child) != SQLITE_ROW) return std::nullopt;
        id = sqlite3_column_int64(child, 0);
    }
    return id;
}

bool SqliteStore::WriteTransaction(const std::function<bool()>& body) {
    if (!Open(Mode::Write)) return false;
    if (!Exec("BEGIN IMMEDIATE")) return false;
    // Our own changes do not move the data version: forget the caches now.
    keyIds_.clear();
    children_.clear();
    if (!body()) {
        const int code = sqlite3_extended_errcode(db_);
        if (Damaged(code)) foreign_ = true;
        Fail(sqlite3_errmsg(db_));
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        keyIds_.clear();
        children_.clear();
        return false;
    }
    if (!Exec("COMMIT")) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

std::optional<std::string> SqliteStore::SubKeyName(const KeyPath& key, int index) {
    if (index < 0 || !Open(Mode::Read) || !Fresh()) return std::nullopt;
    auto id = FindKey(key);
    if (!id) return std::nullopt;
    auto it = children_.find(*id);
    if (it == children_.end()) {
        sqlite3_stmt* st = Statement("SELECT name FROM key WHERE parent = ? ORDER BY name");
        if (!st) return std::nullopt;
        Reset reset{st};
        sqlite3_bind_int64(st, 1, *id);
        std::vector<std::string> names;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) names.push_back(ColumnBytes(st, 0));
        if (rc != SQLITE_DONE) {
            if (Damaged(rc)) foreign_ = true;
            Fail(sqlite3_errmsg(db_));
            return std::nullopt;
        }
        it = children_.emplace(*id, std::move(names)).first;
    }
    if (static_cast<std::size_t>(index) >= it->second.size()) return std::nullopt;
    return it->second[static_cast<std::size_t>(index)];
}

std::optional<std::string> SqliteStore::ValueData(const KeyPath& key, const std::string& name) {
    if (!Open(Mode::Read) || !Fresh()) return std::nullopt;
    auto id = FindKey(key);
    if (!id) return std::nullopt;
    sqlite3_stmt* st = Statement("SELECT data FROM value WHERE key = ? AND name = ?");
    if (!st) return std::nullopt;
    Reset reset{st};
    sqlite3_bind_int64(st, 1, *id);
    BindText(st, 2, name);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return ColumnBytes(st, 0);
    if (rc != SQLITE_DONE) {
        if (Damaged(rc)) foreign_ = true;
        Fail(sqlite3_errmsg(db_));
    }
    return std::nullopt;
}

void SqliteStore::WriteValue(const KeyPath& key, const std::string& name, int type, const std::string& data) {
    WriteTransaction([&] {
        auto id = CreateKey(key);
        sqlite3_stmt* st = Statement(
            "INSERT INTO value (key, name, type, data) VALUES (?, ?, ?, ?) "
            "ON CONFLICT (key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
        if (!id || !st) return false;
        Reset reset{st};
        sqlite3_bind_int64(st, 1, *id);
        BindText(st, 2, name);
        sqlite3_bind_int(st, 3, type);
        sqlite3_bind_blob(st, 4, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
        return sqlite3_step(st) == SQLITE_DONE;
    });
}

void SqliteStore::DeleteKey(const KeyPath& key) {
    if (key.empty() || !Open(Mode::Read)) return;  // the root key itself cannot be deleted
    WriteTransaction([&] {
        auto id = FindKey(key);
        if (!id) return true;
        sqlite3_stmt* st = Statement("DELETE FROM key WHERE id = ?");
        if (!st) return false;
        Reset reset{st};
        sqlite3_bind_int64(st, 1, *id);
        return sqlite3_step(st) == SQLITE_DONE;
    });
}

void SqliteStore::DeleteValue(const KeyPath& key, const std::string& name) {
    if (!Open(Mode::Read)) return;  // no file, nothing to delete
    WriteTransaction([&] {
        auto id = FindKey(key);
        if (!id) return true;
        sqlite3_stmt* st = Statement("DELETE FROM value WHERE key = ? AND name = ?");
        if (!st) return false;
        Reset reset{st};
        sqlite3_bind_int64(st, 1, *id);
        BindText(st, 2, name);
        return sqlite3_step(st) == SQLITE_DONE;
    });
}

}  // namespace kr::store
