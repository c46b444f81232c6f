// SPDX-License-Identifier: GPL-3.0-or-later
#include "IconReaders.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace kr {

namespace {

// Little-endian reads from a piece of a file that fail instead of reading past its end.
class Reader {
public:
    // Keeps a reference, not a copy, so the string must outlive the reader; callers give the piece
    // a name first.
    explicit Reader(const std::string& bytes) : b_(bytes) {}

    // Subtracts only after the first test has passed, so a huge offset or length taken from a file
    // cannot wrap round as it could in a sum.
    bool Has(std::uint64_t offset, std::uint64_t length) const {
        return offset <= b_.size() && length <= b_.size() - offset;
    }
    // A failed read leaves out as it was, so callers either test the result or give out a start
    // value.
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

private:
    // Goes through unsigned char, since a char of 0x80 or more may be negative and would fill the
    // upper bits when widened. It tests no bounds: Has comes first.
    std::uint32_t Byte(std::uint64_t offset) const { return static_cast<unsigned char>(b_[offset]); }
    const std::string& b_;
};

// Up to length bytes at offset: fewer where the source ends before.
std::string Piece(const ByteSource& source, std::uint64_t offset, std::uint64_t length) {
    std::string out;
    // This test also keeps the subtraction below from wrapping.
    if (offset >= source.Size()) return out;
    source.Read(offset, static_cast<std::size_t>(std::min(length, source.Size() - offset)), out);
    return out;
}

// A source that ends inside the number gives a short piece, on which Reader fails.
bool ReadU16(const ByteSource& source, std::uint64_t offset, std::uint32_t& out) {
    const std::string piece = Piece(source, offset, 2);
    return Reader(piece).U16(0, out);
}

bool ReadU32(const ByteSource& source, std::uint64_t offset, std::uint32_t& out) {
    const std::string piece = Piece(source, offset, 4);
    return Reader(piece).U32(0, out);
}

const std::string PngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr int MaxIconSide = 1024;
constexpr std::uint32_t MaxPngBytes = 16u << 20;           // a 1024 x 1024 picture fits many times over
constexpr std::uint32_t MaxDibHeader = 40 + 12 + 4 * 256;  // info header, colour masks, palette

// One stored image of an icon, as its directory describes it, and where its bytes are.
struct Candidate {
    // The sides as the directory claims them. They serve only for sorting; a bitmap's real size
    // comes from its own header.
    int width = 0;
    int height = 0;
    int bits = 0;
    std::uint32_t id = 0;  // an icon resource (programs)
    // Known at once for an .ico file. ReadPeIcon leaves offset and size at 0 until the candidate's
    // turn comes and locate fills them in.
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// Closest to 32 x 32 first; between equals, more colours first.
void SortByPreference(std::vector<Candidate>& candidates) {
    // With a PreviewSize of 32, a 16 x 16 and a 48 x 48 image both score 32, so their bits decide.
    // The stable sort keeps the directory's order where those are equal too.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        const int da = std::abs(a.width - PreviewSize) + std::abs(a.height - PreviewSize);
        const int db = std::abs(b.width - PreviewSize) + std::abs(b.height - PreviewSize);
        if (da != db) return da < db;
        return a.bits > b.bits;
    });
}

// The bits needed to number that many colours: 16 gives 4, 17 gives 5. The directory's one-byte
// field holds 0 for 256 colours or more, hence 8.
int BitsFromColours(std::uint32_t colours) {
    if (colours == 0) return 8;
    int bits = 0;
    while ((1u << bits) < colours && bits < 8) ++bits;
    return bits;
}

// Where the parts of an icon's device-independent bitmap lie: info header,
// palette, colour rows, then the 1-bit transparency mask, rows from the bottom.
struct DibLayout {
    int width = 0;
    int height = 0;
    std::uint32_t bitCount = 0;
    // The offsets count from the start of the bitmap's own bytes, not of the file.
    std::uint64_t paletteOffset = 0;
    std::uint32_t paletteEntries = 0;
    std::uint64_t colourOffset = 0;
    std::uint64_t colourStride = 0;
    std::uint64_t maskOffset = 0;
    std::uint64_t maskStride = 0;

    std::uint64_t ColourEnd() const { return colourOffset + colourStride * height; }
    std::uint64_t MaskEnd() const { return maskOffset + maskStride * height; }
};

// Needs only the header's bytes, so DecodeImage can run it on the first piece of an image and
// DecodeDib again on the whole. The limits on sides and palette keep the later sums and
// allocations small whatever the file claims.
std::optional<DibLayout> ParseDibHeader(const Reader& r) {
    std::uint32_t headerSize, rawWidth, rawHeight, bitCount, compression, coloursUsed;
    if (!r.U32(0, headerSize) || headerSize < 40 || headerSize > MaxDibHeader || !r.Has(0, headerSize))
        return std::nullopt;
    if (!r.U32(4, rawWidth) || !r.U32(8, rawHeight) || !r.U16(14, bitCount) || !r.U32(16, compression) ||
        !r.U32(32, coloursUsed))
        return std::nullopt;
    DibLayout d;
    // Read as signed, so that a negative width or height falls to the range test below instead of
    // passing as a huge number.
    d.width = static_cast<std::int32_t>(rawWidth);
    const auto doubleHeight = static_cast<std::int32_t>(rawHeight);  // colour rows and mask rows
    if (d.width <= 0 || d.width > MaxIconSide || doubleHeight < 2 || doubleHeight > 2 * MaxIconSide)
        return std::nullopt;
    // A 32 x 32 icon states a height of 64; an odd height is rounded down.
    d.height = doubleHeight / 2;
    d.bitCount = bitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return std::nullopt;
    std::uint64_t offset = headerSize;
    // The masks are stepped over, not read: the pixels are taken as blue, green, red, alpha in any
    // case. Other compressed forms are turned down.
    if (compression == 3 && bitCount == 32 && headerSize == 40) offset += 12;  // the three colour masks
    else if (compression != 0) return std::nullopt;
    d.paletteOffset = offset;
    if (bitCount <= 8) {
        // A count of 0 means the full palette of the depth, such as 16 entries at 4 bits.
        d.paletteEntries = coloursUsed ? coloursUsed : (1u << bitCount);
        if (d.paletteEntries > 256) return std::nullopt;
        offset += 4ull * d.paletteEntries;
    }
    d.colourOffset = offset;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 = 16
    // bytes.
    d.colourStride = (static_cast<std::uint64_t>(d.width) * bitCount + 31) / 32 * 4;
    d.maskOffset = d.ColourEnd();
    d.maskStride = (static_cast<std::uint64_t>(d.width) + 31) / 32 * 4;
    return d;
}

std::optional<RgbaImage> DecodeDib(const std::string& data) {
    const Reader r(data);
    const auto d = ParseDibHeader(r);
    if (!d) return std::nullopt;
    std::vector<std::uint32_t> palette;
    for (std::uint32_t i = 0; i < d->paletteEntries; ++i) {
        std::uint32_t bgrx;
        if (!r.U32(d->paletteOffset + 4ull * i, bgrx)) return std::nullopt;
        // The fourth byte of a palette entry is no alpha and is dropped; the mask decides what is
        // transparent.
        palette.push_back(bgrx & 0xFFFFFFu);
    }
    const int width = d->width, height = d->height;
    const std::uint32_t bitCount = d->bitCount;
    // Tested once for all rows, which is why the reads in the pixel loop can ignore their results.
    if (!r.Has(d->colourOffset, d->colourStride * height)) return std::nullopt;
    const bool hasMask = r.Has(d->maskOffset, d->maskStride * height);
    // Only a 32-bit picture can do without its mask, since it may carry alpha of its own.
    if (!hasMask && bitCount != 32) return std::nullopt;

    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height, 0);
    bool anyAlpha = false;
    for (int row = 0; row < height; ++row) {
        // The first stored row is the bottom one: at a height of 32, row 0 goes to y = 31.
        const int y = height - 1 - row;
        const std::uint64_t rowStart = d->colourOffset + d->colourStride * row;
        for (int x = 0; x < width; ++x) {
            std::uint32_t colour = 0, alpha = 255, byte = 0;
            switch (bitCount) {
            case 1:
            case 4:
            case 8: {
                const std::uint64_t bit = static_cast<std::uint64_t>(x) * bitCount;
                r.U8(rowStart + bit / 8, byte);
                // The leftmost pixel sits in the highest bits. At 4 bits a pixel, x = 1 gives bit
                // = 4 and a shift of 8 - 4 - 4 = 0, the low half of byte 0.
                const std::uint32_t index = (byte >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
                // A palette may be shorter than its depth allows, so an index past its end becomes
                // black instead of reading outside the vector.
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
                // If the alpha bytes are all 0 the picture would be wholly invisible, so it is
                // then treated as having no alpha and the mask pass below sets it.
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
                // With no mask, which only a 32-bit picture gets this far without, this stays
                // false and each pixel comes out opaque.
                const bool transparent =
                    hasMask && r.U8(d->maskOffset + d->maskStride * row + x / 8, byte) && (byte >> (7 - x % 8) & 1);
                std::uint32_t& pixel = image.pixels[static_cast<std::size_t>(y) * width + x];
                pixel = (transparent ? 0u : 0xFF000000u) | (pixel & 0xFFFFFFu);
            }
        }
    }
    return image;
}

// The image stored at offset: PNG form kept as it is, a bitmap decoded. Only
// its header is read first, then no more than the image needs.
std::optional<IconImage> DecodeImage(const ByteSource& source, std::uint64_t offset, std::uint64_t size) {
    const std::string head = Piece(source, offset, std::min<std::uint64_t>(size, MaxDibHeader));
    // A head shorter than the signature compares unequal, so tiny data goes on to the bitmap path
    // and fails there.
    if (head.compare(0, PngSignature.size(), PngSignature) == 0) {
        if (size > MaxPngBytes) return std::nullopt;
        // Only png is filled here, so a caller has to look at png before it uses the image.
        IconImage icon;
        if (!source.Read(offset, static_cast<std::size_t>(size), icon.png)) return std::nullopt;
        return icon;
    }
    const auto layout = ParseDibHeader(Reader(head));
    // The colours must fit in the stated size. The mask need not: DecodeDib decides by the bit
    // depth whether it can be missed.
    if (!layout || layout->ColourEnd() > size) return std::nullopt;
    // Bytes past the mask are not read: a 32 x 32 picture of 32 bits with a 40-byte header takes
    // at most 40 + 4096 + 128 = 4264.
    auto image = DecodeDib(Piece(source, offset, std::min(size, layout->MaskEnd())));
    if (!image) return std::nullopt;
    return IconImage{std::move(*image), {}};
}

// ---------------------------------------------------------------------------
// Windows programs: the resource section of a PE file.

constexpr std::uint32_t RtIcon = 3;
// A group lists the images of one icon and the resource number of each; the pictures themselves
// are resources of type RtIcon.
constexpr std::uint32_t RtGroupIcon = 14;
constexpr std::uint32_t MaxSections = 96;  // as many as Windows loads

// Ties a section's place in memory (virtualAddress) to its place in the file (rawOffset, rawSize),
// which FileOffset needs to turn one into the other.
struct Section {
    std::uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

// Stored as two 32-bit numbers. The top bit of the first marks a named entry, the top bit of the
// second a subdirectory; EntryAt splits them into these fields. The id means nothing for a named
// entry.
struct ResourceEntry {
    bool named;
    std::uint32_t id;  // for entries with a number
    bool directory;
    std::uint32_t offset;  // from the start of the resource section
};

// Reads the resource tree, whose levels are type, name and language, with offsets counted from
// resourceBase_. It refers to the source without owning it, so the source must outlive it. Check
// Valid() before other calls: after a failed parse resourceBase_ is still 0, and the start of the
// file would be read as a directory.
class PeFile {
public:
    explicit PeFile(const ByteSource& source) : s_(source) { valid_ = Parse(); }

    bool Valid() const { return valid_; }

    // How many entries a resource directory holds.
    std::uint32_t EntryCount(std::uint32_t directory) const {
        // The two counts end the directory's 16-byte header. A directory that cannot be read
        // counts as empty.
        std::uint32_t named, ids;
        const std::uint64_t at = resourceBase_ + directory;
        if (!ReadU16(s_, at + 12, named) || !ReadU16(s_, at + 14, ids)) return 0;
        return named + ids;
    }

    // Entry i of a resource directory, in their stored order (named ones first).
    std::optional<ResourceEntry> Entry(std::uint32_t directory, std::uint32_t i) const {
        // Entry 2 lies at directory + 16 + 16. The index is not checked against EntryCount here,
        // so callers do that first.
        const std::string piece = Piece(s_, resourceBase_ + directory + 16 + 8ull * i, 8);
        return EntryAt(Reader(piece), 0);
    }

    // The entries with a number of a resource directory, by their number (the
    // first of each number), read in one piece.
    std::unordered_map<std::uint32_t, ResourceEntry> EntriesById(std::uint32_t directory) const {
        std::unordered_map<std::uint32_t, ResourceEntry> byId;
        // Both counts are 16-bit, so the piece stays below 1 MiB whatever the file claims.
        const std::string piece = Piece(s_, resourceBase_ + directory + 16, 8ull * EntryCount(directory));
        const Reader r(piece);
        for (std::uint64_t at = 0; r.Has(at, 8); at += 8) {
            const auto entry = EntryAt(r, at);
            if (entry && !entry->named) byId.emplace(entry->id, *entry);
        }
        return byId;
    }

    // The directory of one resource type (by number); nullopt when absent.
    std::optional<std::uint32_t> TypeDirectory(std::uint32_t type) const {
        // Offset 0 is the root directory, whose entries are the resource types.
        const auto types = EntriesById(0);
        const auto entry = types.find(type);
        if (entry == types.end() || !entry->second.directory) return std::nullopt;
        return entry->second.offset;
    }

    // Where the bytes of a resource named by its entry at the name level lie
    // in the file: its first language. The pair is offset and size.
    std::optional<std::pair<std::uint64_t, std::uint32_t>> Data(const ResourceEntry& nameEntry) const {
        // The entry leads either straight to the data entry or to a directory of languages. Just
        // one level is followed, so a tree that points back to itself cannot hold the walk.
        std::uint32_t dataEntry = nameEntry.offset;
        if (nameEntry.directory) {
            if (EntryCount(nameEntry.offset) == 0) return std::nullopt;
            const auto language = Entry(nameEntry.offset, 0);
            if (!language || language->directory) return std::nullopt;
            dataEntry = language->offset;
        }
        std::uint32_t rva, size;
        // The address stored here is relative to the loaded program, unlike the other offsets in
        // the tree, so it has to go through FileOffset.
        if (!ReadU32(s_, resourceBase_ + dataEntry, rva) || !ReadU32(s_, resourceBase_ + dataEntry + 4, size))
            return std::nullopt;
        const auto offset = FileOffset(rva, size);
        if (!offset) return std::nullopt;
        return std::make_pair(*offset, size);
    }

private:
    static std::optional<ResourceEntry> EntryAt(const Reader& r, std::uint64_t at) {
        std::uint32_t name, target;
        if (!r.U32(at, name) || !r.U32(at + 4, target)) return std::nullopt;
        return ResourceEntry{(name & 0x80000000u) != 0, name & 0x7FFFFFFFu, (target & 0x80000000u) != 0,
                             target & 0x7FFFFFFFu};
    }

    bool Parse() {
        std::uint32_t mz, peOffset, signature, sectionCount, optionalSize, magic;
        // 0x5A4D is "MZ" read as a little-endian number, and the four bytes at 0x3C say where the
        // PE header begins.
        if (!ReadU16(s_, 0, mz) || mz != 0x5A4D || !ReadU32(s_, 0x3C, peOffset)) return false;
        if (!ReadU32(s_, peOffset, signature) || signature != 0x00004550) return false;
        // Widened to 64 bits, since peOffset comes from the file and a 32-bit sum could wrap.
        const std::uint64_t coff = peOffset + 4ull;
        if (!ReadU16(s_, coff + 2, sectionCount) || !ReadU16(s_, coff + 16, optionalSize)) return false;
        if (sectionCount > MaxSections) return false;
        const std::uint64_t optional = coff + 20;
        if (!ReadU16(s_, optional, magic)) return false;
        std::uint64_t countAt, directoriesAt;
        // 0x10b is the 32-bit form and 0x20b the 64-bit one, whose wider fields put the data
        // directories 16 bytes further on.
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
        // The resources are the third data directory. At 8 bytes each it starts 16 bytes in and
        // ends at 24, which must still lie within the optional header.
        if (!ReadU32(s_, countAt, directoryCount) || directoryCount < 3) return false;
        if (directoriesAt + 24 > optional + optionalSize) return false;
        if (!ReadU32(s_, directoriesAt + 16, resourceRva) || !ReadU32(s_, directoriesAt + 20, resourceSize))
            return false;
        if (resourceRva == 0) return false;
        // The section table follows the optional header at its stated size, 40 bytes for each
        // section.
        const std::string table = Piece(s_, optional + optionalSize, 40ull * sectionCount);
        const Reader r(table);
        for (std::uint32_t i = 0; i < sectionCount; ++i) {
            Section s;
            const std::uint64_t at = 40ull * i;
            if (!r.U32(at + 8, s.virtualSize) || !r.U32(at + 12, s.virtualAddress) || !r.U32(at + 16, s.rawSize) ||
                !r.U32(at + 20, s.rawOffset))
                return false;
            sections_.push_back(s);
        }
        // Has to come after the loop, because FileOffset searches sections_. The 16 bytes are the
        // root directory's header.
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
            // Compared with the bytes stored in the file, not with virtualSize: what lies past
            // rawSize exists only in memory.
            if (into + size > s.rawSize) continue;
            // With virtualAddress 0x3000 and rawOffset 0x1200, the address 0x3050 lies at 0x1250
            // in the file.
            const std::uint64_t offset = s.rawOffset + into;
            if (offset <= s_.Size() && size <= s_.Size() - offset) return offset;
        }
        return std::nullopt;
    }

    const ByteSource& s_;
    bool valid_ = false;
    std::vector<Section> sections_;
    std::uint64_t resourceBase_ = 0;
};

// The first of the candidates, in order of preference, that decodes; where
// bytes names the candidate's place (programs: through its icon resource).
template <typename Locate>
std::optional<IconImage> FirstThatDecodes(const ByteSource& source, std::vector<Candidate> candidates, Locate locate) {
    SortByPreference(candidates);
    for (Candidate& c : candidates) {
        // Runs only when the candidate's turn comes, so no place is looked up for images after the
        // one that decodes.
        if (!locate(c)) continue;
        // A damaged image does not fail the whole icon; the next best one is tried.
        if (auto icon = DecodeImage(source, c.offset, c.size)) return icon;
    }
    return std::nullopt;
}

}  // namespace

std::optional<IconImage> ReadIcoFile(const ByteSource& source) {
    const std::string head = Piece(source, 0, 6);
    const Reader h(head);
    std::uint32_t reserved, type, count;
    if (!h.U16(0, reserved) || !h.U16(2, type) || !h.U16(4, count) || reserved != 0 || type != 1 || count == 0)
        return std::nullopt;
    // The count comes from the file, so it is capped before it sizes a read. A directory cut short
    // still yields its whole entries.
    const std::string directory = Piece(source, 6, 16ull * std::min(count, MaxIconCandidates));
    const Reader r(directory);
    std::vector<Candidate> candidates;
    for (std::uint64_t at = 0; r.Has(at, 16); at += 16) {
        std::uint32_t width = 0, height = 0, colours = 0, bits = 0, size = 0, offset = 0;  // Has() holds for all
        r.U8(at, width);
        r.U8(at + 1, height);
        r.U8(at + 2, colours);
        r.U16(at + 6, bits);
        r.U32(at + 8, size);
        r.U32(at + 12, offset);
        // An image that does not lie wholly within the file is left out, so that it cannot take
        // the place of a usable one.
        if (offset > source.Size() || size > source.Size() - offset) continue;
        // A side fits one byte, where 0 stands for 256.
        candidates.push_back({width ? int(width) : 256, height ? int(height) : 256,
                              bits ? int(bits) : BitsFromColours(colours), 0, offset, size});
    }
    return FirstThatDecodes(source, std::move(candidates), [](Candidate&) { return true; });
}

std::optional<IconImage> ReadPeIcon(const ByteSource& source, int n) {
    if (n < 0) return std::nullopt;
    const PeFile pe(source);
    if (!pe.Valid()) return std::nullopt;
    const auto groups = pe.TypeDirectory(RtGroupIcon);
    const auto icons = pe.TypeDirectory(RtIcon);
    if (!groups || !icons) return std::nullopt;
    // Icons are numbered by their groups in stored order, from 0, the same entries that
    // CountPeIcons counts.
    if (static_cast<std::uint32_t>(n) >= pe.EntryCount(*groups)) return std::nullopt;
    const auto groupEntry = pe.Entry(*groups, static_cast<std::uint32_t>(n));
    if (!groupEntry) return std::nullopt;
    const auto groupPlace = pe.Data(*groupEntry);
    if (!groupPlace) return std::nullopt;

    const std::string group =
        Piece(source, groupPlace->first, std::min<std::uint64_t>(groupPlace->second, 6 + 14ull * MaxIconCandidates));
    const Reader r(group);
    std::uint32_t type, count;
    if (!r.U16(2, type) || !r.U16(4, count) || type != 1) return std::nullopt;
    std::vector<Candidate> candidates;
    for (std::uint32_t i = 0; i < std::min(count, MaxIconCandidates); ++i) {
        // Entries here are 14 bytes, not the 16 of an .ico file: they end in a 2-byte resource
        // number instead of a 4-byte offset.
        const std::uint64_t at = 6 + 14ull * i;
        std::uint32_t width, height, colours, bits, id;
        if (!r.U8(at, width) || !r.U8(at + 1, height) || !r.U8(at + 2, colours) || !r.U16(at + 6, bits) ||
            !r.U16(at + 12, id))
            break;
        candidates.push_back({width ? int(width) : 256, height ? int(height) : 256,
                              bits ? int(bits) : BitsFromColours(colours), id, 0, 0});
    }
    if (candidates.empty()) return std::nullopt;
    // Read once for all candidates, so that each lookup below needs no further pass over the
    // directory.
    const auto iconEntries = pe.EntriesById(*icons);
    return FirstThatDecodes(source, std::move(candidates), [&](Candidate& c) {
        const auto entry = iconEntries.find(c.id);
        // A group may name an icon the program does not hold; false passes on to the next
        // candidate.
        if (entry == iconEntries.end()) return false;
        const auto place = pe.Data(entry->second);
        if (!place) return false;
        c.offset = place->first;
        c.size = place->second;
        return true;
    });
}

// Counts whole icons, not the single images in them. A number below the count can still give no
// icon when none of its images decodes.
int CountPeIcons(const ByteSource& source) {
    const PeFile pe(source);
    if (!pe.Valid()) return 0;
    const auto groups = pe.TypeDirectory(RtGroupIcon);
    return groups ? static_cast<int>(pe.EntryCount(*groups)) : 0;
}

// The temporary source lives until the whole call has returned, as long as the reader's references
// to it are used.
std::optional<IconImage> ReadIcoFile(std::string_view bytes) { return ReadIcoFile(BytesSource(bytes)); }

std::optional<IconImage> ReadPeIcon(std::string_view bytes, int n) { return ReadPeIcon(BytesSource(bytes), n); }

int CountPeIcons(std::string_view bytes) { return CountPeIcons(BytesSource(bytes)); }

RgbaImage ToPreview(const RgbaImage& icon) {
    RgbaImage preview;
    preview.width = preview.height = PreviewSize;
    preview.pixels.assign(PreviewSize * PreviewSize, 0xFFFFFFFFu);
    // An icon without pixels leaves the preview plain white, and At is not called on it.
    if (icon.width <= 0 || icon.height <= 0) return preview;
    for (int y = 0; y < PreviewSize; ++y) {
        for (int x = 0; x < PreviewSize; ++x) {
            // Takes the nearest source pixel without smoothing: for a width of 48 and a
            // PreviewSize of 32, x = 31 reads column 46.
            const std::uint32_t p = icon.At(x * icon.width / PreviewSize, y * icon.height / PreviewSize);
            const std::uint32_t a = p >> 24;
            std::uint32_t out = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const std::uint32_t c = (p >> shift) & 0xFF;
                // Blends the channel over white, with 127 added to round to nearest. Black at
                // alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127; alpha 0 gives 255.
                out |= ((c * a + 255 * (255 - a) + 127) / 255) << shift;
            }
            preview.pixels[static_cast<std::size_t>(y) * PreviewSize + x] = out;
        }
    }
    return preview;
}

// Averages each 2 x 2 block of the preview channel by channel, alpha included, so the preview must
// be at least 2 * GlyphSize a side.
RgbaImage GlyphFromPreview(const RgbaImage& preview) {
    RgbaImage glyph;
    glyph.width = glyph.height = GlyphSize;
    glyph.pixels.resize(GlyphSize * GlyphSize);
    for (int y = 0; y < GlyphSize; ++y)
        for (int x = 0; x < GlyphSize; ++x) {
            std::uint32_t out = 0;
            for (int shift = 0; shift <= 24; shift += 8) {
                std::uint32_t sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) sum += preview.At(2 * x + dx, 2 * y + dy) >> shift & 0xFF;
                // Adding 2 rounds to nearest: 10, 10, 11 and 11 sum to 42, and 44 / 4 = 11.
                out |= (sum + 2) / 4 << shift;
            }
            glyph.pixels[static_cast<std::size_t>(y) * GlyphSize + x] = out;
        }
    return glyph;
}

std::string EncodeBmp24(const RgbaImage& image) {
    // Rows are padded to 4 bytes: 5 pixels take 15 bytes, stored as 16.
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
    // 54 is the 14-byte file header and the 40-byte info header together, and so also the offset
    // of the pixels written below.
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
    // A positive height in the header means that the bottom row comes first.
    for (int y = image.height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < image.width; ++x) {
            // Alpha is dropped, not blended, so a picture with transparency should be flattened
            // first, as ToPreview does.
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

std::string DesktopEntryValue(const std::string& text, const std::string& wanted) {
    bool inEntry = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // For a last line without a line break this is one past the size, which ends the loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // Other groups, such as those of a program's actions, can hold the same keys, so lines
            // outside this group are passed over.
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        while (!key.empty() && key.back() == ' ') key.pop_back();
        // The match is exact, letter case included, so a translated key such as "Name[de]" does
        // not answer for "Name".
        if (key != wanted) continue;
        std::string value = line.substr(equals + 1);
        const std::size_t first = value.find_first_not_of(' ');
        value = first == std::string::npos ? std::string() : value.substr(first);
        while (!value.empty() && value.back() == ' ') value.pop_back();
        // The first match wins even when its value is empty, which a caller cannot tell from a key
        // that is absent.
        return value;
    }
    return {};
}

std::string DesktopIconName(const std::string& text) { return DesktopEntryValue(text, "Icon"); }

}  // namespace kr
