// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerLists.h"

#include "ServerQuery.h"
#include "SettingsNames.h"
#include "regunit.h"
#include "text.h"

#include <algorithm>
#include <optional>

namespace kr::servers {

namespace {

// Keeps the favourite servers and the masters in the store as numbered values, and edits such
// lists in memory. ReadList and ReplaceList do the store work for both lists, inside a
// StoreTransaction that the public functions open first. WithAddress and WithoutAddress take a
// list by value and return the changed copy, so nothing reaches the store until a caller hands the
// result to a Write function. SameAddress decides there what counts as a duplicate.
constexpr int MaxKept = 1000;  // values read of one list
constexpr const char* FavouriteValue = "Favourite";
constexpr const char* MasterValue = "Master";
constexpr const char* MastersChanged = "MastersChanged";  // "True" once the player has changed the masters

std::vector<std::string> ReadList(const char* prefix) {
    std::vector<std::string> list;
    for (int i = 1; i <= MaxKept; ++i) {
        const std::string name = prefix + std::to_string(i);
        // The first missing number ends the list, so the numbering must have no gaps; an empty
        // value is only skipped.
        if (!RegValueExists(HKEY_LOCAL_MACHINE, ServerListsKeyPath, name)) break;
        std::string address = ReadRegString(HKEY_LOCAL_MACHINE, ServerListsKeyPath, name);
        if (!address.empty()) list.push_back(std::move(address));
    }
    return list;
}

void ReplaceList(const char* prefix, const std::vector<std::string>& addresses) {
    // The old values go first: two addresses written over five would otherwise leave numbers 3 to
    // 5 to be read.
    for (int i = 1; i <= MaxKept; ++i) {
        const std::string name = prefix + std::to_string(i);
        if (!RegValueExists(HKEY_LOCAL_MACHINE, ServerListsKeyPath, name)) break;
        DeleteRegValue(HKEY_LOCAL_MACHINE, ServerListsKeyPath, name);
    }
    int i = 0;
    for (const std::string& address : addresses) {
        // The number rises only when an address is written, so skipped ones leave no gap: {"a",
        // "", "b"} becomes 1 = "a", 2 = "b".
        if (address.empty() || address.size() > MaxSystemText || i == MaxKept) continue;
        WriteRegString(HKEY_LOCAL_MACHINE, ServerListsKeyPath, prefix + std::to_string(++i), address);
    }
}

bool SameAddress(const std::string& a, const std::string& b) {
    const std::optional<TypedAddress> x = ParseTypedAddress(a), y = ParseTypedAddress(b);
    // Text that does not parse as an address can be matched only by exactly the same text.
    if (!x || !y) return a == b;
    const auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    // The port counts as typed: "host" has port 0 and so differs from "host:27000".
    return x->port == y->port && lower(x->host) == lower(y->host);
}

}  // namespace

std::vector<std::string> DefaultMasters() {
    return {"master.quakeworld.nu:27000", "master.quakeservers.net:27000", "qwmaster.fodquake.net:27000",
            "qwmaster.ocrana.de:27000"};
}

std::vector<std::string> ReadFavourites() {
    StoreTransaction scope(StoreTransaction::Reading);
    return ReadList(FavouriteValue);
}

std::vector<std::string> ReadMasters() {
    StoreTransaction scope(StoreTransaction::Reading);
    // The flag, not an empty list, decides on the defaults, so a player who removed every master
    // gets an empty list back.
    if (!ReadRegBool(HKEY_LOCAL_MACHINE, ServerListsKeyPath, MastersChanged)) return DefaultMasters();
    return ReadList(MasterValue);
}

void WriteFavourites(const std::vector<std::string>& addresses) {
    StoreTransaction scope(StoreTransaction::Writing);
    ReplaceList(FavouriteValue, addresses);
    RequireSaved(scope, "The favourite servers");
}

void WriteMasters(const std::vector<std::string>& addresses) {
    StoreTransaction scope(StoreTransaction::Writing);
    ReplaceList(MasterValue, addresses);
    // Set in the same transaction as the list, since ReadMasters ignores the stored masters
    // without it.
    WriteRegBool(HKEY_LOCAL_MACHINE, ServerListsKeyPath, MastersChanged, true);
    RequireSaved(scope, "The master servers");
}

void ResetMasters() {
    StoreTransaction scope(StoreTransaction::Writing);
    ReplaceList(MasterValue, {});
    DeleteRegValue(HKEY_LOCAL_MACHINE, ServerListsKeyPath, MastersChanged);
    RequireSaved(scope, "The master servers");
}

std::vector<std::string> WithAddress(std::vector<std::string> list, const std::string& address) {
    for (const std::string& kept : list)
        if (SameAddress(kept, address)) return list;
    list.push_back(address);
    return list;
}

std::vector<std::string> WithoutAddress(std::vector<std::string> list, const std::string& address) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::string& kept) { return SameAddress(kept, address); }),
               list.end());
    return list;
}

std::vector<std::string> AddressesOfText(const std::string& text, std::vector<std::string>* refused) {
    std::vector<std::string> list;
    std::string word;
    const auto take = [&] {
        if (word.empty()) return;
        if (ParseTypedAddress(word)) list = WithAddress(std::move(list), word);
        else if (refused != nullptr) refused->push_back(word);
        word.clear();
    };
    for (const char c : text) {
        // In "a, b" the blank after the comma calls take with an empty word, which it ignores.
        if (c == ' ' || c == ',' || c == '\n' || c == '\r' || c == '\t') take();
        else word += c;
    }
    // The last word may have no separator after it.
    take();
    return list;
}

}  // namespace kr::servers
