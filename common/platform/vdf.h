// SPDX-License-Identifier: GPL-3.0-or-later
// Steam's text key-value files (libraryfolders.vdf, appmanifest_*.acf): keys
// and values in double quotes (or bare words), nested blocks in braces, "//"
// comments, conditions in brackets. Read from outside files, so every limit
// is bounded: the text's size, the depth of the blocks and the number of
// entries; a damaged text gives a reason, never a crash.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kr::platform {

struct VdfNode {
    std::string key;
    std::string value;              // a value's text; empty for a block
    std::vector<VdfNode> children;  // a block's entries, in the file's order
    bool block = false;
};

struct VdfLimits {
    std::size_t maxBytes = 4 * 1024 * 1024;
    std::size_t maxDepth = 32;
    std::size_t maxEntries = 100000;
};

struct VdfRead {
    std::optional<VdfNode> root;  // a block holding the file's top-level entries
    std::string error;            // why there is none
};

// Reads a whole file's text. Escapes inside quotes: \\ \" \n \t (any other
// backslash stays as it stands, as Steam writes Windows paths with "\\").
VdfRead ReadVdf(std::string_view text, const VdfLimits& limits = {});

// The first entry of block named key, without regard to ASCII letter case (as
// Steam reads its keys); nullptr when there is none.
const VdfNode* VdfChild(const VdfNode& block, std::string_view key);

// The text of the value key of block; "" when there is none or it is a block.
std::string VdfValue(const VdfNode& block, std::string_view key);

}  // namespace kr::platform
