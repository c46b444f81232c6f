#include "IconReaders.h"

#include <algorithm>
#include <cstdlib>

namespace kr {

namespace {

// Little-endian reads that fail instead of reading past the end.
class Reader {
public:
    explicit Reader(const std::string& bytes) : b_(bytes) {}

    std::size_t Size() const { return b_.size(); }
    bool Has(std::uint64_t offset, std::uint64_t length) const {
        return offset <= b_.size() && length <= b_.size() - offset;
    }
    bool U8(std::uint64_t offset, std::uint32_t& out) const {
        if (!Has(offset, 1)) return false;
        out = static_cast<unsigned char>(b_[offset]);
        return true;
    }
    bool U16(std::uint64_t offset, std::uint32_t& out) const {
        if (!Has(offset, 2)) return false;
        out = Byte(offset) | Byte(offset + 1) << 8;
        return true;
    }
    bool U32(std::uint64_t offset, std::uint32_t& out) const {
        if (!Has(offset, 4)) return false;
        out = Byte(offset) | Byte(offset + 1) << 8 | Byte(offset + 2) << 16 | Byte(offset + 3) << 24;
        return true;
    }
    std::string Slice(std::uint64_t offset, std::uint64_t length) const {
        return Has(offset, length) ? b_.substr(offset, length) : std::string();
    }

private:
    std::uint32_t Byte(std::uint64_t offset) const { return static_cast<unsigned char>(b_[offset]); }
    const std::string& b_;
};

const std::string PngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr int MaxIconSide = 1024;

// One stored image of an icon, as its directory describes it.
struct Candidate {
    int width = 0;
    int height = 0;
    int bits = 0;
    std::string data;
};

// Closest to 32 x 32 first; between equals, more colours first.
void SortByPreference(std::vector<Candidate>& candidates) {
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        const int da = std::abs(a.width - PreviewSize) + std::abs(a.height - PreviewSize);
        const int db = std::abs(b.width - PreviewSize) + std::abs(b.height - PreviewSize);
        if (da != db) return da < db;
        return a.bits > b.bits;
    });
}

int BitsFromColours(std::uint32_t colours) {
    if (colours == 0) return 8;
    int bits = 0;
    while ((1u << bits) < colours && bits < 8) ++bits;
    return bits;
}

// A device-independent bitmap of an icon: info header, palette, colour rows,
// then the 1-bit transparency mask, rows from the bottom.
std::optional<RgbaImage> DecodeDib(const std::string& data) {
    const Reader r(data);
    std::uint32_t headerSize, rawWidth, rawHeight, bitCount, compression, coloursUsed;
    if (!r.U32(0, headerSize) || headerSize < 40 || !r.Has(0, headerSize)) return std::nullopt;
    if (!r.U32(4, rawWidth) || !r.U32(8, rawHeight) || !r.U16(14, bitCount) || !r.U32(16, compression) ||
        !r.U32(32, coloursUsed))
        return std::nullopt;
    const auto width = static_cast<std::int32_t>(rawWidth);
    const auto doubleHeight = static_cast<std::int32_t>(rawHeight);  // colour rows and mask rows
    if (width <= 0 || width > MaxIconSide || doubleHeight < 2 || doubleHeight > 2 * MaxIconSide) return std::nullopt;
    const int height = doubleHeight / 2;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return std::nullopt;
    std::uint64_t offset = headerSize;
    if (compression == 3 && bitCount == 32 && headerSize == 40) offset += 12;  // the three colour masks
    else if (compression != 0) return std::nullopt;

    std::vector<std::uint32_t> palette;
    if (bitCount <= 8) {
        const std::uint32_t entries = coloursUsed ? coloursUsed : (1u << bitCount);
        if (entries > 256) return std::nullopt;
        for (std::uint32_t i = 0; i < entries; ++i) {
            std::uint32_t bgrx;
            if (!r.U32(offset + 4ull * i, bgrx)) return std::nullopt;
            palette.push_back(bgrx & 0xFFFFFFu);
        }
        offset += 4ull * entries;
    }
    const std::uint64_t colourStride = (static_cast<std::uint64_t>(width) * bitCount + 31) / 32 * 4;
    const std::uint64_t maskStride = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
    const std::uint64_t colourOffset = offset;
    const std::uint64_t maskOffset = colourOffset + colourStride * height;
    if (!r.Has(colourOffset, colourStride * height)) return std::nullopt;
    const bool hasMask = r.Has(maskOffset, maskStride * height);
    if (!hasMask && bitCount != 32) return std::nullopt;

    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    bool anyAlpha = false;
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;
        const std::uint64_t rowStart = colourOffset + colourStride * row;
        for (int x = 0; x < width; ++x) {
            std::uint32_t colour = 0, alpha = 255, byte = 0;
            switch (bitCount) {
            case 1:
            case 4:
            case 8: {
                const std::uint64_t bit = static_cast<std::uint64_t>(x) * bitCount;
                r.U8(rowStart + bit / 8, byte);
                const std::uint32_t index = (byte >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
                colour = index < palette.size() ? palette[index] : 0;
                break;
            }
            case 24: {
                std::uint32_t b = 0, g = 0, rd = 0;
                r.U8(rowStart + 3ull * x, b);
                r.U8(rowStart + 3ull * x + 1, g);
                r.U8(rowStart + 3ull * x + 2, rd);
                colour = rd << 16 | g << 8 | b;
                break;
            }
            default: {
                std::uint32_t bgra = 0;
                r.U32(rowStart + 4ull * x, bgra);
                colour = bgra & 0xFFFFFFu;
                alpha = bgra >> 24;
                if (alpha) anyAlpha = true;
                break;
            }
            }
            image.pixels[static_cast<std::size_t>(y) * width + x] = alpha << 24 | colour;
        }
    }
    // Without an alpha channel the mask decides: a set bit is transparent.
    if (bitCount != 32 || !anyAlpha) {
        for (int row = 0; row < height; ++row) {
            const int y = height - 1 - row;
            for (int x = 0; x < width; ++x) {
                std::uint32_t byte = 0;
                const bool transparent = hasMask && r.U8(maskOffset + maskStride * row + x / 8, byte) &&
                                         (byte >> (7 - x % 8) & 1);
                std::uint32_t& pixel = image.pixels[static_cast<std::size_t>(y) * width + x];
                pixel = (transparent ? 0u : 0xFF000000u) | (pixel & 0xFFFFFFu);
            }
        }
    }
    return image;
}

// An icon image's bytes: PNG form kept as it is, a bitmap decoded.
std::optional<IconImage> DecodeImage(const std::string& data) {
    if (data.compare(0, PngSignature.size(), PngSignature) == 0) {
        IconImage icon;
        icon.png = data;
        return icon;
    }
    auto image = DecodeDib(data);
    if (!image) return std::nullopt;
    return IconImage{std::move(*image), {}};
}

std::optional<IconImage> FirstThatDecodes(std::vector<Candidate> candidates) {
    SortByPreference(candidates);
    for (const Candidate& c : candidates)
        if (auto icon = DecodeImage(c.data)) return icon;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Windows programs: the resource section of a PE file.

constexpr std::uint32_t RtIcon = 3;
constexpr std::uint32_t RtGroupIcon = 14;

struct Section {
    std::uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

struct ResourceEntry {
    bool named;
    std::uint32_t id;      // for entries with a number
    bool directory;
    std::uint32_t offset;  // from the start of the resource section
};

class PeFile {
public:
    explicit PeFile(const std::string& bytes) : r_(bytes) { valid_ = Parse(); }

    bool Valid() const { return valid_; }

    // The entries of a resource directory, in their stored order (named ones first).
    std::vector<ResourceEntry> Directory(std::uint32_t offset) const {
        std::vector<ResourceEntry> entries;
        std::uint32_t named, ids;
        const std::uint64_t at = resourceBase_ + offset;
        if (!r_.U16(at + 12, named) || !r_.U16(at + 14, ids)) return entries;
        for (std::uint32_t i = 0; i < named + ids; ++i) {
            std::uint32_t name, target;
            if (!r_.U32(at + 16 + 8ull * i, name) || !r_.U32(at + 20 + 8ull * i, target)) break;
            entries.push_back({(name & 0x80000000u) != 0, name & 0x7FFFFFFFu, (target & 0x80000000u) != 0,
                               target & 0x7FFFFFFFu});
        }
        return entries;
    }

    // The directory of one resource type (by number); nullopt when absent.
    std::optional<std::uint32_t> TypeDirectory(std::uint32_t type) const {
        for (const ResourceEntry& e : Directory(0))
            if (!e.named && e.id == type && e.directory) return e.offset;
        return std::nullopt;
    }

    // The bytes of a resource named by its entry at the name level: its first language.
    std::optional<std::string> Data(const ResourceEntry& nameEntry) const {
        std::uint32_t dataEntry = nameEntry.offset;
        if (nameEntry.directory) {
            const auto languages = Directory(nameEntry.offset);
            if (languages.empty() || languages.front().directory) return std::nullopt;
            dataEntry = languages.front().offset;
        }
        std::uint32_t rva, size;
        if (!r_.U32(resourceBase_ + dataEntry, rva) || !r_.U32(resourceBase_ + dataEntry + 4, size))
            return std::nullopt;
        const auto offset = FileOffset(rva, size);
        if (!offset) return std::nullopt;
        return r_.Slice(*offset, size);
    }

private:
    bool Parse() {
        std::uint32_t mz, peOffset, signature, sectionCount, optionalSize, magic;
        if (!r_.U16(0, mz) || mz != 0x5A4D || !r_.U32(0x3C, peOffset)) return false;
        if (!r_.U32(peOffset, signature) || signature != 0x00004550) return false;
        const std::uint64_t coff = peOffset + 4ull;
        if (!r_.U16(coff + 2, sectionCount) || !r_.U16(coff + 16, optionalSize)) return false;
        const std::uint64_t optional = coff + 20;
        if (!r_.U16(optional, magic)) return false;
        std::uint64_t countAt, directoriesAt;
        if (magic == 0x10b) {
            countAt = optional + 92;
            directoriesAt = optional + 96;
        } else if (magic == 0x20b) {
            countAt = optional + 108;
            directoriesAt = optional + 112;
        } else {
            return false;
        }
        std::uint32_t directoryCount, resourceRva, resourceSize;
        if (!r_.U32(countAt, directoryCount) || directoryCount < 3) return false;
        if (directoriesAt + 24 > optional + optionalSize) return false;
        if (!r_.U32(directoriesAt + 16, resourceRva) || !r_.U32(directoriesAt + 20, resourceSize)) return false;
        if (resourceRva == 0) return false;
        const std::uint64_t sectionsAt = optional + optionalSize;
        for (std::uint32_t i = 0; i < sectionCount; ++i) {
            Section s;
            const std::uint64_t at = sectionsAt + 40ull * i;
            if (!r_.U32(at + 8, s.virtualSize) || !r_.U32(at + 12, s.virtualAddress) || !r_.U32(at + 16, s.rawSize) ||
                !r_.U32(at + 20, s.rawOffset))
                return false;
            sections_.push_back(s);
        }
        const auto base = FileOffset(resourceRva, 16);
        if (!base) return false;
        resourceBase_ = *base;
        return true;
    }

    // Where size bytes at a relative virtual address lie in the file.
    std::optional<std::uint64_t> FileOffset(std::uint32_t rva, std::uint32_t size) const {
        for (const Section& s : sections_) {
            if (rva < s.virtualAddress) continue;
            const std::uint64_t into = rva - s.virtualAddress;
            if (into + size > s.rawSize) continue;
            const std::uint64_t offset = s.rawOffset + into;
            if (r_.Has(offset, size)) return offset;
        }
        return std::nullopt;
    }

    Reader r_;
    bool valid_ = false;
    std::vector<Section> sections_;
    std::uint64_t resourceBase_ = 0;
};

}  // namespace

std::optional<IconImage> ReadIcoFile(const std::string& bytes) {
    const Reader r(bytes);
    std::uint32_t reserved, type, count;
    if (!r.U16(0, reserved) || !r.U16(2, type) || !r.U16(4, count) || reserved != 0 || type != 1 || count == 0)
        return std::nullopt;
    std::vector<Candidate> candidates;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t at = 6 + 16ull * i;
        std::uint32_t width, height, colours, bits, size, offset;
        if (!r.U8(at, width) || !r.U8(at + 1, height) || !r.U8(at + 2, colours) || !r.U16(at + 6, bits) ||
            !r.U32(at + 8, size) || !r.U32(at + 12, offset))
            break;
        if (!r.Has(offset, size)) continue;
        candidates.push_back({width ? int(width) : 256, height ? int(height) : 256,
                              bits ? int(bits) : BitsFromColours(colours), r.Slice(offset, size)});
    }
    return FirstThatDecodes(std::move(candidates));
}

std::optional<IconImage> ReadPeIcon(const std::string& bytes, int n) {
    if (n < 0) return std::nullopt;
    const PeFile pe(bytes);
    if (!pe.Valid()) return std::nullopt;
    const auto groups = pe.TypeDirectory(RtGroupIcon);
    const auto icons = pe.TypeDirectory(RtIcon);
    if (!groups || !icons) return std::nullopt;
    const auto groupEntries = pe.Directory(*groups);
    if (static_cast<std::size_t>(n) >= groupEntries.size()) return std::nullopt;
    const auto group = pe.Data(groupEntries[n]);
    if (!group) return std::nullopt;

    const Reader r(*group);
    std::uint32_t type, count;
    if (!r.U16(2, type) || !r.U16(4, count) || type != 1) return std::nullopt;
    const auto iconEntries = pe.Directory(*icons);
    std::vector<Candidate> candidates;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t at = 6 + 14ull * i;
        std::uint32_t width, height, colours, bits, id;
        if (!r.U8(at, width) || !r.U8(at + 1, height) || !r.U8(at + 2, colours) || !r.U16(at + 6, bits) ||
            !r.U16(at + 12, id))
            break;
        const auto entry = std::find_if(iconEntries.begin(), iconEntries.end(),
                                        [id](const ResourceEntry& e) { return !e.named && e.id == id; });
        if (entry == iconEntries.end()) continue;
        auto data = pe.Data(*entry);
        if (!data) continue;
        candidates.push_back({width ? int(width) : 256, height ? int(height) : 256,
                              bits ? int(bits) : BitsFromColours(colours), std::move(*data)});
    }
    return FirstThatDecodes(std::move(candidates));
}

int CountPeIcons(const std::string& bytes) {
    const PeFile pe(bytes);
    if (!pe.Valid()) return 0;
    const auto groups = pe.TypeDirectory(RtGroupIcon);
    return groups ? static_cast<int>(pe.Directory(*groups).size()) : 0;
}

RgbaImage ToPreview(const RgbaImage& icon) {
    RgbaImage preview;
    preview.width = preview.height = PreviewSize;
    preview.pixels.assign(PreviewSize * PreviewSize, 0xFFFFFFFFu);
    if (icon.width <= 0 || icon.height <= 0) return preview;
    for (int y = 0; y < PreviewSize; ++y) {
        for (int x = 0; x < PreviewSize; ++x) {
            const std::uint32_t p = icon.At(x * icon.width / PreviewSize, y * icon.height / PreviewSize);
            const std::uint32_t a = p >> 24;
            std::uint32_t out = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const std::uint32_t c = (p >> shift) & 0xFF;
                out |= ((c * a + 255 * (255 - a) + 127) / 255) << shift;
            }
            preview.pixels[static_cast<std::size_t>(y) * PreviewSize + x] = out;
        }
    }
    return preview;
}

RgbaImage GlyphFromPreview(const RgbaImage& preview) {
    RgbaImage glyph;
    glyph.width = glyph.height = GlyphSize;
    glyph.pixels.resize(GlyphSize * GlyphSize);
    for (int y = 0; y < GlyphSize; ++y)
        for (int x = 0; x < GlyphSize; ++x) glyph.pixels[static_cast<std::size_t>(y) * GlyphSize + x] = preview.At(2 * x, 2 * y);
    return glyph;
}

std::string EncodeBmp24(const RgbaImage& image) {
    const std::uint32_t stride = (static_cast<std::uint32_t>(image.width) * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = stride * image.height;
    std::string out;
    const auto put16 = [&out](std::uint32_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8 & 0xFF);
    };
    const auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    out += "BM";
    put32(54 + pixelBytes);
    put32(0);
    put32(54);
    put32(40);
    put32(image.width);
    put32(image.height);
    put16(1);
    put16(24);
    put32(0);
    put32(pixelBytes);
    put32(2835);  // 72 dots per inch
    put32(2835);
    put32(0);
    put32(0);
    for (int y = image.height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.At(x, y);
            row += static_cast<char>(p & 0xFF);
            row += static_cast<char>(p >> 8 & 0xFF);
            row += static_cast<char>(p >> 16 & 0xFF);
        }
        row.resize(stride, '\0');
        out += row;
    }
    return out;
}

std::string DesktopIconName(const std::string& text) {
    bool inEntry = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        if (key != "Icon") continue;
        std::string value = line.substr(equals + 1);
        const std::size_t first = value.find_first_not_of(' ');
        value = first == std::string::npos ? std::string() : value.substr(first);
        while (!value.empty() && value.back() == ' ') value.pop_back();
        return value;
    }
    return {};
}

}  // namespace kr
