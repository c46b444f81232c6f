// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers kept in the settings tree as decimal texts.
#pragma once

#include "SettingsNames.h"

#include <functional>
#include <string>

namespace kr {

// The value's text read as a number. A text that is no number (also a missing
// or unreadable value, which reads as empty) throws an error that names the
// value and the configuration holding it and points to the repair tool.
int StoredInt(const std::string& keyPath, const char* valueName);

// The error text of StoredInt, for the value, its key and the text found.
std::string StoredIntProblem(const std::string& keyPath, const std::string& valueName, const std::string& text);

// What the values of a configuration become as they are read, one call a
// value, by its type.
struct ValueReader {
    std::function<void(const ConfigValue&, int)> index;
    std::function<void(const ConfigValue&, const std::string&)> text;
    std::function<void(const ConfigValue&, bool)> flag;
};

// Reads the values that holder keeps from configKeyPath, in LoadOrder, and
// hands each to reader: an index as StoredInt reads it (a text that is no
// number throws and stops the reading there), a flag as ReadRegBool, a text
// as ReadRegString. The launcher's windows and its command line both read
// configurations through it.
void ReadHeldValues(const std::string& configKeyPath, Holder holder, const ValueReader& reader);

// All values of the configuration, in LoadOrder, the same way.
void ReadAllValues(const std::string& configKeyPath, const ValueReader& reader);

}  // namespace kr
