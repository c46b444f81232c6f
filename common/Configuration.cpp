// SPDX-License-Identifier: GPL-3.0-or-later
#include "Configuration.h"

#include "StoredValues.h"
#include "regunit.h"
#include "text.h"

#include <stdexcept>

namespace kr {

namespace {

// A value asked for as another type than its row's is a fault of the caller,
// never of the stored data.
void RequireType(Value value, ValueType type) {
    if (Row(value).type != type)
        throw std::logic_error(std::string("configuration value \"") + NameOf(value) + "\" is of another type");
}

// The enumerators count from 0 in the table's order, so one number finds both the row in
// ConfigValues and the slot in values_. Value::Count is one past the end of both and must not be
// passed.
std::size_t At(Value value) { return static_cast<std::size_t>(value); }

}  // namespace

// A default-built variant holds int 0, which would select a list's first item, and std::get would
// throw on flags and texts. Giving each slot its row's alternative here, and checking the type in
// each setter, keeps slot and row in agreement.
Configuration::Configuration() {
    for (const ConfigValue& row : ConfigValues) {
        switch (row.type) {
        case ValueType::Index:
            values_[At(row.id)] = -1;
            break;
        case ValueType::Flag:
            values_[At(row.id)] = false;
            break;
        case ValueType::Text:
            values_[At(row.id)] = std::string();
            break;
        }
    }
}

int Configuration::Index(Value value) const {
    RequireType(value, ValueType::Index);
    return std::get<int>(values_[At(value)]);
}

bool Configuration::Flag(Value value) const {
    RequireType(value, ValueType::Flag);
    return std::get<bool>(values_[At(value)]);
}

const std::string& Configuration::Text(Value value) const {
    RequireType(value, ValueType::Text);
    return std::get<std::string>(values_[At(value)]);
}

void Configuration::SetIndex(Value value, int index) {
    RequireType(value, ValueType::Index);
    // Kept unchecked, even outside the list: Stored writes the same number back.
    values_[At(value)] = index;
}

void Configuration::SetFlag(Value value, bool flag) {
    RequireType(value, ValueType::Flag);
    values_[At(value)] = flag;
}

void Configuration::SetText(Value value, std::string text) {
    RequireType(value, ValueType::Text);
    values_[At(value)] = std::move(text);
}

// The whole variant is copied without a type check, since a slot has the same alternative in every
// Configuration.
void Configuration::Take(Value value, const Configuration& other) { values_[At(value)] = other.values_[At(value)]; }

std::string Configuration::Stored(Value value) const {
    switch (Row(value).type) {
    case ValueType::Index:
        return IntToStr(Index(value));
    case ValueType::Flag:
        return Flag(value) ? "True" : "False";
    case ValueType::Text:
        return Text(value);
    }
    throw std::logic_error("unknown value type");
}

StoredFault FaultOfStored(Value value, const std::string& text) {
    switch (Row(value).type) {
    case ValueType::Index: {
        int index = 0;
        try {
            index = StrToInt(text);
        } catch (const Error&) {
            return StoredFault::NoNumber;
        }
        // ShownIndex returns an index inside the list unchanged and turns others into -1. For
        // Resolution's 17 items, "16" gives None, while "17" and "-2" give OutsideList.
        return index == -1 || ShownIndex(value, index) == index ? StoredFault::None : StoredFault::OutsideList;
    }
    case ValueType::Flag:
        // Case counts: "true" is NoFlag, and SetStored takes it as false.
        return text == "True" || text == "False" ? StoredFault::None : StoredFault::NoFlag;
    case ValueType::Text:
        return StoredFault::None;
    }
    throw std::logic_error("unknown value type");
}

// keyPath serves only the error message. On a throw the value held before stays.
void Configuration::SetStored(Value value, const std::string& text, const std::string& keyPath) {
    switch (Row(value).type) {
    case ValueType::Index:
        // Only a text that is no number stops the reading; an index outside
        // its list is shown as no selection by whoever shows it.
        if (FaultOfStored(value, text) == StoredFault::NoNumber)
            throw Error(StoredIntProblem(keyPath, NameOf(value), text));
        SetIndex(value, StrToInt(text));
        break;
    case ValueType::Flag:
        SetFlag(value, text == "True");
        break;
    case ValueType::Text:
        SetText(value, text);
        break;
    }
}

Configuration WithNewDefaults(Configuration values) {
    // The static_assert on NewDefaultOrder rules out a null newDefault here; a std::string must
    // not be built from one.
    for (Value value : NewDefaultOrder) values.SetStored(value, Row(value).newDefault, {});
    return values;
}

void ReadConfiguration(const std::string& keyPath, Holder holder, Configuration& config,
                       const std::function<void(Value)>& loaded) {
    for (Value value : LoadOrder) {
        const ConfigValue& row = Row(value);
        if (row.holder != holder) continue;
        // Without the existence test, a configuration lacking Skill would stop the loading as no
        // number; instead it takes -1 from a fresh Configuration.
        if (row.presence == Presence::Optional && !RegValueExists(HKEY_LOCAL_MACHINE, keyPath, row.name))
            config.Take(value, Configuration());
        else config.SetStored(value, ReadRegString(HKEY_LOCAL_MACHINE, keyPath, row.name), keyPath);
        // Calling an empty std::function throws, and the default argument is empty.
        if (loaded) loaded(value);
    }
}

Configuration ReadConfiguration(const std::string& keyPath) {
    Configuration config;
    // LoadOrder is grouped by holder in this same order, so these passes together walk it once.
    for (Holder holder : HolderLoadOrder) ReadConfiguration(keyPath, holder, config);
    return config;
}

// Optional values are written even when empty, so after a save they exist in the key. No
// transaction is opened here; each value is a write of its own.
void WriteConfiguration(const std::string& keyPath, Holder holder, const Configuration& config) {
    for (const ConfigValue& row : ConfigValues)
        if (row.holder == holder) WriteRegString(HKEY_LOCAL_MACHINE, keyPath, row.name, config.Stored(row.id));
}

}  // namespace kr
