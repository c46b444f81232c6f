// SPDX-License-Identifier: GPL-3.0-or-later
// The settings tree in the Windows registry (advapi32), for the Windows build.
// Names and texts are UTF-8 bytes in the program and 16-bit code units in the
// registry; they are converted here and nowhere else. String values (REG_SZ,
// REG_EXPAND_SZ, REG_MULTI_SZ) are stored as 16-bit text and read back as
// UTF-8 bytes, as the registry's 8-bit calls hand them over; values of other
// types are stored and read as they are.
//
// The tree lives below a base key: HKEY_LOCAL_MACHINE itself for the programs,
// a key of its own under HKEY_CURRENT_USER for the tests. Every operation opens
// and closes its own handles. The registry is used in its 32-bit view, where the
// 32-bit programs of earlier releases kept the tree on 64-bit Windows.
#pragma once

#include "store.h"

#include <functional>
#include <string>

#include <windows.h>

namespace kr::store {

class Win32Store : public RegistryStore {
public:
    using FailureReport = std::function<void(const std::string&)>;

    // base: a key path below root ("" for root itself), components separated by '\'.
    Win32Store(HKEY root, std::string base, FailureReport report);

    std::optional<std::string> SubKeyName(const KeyPath& key, int index) override;
    int SubKeyCount(const KeyPath& key) override;
    std::optional<std::string> ValueData(const KeyPath& key, const std::string& name) override;
    void WriteValue(const KeyPath& key, const std::string& name, int type, const std::string& data) override;
    void DeleteKey(const KeyPath& key) override;
    void DeleteValue(const KeyPath& key, const std::string& name) override;

private:
    std::wstring Path(const KeyPath& key) const;
    std::string Describe(const KeyPath& key) const;
    void Fail(const std::string& what, const KeyPath& key, LONG code);

    HKEY root_;
    std::string base_;
    FailureReport report_;
    bool reported_ = false;
};

}  // namespace kr::store
