// SPDX-License-Identifier: GPL-3.0-or-later
// Icons of the program buttons, read from the bytes of a file without any
// graphics library: Windows icon files (.ico) and the icon groups in the
// resource section of Windows programs and libraries (.exe, .dll). Every read
// is bounds-checked: damaged or cut files give no icon, never a crash.
//
// The readers take only the pieces they need from their source (the
// directories, then the bytes of the one image they decode), so a file's size
// costs nothing; at most MaxIconCandidates images of a file or an icon group
// are looked at, whatever its directory claims.
#pragma once

#include "ByteSource.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kr {

inline constexpr std::uint32_t MaxIconCandidates = 256;

// Pixels as 0xAARRGGBB, row by row from the top.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// One icon image as stored: decoded pixels, or, for images stored in PNG form,
// the PNG bytes (left to a PNG decoder) with pixels empty.
struct IconImage {
    RgbaImage image;
    std::string png;
};

inline constexpr int PreviewSize = 32;
inline constexpr int GlyphSize = 16;

// The image of an .ico file closest to 32 x 32 (ties: more colours).
std::optional<IconImage> ReadIcoFile(const ByteSource& source);
std::optional<IconImage> ReadIcoFile(std::string_view bytes);

// The image closest to 32 x 32 of the n-th icon group (0 = first, in the
// order of the resource directory) of a Windows .exe or .dll.
std::optional<IconImage> ReadPeIcon(const ByteSource& source, int n);
std::optional<IconImage> ReadPeIcon(std::string_view bytes, int n);

// How many icon groups a Windows .exe or .dll holds (0 for anything else).
int CountPeIcons(const ByteSource& source);
int CountPeIcons(std::string_view bytes);

// An image scaled to 32 x 32 (nearest pixel) and laid over white: the preview.
RgbaImage ToPreview(const RgbaImage& icon);

// The 16 x 16 glyph of a 32 x 32 preview: pixel (x, y) is the mean of the
// preview's 2 x 2 block at (2x, 2y), so a line one pixel thin stays visible.
RgbaImage GlyphFromPreview(const RgbaImage& preview);

// A 24-bit Windows BMP file of an image (file header, info header, rows from
// the bottom, each padded to four bytes).
std::string EncodeBmp24(const RgbaImage& image);

// The value of a key of a .desktop file's [Desktop Entry] group, as written
// ("" without one).
std::string DesktopEntryValue(const std::string& text, const std::string& key);

// The Icon= entry of a .desktop file's [Desktop Entry] group ("" without one).
std::string DesktopIconName(const std::string& text);

}  // namespace kr
