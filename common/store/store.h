// The key/value tree behind regunit. A key path is given as its components
// (already split and cut); an empty list is the root key itself. Names compare
// without regard to letter case and keep the case they were created with.
#pragma once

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
};

inline constexpr int REG_SZ_TYPE = 1;

}  // namespace kr::store
