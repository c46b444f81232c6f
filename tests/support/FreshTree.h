// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh, empty settings tree for one test, on the store of the platform: a
// store file in a temporary home on Linux, a key of its own under
// HKEY_CURRENT_USER on Windows (removed again at the end). Other() is a second
// handle on the same tree, as another program or tool has it: it stores values
// of any type and length and reads the bytes as they are stored.
#pragma once

#include "regunit.h"
#include "store/store.h"

#include <memory>
#include <string>

#ifdef _WIN32
#include "store/win32_store.h"
#include <atomic>
#else
#include "TempHome.h"
#include "store/sqlite_store.h"
#endif

namespace kr::test {

class FreshTree {
public:
#ifdef _WIN32
    FreshTree() : base_(NewBase()) {
        kr::SetStoreFailureHook({});
        kr::UseRegistryBranch(HKEY_CURRENT_USER, base_);
        Reopen();
    }
    ~FreshTree() {
        other_.reset();
        kr::UseRegistryBranch(HKEY_CURRENT_USER, base_);  // the old store goes first
        RegDeleteTreeW(HKEY_CURRENT_USER, Wide(base_).c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, Wide(base_).c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Kestrune tests");  // only when it is empty
    }
    // Opens the tree again, as a program does at its next start.
    void Reopen() {
        kr::UseRegistryBranch(HKEY_CURRENT_USER, base_);
        other_ = std::make_unique<kr::store::Win32Store>(HKEY_CURRENT_USER, base_, nullptr);
    }
#else
    FreshTree() { Reopen(); }
    ~FreshTree() { other_.reset(); }
    void Reopen() {
        kr::UseRegistryFile(home_.StoreFile());
        other_ = std::make_unique<kr::store::SqliteStore>(home_.StoreFile().string(), nullptr);
    }
#endif
    FreshTree(const FreshTree&) = delete;
    FreshTree& operator=(const FreshTree&) = delete;

    kr::store::RegistryStore& Other() { return *other_; }
#ifdef _WIN32
    // The key under HKEY_CURRENT_USER that holds the tree.
    std::wstring Key() const { return Wide(base_); }
#endif

private:
#ifdef _WIN32
    static std::string NewBase() {
        static std::atomic<int> count{0};
        return "Software\\Kestrune tests\\" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(count++);
    }
    static std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }
    std::string base_;
#else
    TempHome home_;
#endif
    std::unique_ptr<kr::store::RegistryStore> other_;
};

}  // namespace kr::test
