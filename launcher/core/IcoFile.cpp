// SPDX-License-Identifier: GPL-3.0-or-later
#include "IcoFile.h"

#include <cstdint>
#include <stdexcept>

namespace kr {

// Builds an icon file in memory: a 6-byte header, one 16-byte directory entry for each image, then
// the images' bytes in the same order. EncodeIco first checks and converts the images, since the
// directory states stored lengths and offsets before any image is written. Images with PNG bytes
// pass through as they are, the others go through Dib32. The two little-endian writers append to
// whatever string they are given.
void PutLittle16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
}

void PutLittle32(std::string& out, std::uint32_t v) {
    PutLittle16(out, v & 0xFFFF);
    PutLittle16(out, v >> 16);
}

namespace {

// The stored form of one image without PNG bytes.
std::string Dib32(const RgbaImage& image) {
    const auto width = static_cast<std::uint32_t>(image.width);
    const auto height = static_cast<std::uint32_t>(image.height);
    // Mask rows hold one bit a pixel, padded to 4 bytes: a width of 33 gives (33 + 31) / 32 * 4 =
    // 8.
    const std::uint32_t maskStride = (width + 31) / 32 * 4;
    std::string out;
    PutLittle32(out, 40);
    PutLittle32(out, width);
    PutLittle32(out, height * 2);  // the colours and the mask, one above the other
    PutLittle16(out, 1);
    PutLittle16(out, 32);
    PutLittle32(out, 0);
    PutLittle32(out, (width * 4 + maskStride) * height);
    for (int i = 0; i < 4; ++i) PutLittle32(out, 0);
    for (int y = image.height - 1; y >= 0; --y)
        for (int x = 0; x < image.width; ++x) PutLittle32(out, image.At(x, y));  // B, G, R, A in the file
    for (int y = image.height - 1; y >= 0; --y) {
        // The leftmost pixel is the top bit of its byte: x = 10 sets 0x80 >> 2 = 0x20 in byte 1.
        std::string row(maskStride, '\0');
        for (int x = 0; x < image.width; ++x)
            if ((image.At(x, y) >> 24) == 0) row[x / 8] = static_cast<char>(row[x / 8] | 0x80 >> (x % 8));
        out += row;
    }
    return out;
}

}  // namespace

std::string EncodeIco(const std::vector<IconImage>& images) {
    std::vector<std::string> stored;
    for (const IconImage& icon : images) {
        const RgbaImage& image = icon.image;
        if (image.width < 1 || image.width > 256 || image.height < 1 || image.height > 256)
            throw std::invalid_argument("an icon image is 1 to 256 pixels a side");
        // Only Dib32 reads the pixels, so an image with PNG bytes may leave them empty.
        if (icon.png.empty() &&
            image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height))
            throw std::invalid_argument("an icon image's pixels do not fill its size");
        stored.push_back(icon.png.empty() ? Dib32(image) : icon.png);
    }
    std::string out;
    PutLittle16(out, 0);
    PutLittle16(out, 1);  // an icon, not a cursor
    PutLittle16(out, static_cast<std::uint32_t>(images.size()));
    // The first image follows the header and the directory: with two images it starts at 6 + 32 =
    // 38.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const RgbaImage& image = images[i].image;
        out += static_cast<char>(image.width == 256 ? 0 : image.width);  // 0 stands for 256
        out += static_cast<char>(image.height == 256 ? 0 : image.height);
        out += '\0';  // no palette
        out += '\0';
        PutLittle16(out, 1);
        PutLittle16(out, 32);
        PutLittle32(out, static_cast<std::uint32_t>(stored[i].size()));
        PutLittle32(out, offset);
        offset += static_cast<std::uint32_t>(stored[i].size());
    }
    for (const std::string& bytes : stored) out += bytes;
    return out;
}

}  // namespace kr
