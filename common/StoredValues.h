// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers kept in the settings tree as decimal texts.
#pragma once

#include <string>

namespace kr {

// The value's text read as a number. A text that is no number (also a missing
// or unreadable value, which reads as empty) throws an error that names the
// value and the configuration holding it and points to the repair tool.
int StoredInt(const std::string& keyPath, const char* valueName);

// A stored text read as a number the same way, for a text already read.
int StoredIntOf(const std::string& keyPath, const std::string& valueName, const std::string& text);

// The error text of StoredInt, for the value, its key and the text found.
std::string StoredIntProblem(const std::string& keyPath, const std::string& valueName, const std::string& text);

// The error text for a list's stored position that selects none of its items:
// a number outside the list, which Tamblor's "Update entries" replaces with
// its default, or -1, the position of a list left without a choice, which is
// chosen in the window.
std::string StoredIndexProblem(const std::string& keyPath, const std::string& valueName, const std::string& text);

}  // namespace kr
