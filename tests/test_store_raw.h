// SPDX-License-Identifier: GPL-3.0-or-later
// A second, plain SQLite connection to a store file, as another program or a
// tool would have it: puts rows in that the registry operations would never
// write, and reads what they wrote.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace kr::test {

class RawStore {
public:
    explicit RawStore(const std::string& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            ADD_FAILURE() << "cannot open " << file;
        sqlite3_busy_timeout(db_, 5000);
        Exec("PRAGMA foreign_keys = ON");
    }
    ~RawStore() { sqlite3_close(db_); }
    RawStore(const RawStore&) = delete;
    RawStore& operator=(const RawStore&) = delete;

    void Exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK)
            ADD_FAILURE() << sql << ": " << (message ? message : "?");
        sqlite3_free(message);
    }

    // The id of a key given by its path ("SOFTWARE\Ondrevik"); -1 when missing.
    long long KeyId(const std::string& path) {
        long long id = Int("SELECT id FROM key WHERE parent IS NULL AND name = 'HKEY_LOCAL_MACHINE'", {});
        std::string rest = path;
        while (id >= 0 && !rest.empty()) {
            const auto cut = rest.find('\\');
            const std::string part = rest.substr(0, cut);
            rest = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
            id = Int("SELECT id FROM key WHERE parent = " + std::to_string(id) + " AND name = ?", {part});
        }
        return id;
    }

    long long AddKey(long long parent, const std::string& name) {
        Run("INSERT INTO key (parent, name) VALUES (" + std::to_string(parent) + ", ?)", {name});
        return sqlite3_last_insert_rowid(db_);
    }

    // Stores a value with any type and any bytes, replacing one of that name.
    void PutValue(long long key, const std::string& name, int type, const std::string& data) {
        Run("INSERT OR REPLACE INTO value (key, name, type, data) VALUES (" + std::to_string(key) + ", ?, " +
                std::to_string(type) + ", ?)",
            {name, data}, true);
    }

    // The first column of the first row as a number; -1 without a row.
    long long Int(const std::string& sql, const std::vector<std::string>& texts) {
        sqlite3_stmt* st = Prepare(sql, texts, false);
        long long result = -1;
        if (st && sqlite3_step(st) == SQLITE_ROW) result = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return result;
    }

    // The first column of the first row as bytes; "<none>" without a row.
    std::string Bytes(const std::string& sql, const std::vector<std::string>& texts = {}) {
        sqlite3_stmt* st = Prepare(sql, texts, false);
        std::string result = "<none>";
        if (st && sqlite3_step(st) == SQLITE_ROW) {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(st, 0));
            result.assign(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
        }
        sqlite3_finalize(st);
        return result;
    }

private:
    sqlite3_stmt* Prepare(const std::string& sql, const std::vector<std::string>& texts, bool lastIsBlob) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
            return nullptr;
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const int n = static_cast<int>(i + 1);
            if (lastIsBlob && i + 1 == texts.size())
                sqlite3_bind_blob(st, n, texts[i].data(), static_cast<int>(texts[i].size()), SQLITE_TRANSIENT);
            else sqlite3_bind_text(st, n, texts[i].data(), static_cast<int>(texts[i].size()), SQLITE_TRANSIENT);
        }
        return st;
    }

    void Run(const std::string& sql, const std::vector<std::string>& texts, bool lastIsBlob = false) {
        sqlite3_stmt* st = Prepare(sql, texts, lastIsBlob);
        if (st && sqlite3_step(st) != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
        sqlite3_finalize(st);
    }

    sqlite3* db_ = nullptr;
};

inline std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void PutFileBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Random bytes (of a fixed seed) amid the first leaf page of the index of the
// values, as a failing disk leaves them, in a closed store of ours with a few
// dozen configurations: no read meets a broken page, the lookups through the
// index only find fewer values, and PRAGMA integrity_check lists problems.
inline void DamageAnIndexPage(const std::filesystem::path& file) {
    long long page = -1;
    long long pageSize = 0;
    {
        RawStore raw(file.string());
        page = raw.Int("SELECT pageno FROM dbstat WHERE name = 'sqlite_autoindex_value_1' AND pagetype = 'leaf' "
                       "ORDER BY pageno LIMIT 1",
                       {});
        pageSize = raw.Int("PRAGMA page_size", {});
    }
    ASSERT_GT(page, 1) << "the index has no leaf page of its own";
    std::string data = FileBytes(file);
    const auto at = static_cast<std::size_t>((page - 1) * pageSize + 1000);
    ASSERT_LE(at + 256, data.size());
    std::mt19937 random(2);
    for (std::size_t i = 0; i < 256; ++i) data[at + i] = static_cast<char>(random() & 0xff);
    PutFileBytes(file, data);
    RawStore raw(file.string());
    ASSERT_NE(raw.Bytes("PRAGMA integrity_check"), "ok");
}

}  // namespace kr::test
