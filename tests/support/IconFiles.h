// SPDX-License-Identifier: GPL-3.0-or-later
// Small Windows icon files and programs made by the tests: .ico files with
// images of chosen sizes and colour depths, and minimal PE programs whose
// resource section holds icon groups.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kr::test {

// One icon image: a solid colour (0xRRGGBB) whose top-left pixel is
// transparent (by the mask, or by alpha 0 at 32 bits).
struct IconSpec {
    int width;
    int height;
    int bits;  // 4, 8, 24 or 32
    std::uint32_t rgb;
};

// The image's bitmap as an icon stores it: info header, palette, colour rows, mask rows.
std::string IconDib(const IconSpec& icon);

// An .ico file holding the given images, in this order.
std::string IcoFile(const std::vector<IconSpec>& images);

// A minimal 32-bit Windows program whose resources hold one icon group per
// entry of groups, in this order (group ids 100, 101, ...).
std::string PeWithIconGroups(const std::vector<std::vector<IconSpec>>& groups);

// Files of about 1 MB shaped to make a careless icon reader slow or greedy:
// an .ico whose 65,535 entries each span the whole file; a program whose
// icon group lists 32,768 icons, all matched against the last of 65,535 icon
// resources, none of which decodes; a program with 26,000 section headers.
struct HostileFile {
    std::string name;
    std::string bytes;
};
std::vector<HostileFile> HostileIconFiles();

}  // namespace kr::test
