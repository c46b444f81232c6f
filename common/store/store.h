// SPDX-License-Identifier: GPL-3.0-or-later
// The key/value tree behind regunit. A key path is given as its components
// (already split and cut); an empty list is the root key itself. Names compare
// without regard to letter case and keep the case they were created with.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kr::store {

using KeyPath = std::vector<std::string>;

class RegistryStore {
public:
    virtual ~RegistryStore() = default;
    // Subkey name at an index in case-insensitive name order; nullopt when none.
    virtual std::optional<std::string> SubKeyName(const KeyPath& key, int index) = 0;
    // How many subkeys the key has, whatever their names; 0 when it is missing.
    virtual int SubKeyCount(const KeyPath& key) = 0;
    // The stored bytes of a value; nullopt when the key or the value is missing.
    virtual std::optional<std::string> ValueData(const KeyPath& key, const std::string& name) = 0;
    // Creates missing keys on the path and stores the value.
    virtual void WriteValue(const KeyPath& key, const std::string& name, int type, const std::string& data) = 0;
    virtual void DeleteKey(const KeyPath& key) = 0;
    virtual void DeleteValue(const KeyPath& key, const std::string& name) = 0;

    // One action's operations as one unit, nested units counting as the
    // outermost: between Begin and End every read sees one state of the tree,
    // and the writes are kept together or not at all. A unit that will write
    // says so at Begin, so that it waits for other writers there and not halfway.
    // The registry has no such units: each operation stands alone there.
    virtual void Begin(bool /*writing*/) {}
    // Ends a unit; for the outermost, answers whether every write was kept.
    virtual bool End() { return true; }
    // Ends a unit keeping none of its writes, nor those of the units around
    // it: the action stopped halfway and says why itself.
    virtual void Abandon() {}
    // Why the writes of the last unit that ended were lost, when that is news:
    // empty when they were kept, or when the store had already said that it
    // keeps no change (a read-only or damaged file).
    virtual std::string LostWrites() const { return {}; }
    // Whether the last operation failed, rather than finding nothing.
    virtual bool LastFailed() const { return false; }
    // From now on the store is only read: it is never created or written, and
    // a file that cannot be written is no news.
    virtual void OnlyRead() {}
    // How long an operation waits for another program's write to end, and
    // what it calls while it waits.
    // NOLINTNEXTLINE(performance-unnecessary-value-param): the store that waits keeps it
    virtual void SetWait(int /*milliseconds*/, std::function<void()> /*whileWaiting*/) {}
};

inline constexpr int REG_SZ_TYPE = 1;

}  // namespace kr::store
