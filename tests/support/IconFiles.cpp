// SPDX-License-Identifier: GPL-3.0-or-later
#include "IconFiles.h"

#include "IcoFile.h"

#include <utility>

namespace kr::test {

namespace {

// Builds icon bitmaps, .ico files and small 32-bit programs with icon resources, all as byte
// strings. IconDib makes the bitmap that both IcoFile and PeWithIconGroups embed; the first refers
// to it by file offset, the second by resource id. Sequential headers are appended field by field,
// while resource trees get their offsets worked out first and are then filled in through the
// helper here, which needs the four bytes to exist already. HostileIconFiles lays out its own
// trees and has ProgramAround put the program headers before them.
void Set32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

}  // namespace

std::string IconDib(const IconSpec& icon) {
    const int w = icon.width, h = icon.height, bits = icon.bits;
    std::string out;
    PutLittle32(out, 40);
    PutLittle32(out, w);
    // An icon's header states twice the height because the colour rows and mask rows count as one
    // bitmap: a 32-pixel icon says 64.
    PutLittle32(out, 2 * h);
    PutLittle16(out, 1);
    PutLittle16(out, bits);
    PutLittle32(out, 0);
    PutLittle32(out, 0);
    PutLittle32(out, 0);
    PutLittle32(out, 0);
    PutLittle32(out, 0);
    PutLittle32(out, 0);
    // The palette has 16 or 256 entries of four bytes. Entry 1 holds the colour and the rest are
    // black, so the pixel loop writes index 1 everywhere.
    if (bits <= 8) {
        const int entries = 1 << bits;
        for (int i = 0; i < entries; ++i) PutLittle32(out, i == 1 ? icon.rgb : 0);
    }
    // Rows are padded to whole 32-bit units: 17 pixels at 24 bits need 51 bytes and take (408 +
    // 31) / 32 * 4 = 52.
    const int colourStride = (w * bits + 31) / 32 * 4;
    for (int row = 0; row < h; ++row) {
        std::string line(colourStride, '\0');
        const bool top = row == h - 1;  // rows go from the bottom
        for (int x = 0; x < w; ++x) {
            const bool clear = top && x == 0;
            switch (bits) {
            case 4:
                // Two pixels share a byte, the even x in the high half, so a full pair gives 0x11.
                line[x / 2] = static_cast<char>(line[x / 2] | (1 << (x % 2 ? 0 : 4)));
                break;
            case 8:
                line[x] = 1;
                break;
            case 24:
                // The bytes are stored blue, green, red: the low byte of 0xRRGGBB comes first.
                line[3 * x] = static_cast<char>(icon.rgb & 0xFF);
                line[3 * x + 1] = static_cast<char>(icon.rgb >> 8 & 0xFF);
                line[3 * x + 2] = static_cast<char>(icon.rgb >> 16 & 0xFF);
                break;
            default:
                line[4 * x] = static_cast<char>(icon.rgb & 0xFF);
                line[4 * x + 1] = static_cast<char>(icon.rgb >> 8 & 0xFF);
                line[4 * x + 2] = static_cast<char>(icon.rgb >> 16 & 0xFF);
                // Alpha marks the transparent corner at 32 bits; at the other depths the mask
                // below does it alone.
                line[4 * x + 3] = static_cast<char>(clear ? 0 : 0xFF);
                break;
            }
        }
        out += line;
    }
    // The mask has one bit per pixel, also padded to 32 bits: a width of 48 takes 8 bytes.
    const int maskStride = (w + 31) / 32 * 4;
    for (int row = 0; row < h; ++row) {
        std::string line(maskStride, '\0');
        // The last stored row is the top one, and the highest bit of its first byte is the
        // leftmost pixel. A set bit means transparent.
        if (row == h - 1) line[0] = static_cast<char>(0x80);
        out += line;
    }
    return out;
}

std::string IcoFile(const std::vector<IconSpec>& images) {
    std::string out;
    PutLittle16(out, 0);
    PutLittle16(out, 1);
    PutLittle16(out, static_cast<std::uint32_t>(images.size()));
    std::vector<std::string> data;
    for (const IconSpec& icon : images) data.push_back(IconDib(icon));
    // Image data starts after the 6-byte header and one 16-byte entry per image, so with two
    // images the first lies at 38.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // A size of 256 does not fit the byte and becomes 0, which the format reads as 256.
        out += static_cast<char>(images[i].width & 0xFF);
        out += static_cast<char>(images[i].height & 0xFF);
        // The colour count is 16 at 4 bits; 256 at 8 bits wraps to 0, and depths without a palette
        // also state 0.
        out += static_cast<char>(images[i].bits <= 8 ? (1 << images[i].bits) & 0xFF : 0);
        out += '\0';
        PutLittle16(out, 1);
        PutLittle16(out, images[i].bits);
        PutLittle32(out, static_cast<std::uint32_t>(data[i].size()));
        PutLittle32(out, offset);
        // The offsets assume that the bitmaps are appended in the same order as their entries,
        // with no padding between them.
        offset += static_cast<std::uint32_t>(data[i].size());
    }
    for (const std::string& d : data) out += d;
    return out;
}

std::string PeWithIconGroups(const std::vector<std::vector<IconSpec>>& groups) {
    constexpr std::uint32_t SectionRva = 0x1000, SectionFile = 0x200;
    // The resources: type 3 (icons, ids 1..n) and type 14 (groups, ids 100..).
    std::vector<std::pair<std::uint32_t, std::string>> icons, groupData;
    // Numbering runs on across the groups, since all icons share one resource directory and a
    // repeated id would be ambiguous.
    std::uint32_t nextIcon = 1;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::string dir;
        PutLittle16(dir, 0);
        PutLittle16(dir, 1);
        PutLittle16(dir, static_cast<std::uint32_t>(groups[g].size()));
        for (const IconSpec& icon : groups[g]) {
            const std::string dib = IconDib(icon);
            dir += static_cast<char>(icon.width & 0xFF);
            dir += static_cast<char>(icon.height & 0xFF);
            dir += static_cast<char>(icon.bits <= 8 ? (1 << icon.bits) & 0xFF : 0);
            dir += '\0';
            PutLittle16(dir, 1);
            PutLittle16(dir, icon.bits);
            PutLittle32(dir, static_cast<std::uint32_t>(dib.size()));
            // A group entry ends in a 16-bit icon id where an .ico entry has a 32-bit offset, so
            // it takes 14 bytes instead of 16.
            PutLittle16(dir, nextIcon);
            icons.emplace_back(nextIcon++, dib);
        }
        groupData.emplace_back(100 + static_cast<std::uint32_t>(g), dir);
    }
    const std::vector<std::pair<std::uint32_t, std::vector<std::pair<std::uint32_t, std::string>>*>> types = {
        {3, &icons}, {14, &groupData}};

    // Layout: root, type directories, language directories, data entries, data.
    std::uint32_t at = 16 + 8 * 2;
    // The passes below advance one offset through the layout before anything is written, as
    // parents must point at tables that come later. For one group of two icons the type
    // directories are at 32 and 64, the language directories start at 88, the data entries at 160
    // and the data at 208.
    std::vector<std::uint32_t> typeDirs;
    for (const auto& t : types) {
        typeDirs.push_back(at);
        at += 16 + 8 * static_cast<std::uint32_t>(t.second->size());
    }
    std::vector<std::vector<std::uint32_t>> langDirs(types.size()), dataEntries(types.size()), dataAt(types.size());
    for (std::size_t t = 0; t < types.size(); ++t)
        for (std::size_t i = 0; i < types[t].second->size(); ++i) {
            langDirs[t].push_back(at);
            at += 16 + 8;
        }
    for (std::size_t t = 0; t < types.size(); ++t)
        for (std::size_t i = 0; i < types[t].second->size(); ++i) {
            dataEntries[t].push_back(at);
            at += 16;
        }
    for (std::size_t t = 0; t < types.size(); ++t)
        for (const auto& [id, bytes] : *types[t].second) {
            dataAt[t].push_back(at);
            // Rounding to 4 aligns the next item; the data entry still states the unrounded size.
            at += (static_cast<std::uint32_t>(bytes.size()) + 3) / 4 * 4;
        }
    // The offset has now reached the total size. Allocating it all at once lets the writes below
    // go in any order.
    std::string rsrc(at, '\0');
    const auto directory = [&rsrc](std::uint32_t offset, std::uint32_t ids) {
        Set32(rsrc, offset + 12, ids << 16);  // no named entries, ids entries with numbers
    };
    directory(0, 2);
    for (std::size_t t = 0; t < types.size(); ++t) {
        Set32(rsrc, 16 + 8 * t, types[t].first);
        // The top bit says that the offset leads to another directory. Offsets in the tree count
        // from the start of the section.
        Set32(rsrc, 20 + 8 * t, 0x80000000u | typeDirs[t]);
        directory(typeDirs[t], static_cast<std::uint32_t>(types[t].second->size()));
        for (std::size_t i = 0; i < types[t].second->size(); ++i) {
            const auto& [id, bytes] = (*types[t].second)[i];
            Set32(rsrc, typeDirs[t] + 16 + 8 * i, id);
            Set32(rsrc, typeDirs[t] + 20 + 8 * i, 0x80000000u | langDirs[t][i]);
            directory(langDirs[t][i], 1);
            Set32(rsrc, langDirs[t][i] + 16, 0x409);
            // Without the top bit the offset leads to a data entry, which ends the descent of
            // type, id and language.
            Set32(rsrc, langDirs[t][i] + 20, dataEntries[t][i]);
            // Unlike the tree's offsets, a data entry holds an address in the loaded image: data
            // at 208 becomes 0x1000 + 0xD0 = 0x10D0.
            Set32(rsrc, dataEntries[t][i], SectionRva + dataAt[t][i]);
            Set32(rsrc, dataEntries[t][i] + 4, static_cast<std::uint32_t>(bytes.size()));
            rsrc.replace(dataAt[t][i], bytes.size(), bytes);
        }
    }
    // The raw size is rounded up to the file alignment of 0x200, for example 0x2D0 to 0x400. The
    // directory and the virtual size keep the unrounded length.
    const std::uint32_t rawSize = (static_cast<std::uint32_t>(rsrc.size()) + 0x1FF) / 0x200 * 0x200;
    rsrc.resize(rawSize, '\0');

    std::string pe(0x40, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    Set32(pe, 0x3C, 0x40);
    pe += std::string("PE\0\0", 4);
    PutLittle16(pe, 0x14C);  // i386
    PutLittle16(pe, 1);      // one section
    PutLittle32(pe, 0);
    PutLittle32(pe, 0);
    PutLittle32(pe, 0);
    // 96 bytes of fixed fields and 16 data directories of 8 bytes each.
    PutLittle16(pe, 224);     // optional header size
    PutLittle16(pe, 0x0102);  // executable, 32-bit
    std::string optional(224, '\0');
    optional[0] = 0x0B;
    optional[1] = 0x01;                    // PE32
    Set32(optional, 92, 16);               // data directories
    // The resource directory has index 2 in that table, hence 2 * 8 = 16 bytes in; its size
    // follows four bytes later.
    Set32(optional, 96 + 16, SectionRva);  // the resource directory
    Set32(optional, 96 + 20, static_cast<std::uint32_t>(at));
    pe += optional;
    std::string section(40, '\0');
    section.replace(0, 5, ".rsrc");
    Set32(section, 8, at);
    Set32(section, 12, SectionRva);
    Set32(section, 16, rawSize);
    Set32(section, 20, SectionFile);
    pe += section;
    // The headers end at 352 bytes, and the padding puts the section at the raw offset its header
    // states.
    pe.resize(SectionFile, '\0');
    return pe + rsrc;
}

namespace {

// The headers of a 32-bit program with one section (raw at 0x200, at 0x1000
// in memory) whose bytes are rsrc, the resource directory at its start, and
// sectionCount section headers (all alike) in the table.
std::string ProgramAround(const std::string& rsrc, std::uint32_t sectionCount) {
    constexpr std::uint32_t SectionRva = 0x1000;
    std::string pe(0x40, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    Set32(pe, 0x3C, 0x40);
    pe += std::string("PE\0\0", 4);
    PutLittle16(pe, 0x14C);
    PutLittle16(pe, sectionCount);
    PutLittle32(pe, 0);
    PutLittle32(pe, 0);
    PutLittle32(pe, 0);
    PutLittle16(pe, 224);
    PutLittle16(pe, 0x0102);
    std::string optional(224, '\0');
    optional[0] = 0x0B;
    optional[1] = 0x01;
    Set32(optional, 92, 16);
    Set32(optional, 96 + 16, SectionRva);
    Set32(optional, 96 + 20, static_cast<std::uint32_t>(rsrc.size()));
    pe += optional;
    // The headers so far take 312 bytes. One section header gives 352, rounded to 0x200; 26,000 of
    // them give 1,040,312, rounded to 1,040,384.
    const std::uint32_t rawOffset = (static_cast<std::uint32_t>(pe.size()) + 40 * sectionCount + 0x1FF) / 0x200 * 0x200;
    std::string section(40, '\0');
    section.replace(0, 5, ".rsrc");
    Set32(section, 8, static_cast<std::uint32_t>(rsrc.size()));
    Set32(section, 12, SectionRva);
    Set32(section, 16, static_cast<std::uint32_t>(rsrc.size()));
    Set32(section, 20, rawOffset);
    for (std::uint32_t i = 0; i < sectionCount; ++i) pe += section;
    pe.resize(rawOffset, '\0');
    return pe + rsrc;
}

}  // namespace

std::vector<HostileFile> HostileIconFiles() {
    std::vector<HostileFile> files;

    // .ico: the largest directory, every entry 32 x 32 and spanning the file.
    {
        constexpr std::uint32_t count = 65535;
        const std::uint32_t size = 6 + 16 * count;
        std::string ico;
        PutLittle16(ico, 0);
        PutLittle16(ico, 1);
        PutLittle16(ico, count);
        for (std::uint32_t i = 0; i < count; ++i) {
            ico += std::string("\x20\x20\0\0", 4);
            PutLittle16(ico, 1);
            PutLittle16(ico, 32);
            // Each entry claims everything after the 6-byte header, 1,048,560 bytes. The ranges
            // stay inside the file but all overlap, so copying each one would multiply the file's
            // size by the entry count.
            PutLittle32(ico, size - 6);
            PutLittle32(ico, 6);
        }
        files.push_back({"entries spanning the file.ico", ico});
    }

    // A program: icons 1..65535 all with one data entry that decodes to
    // nothing, and one group listing icon 65535 32,768 times.
    {
        constexpr std::uint32_t icons = 65535, listed = 32768, rva = 0x1000;
        // Each directory is a 16-byte header and 8 bytes per entry; the offsets chain from there,
        // so a changed count moves everything after it.
        const std::uint32_t rootAt = 0, iconDirAt = 32, groupDirAt = iconDirAt + 16 + 8 * icons;
        const std::uint32_t groupLangAt = groupDirAt + 24, iconDataEntryAt = groupLangAt + 24;
        const std::uint32_t groupDataEntryAt = iconDataEntryAt + 16, iconDataAt = groupDataEntryAt + 16;
        const std::uint32_t groupDataAt = iconDataAt + 64;
        const std::uint32_t groupSize = 6 + 14 * listed;
        std::string rsrc(groupDataAt + groupSize, '\0');
        Set32(rsrc, rootAt + 12, 2u << 16);
        Set32(rsrc, rootAt + 16, 3);
        Set32(rsrc, rootAt + 20, 0x80000000u | iconDirAt);
        Set32(rsrc, rootAt + 24, 14);
        Set32(rsrc, rootAt + 28, 0x80000000u | groupDirAt);
        Set32(rsrc, iconDirAt + 12, icons << 16);
        for (std::uint32_t i = 0; i < icons; ++i) {
            Set32(rsrc, iconDirAt + 16 + 8 * i, i + 1);
            // With the top bit clear, each icon id leads straight to the one shared data entry,
            // with no language directory between.
            Set32(rsrc, iconDirAt + 20 + 8 * i, iconDataEntryAt);
        }
        Set32(rsrc, groupDirAt + 12, 1u << 16);
        Set32(rsrc, groupDirAt + 16, 100);
        Set32(rsrc, groupDirAt + 20, 0x80000000u | groupLangAt);
        Set32(rsrc, groupLangAt + 12, 1u << 16);
        Set32(rsrc, groupLangAt + 16, 0x409);
        Set32(rsrc, groupLangAt + 20, groupDataEntryAt);
        Set32(rsrc, iconDataEntryAt, rva + iconDataAt);
        Set32(rsrc, iconDataEntryAt + 4, 64);  // 64 zero bytes: no bitmap
        Set32(rsrc, groupDataEntryAt, rva + groupDataAt);
        Set32(rsrc, groupDataEntryAt + 4, groupSize);
        std::string group;
        PutLittle16(group, 0);
        PutLittle16(group, 1);
        PutLittle16(group, listed);
        for (std::uint32_t i = 0; i < listed; ++i) {
            group += std::string("\x20\x20\0\0", 4);
            PutLittle16(group, 1);
            PutLittle16(group, 32);
            PutLittle32(group, 64);
            // The highest id is listed each time. A search from the front passes all the other
            // ids, which makes 32,768 * 65,535, about 2.1 billion, comparisons.
            PutLittle16(group, icons);
        }
        // The group's length equals groupSize, so it fills the reserved tail exactly and moves
        // nothing.
        rsrc.replace(groupDataAt, group.size(), group);
        files.push_back({"icons matched against the last.exe", ProgramAround(rsrc, 1)});
    }

    // A program with a section table of 26,000 entries.
    {
        // A zeroed directory header states no entries, so the bulk of this file is its section
        // table of 26,000 * 40 bytes.
        std::string rsrc(32, '\0');
        files.push_back({"many sections.exe", ProgramAround(rsrc, 26000)});
    }
    return files;
}

}  // namespace kr::test
