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

}  // namespace kr::test
