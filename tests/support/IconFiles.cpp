#include "IconFiles.h"

#include <utility>

namespace kr::test {

namespace {

void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void Set32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

}  // namespace

std::string IconDib(const IconSpec& icon) {
    const int w = icon.width, h = icon.height, bits = icon.bits;
    std::string out;
    Put32(out, 40);
    Put32(out, w);
    Put32(out, 2 * h);
    Put16(out, 1);
    Put16(out, bits);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    if (bits <= 8) {
        const int entries = 1 << bits;
        for (int i = 0; i < entries; ++i) Put32(out, i == 1 ? icon.rgb : 0);
    }
    const int colourStride = (w * bits + 31) / 32 * 4;
    for (int row = 0; row < h; ++row) {
        std::string line(colourStride, '\0');
        const bool top = row == h - 1;  // rows go from the bottom
        for (int x = 0; x < w; ++x) {
            const bool clear = top && x == 0;
            switch (bits) {
            case 4:
                line[x / 2] = static_cast<char>(line[x / 2] | (1 << (x % 2 ? 0 : 4)));
                break;
            case 8:
                line[x] = 1;
                break;
            case 24:
                line[3 * x] = static_cast<char>(icon.rgb & 0xFF);
                line[3 * x + 1] = static_cast<char>(icon.rgb >> 8 & 0xFF);
                line[3 * x + 2] = static_cast<char>(icon.rgb >> 16 & 0xFF);
                break;
            default:
                line[4 * x] = static_cast<char>(icon.rgb & 0xFF);
                line[4 * x + 1] = static_cast<char>(icon.rgb >> 8 & 0xFF);
                line[4 * x + 2] = static_cast<char>(icon.rgb >> 16 & 0xFF);
                line[4 * x + 3] = static_cast<char>(clear ? 0 : 0xFF);
                break;
            }
        }
        out += line;
    }
    const int maskStride = (w + 31) / 32 * 4;
    for (int row = 0; row < h; ++row) {
        std::string line(maskStride, '\0');
        if (row == h - 1) line[0] = static_cast<char>(0x80);
        out += line;
    }
    return out;
}

std::string IcoFile(const std::vector<IconSpec>& images) {
    std::string out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(images.size()));
    std::vector<std::string> data;
    for (const IconSpec& icon : images) data.push_back(IconDib(icon));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out += static_cast<char>(images[i].width & 0xFF);
        out += static_cast<char>(images[i].height & 0xFF);
        out += static_cast<char>(images[i].bits <= 8 ? (1 << images[i].bits) & 0xFF : 0);
        out += '\0';
        Put16(out, 1);
        Put16(out, images[i].bits);
        Put32(out, static_cast<std::uint32_t>(data[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(data[i].size());
    }
    for (const std::string& d : data) out += d;
    return out;
}

std::string PeWithIconGroups(const std::vector<std::vector<IconSpec>>& groups) {
    constexpr std::uint32_t SectionRva = 0x1000, SectionFile = 0x200;
    // The resources: type 3 (icons, ids 1..n) and type 14 (groups, ids 100..).
    std::vector<std::pair<std::uint32_t, std::string>> icons, groupData;
    std::uint32_t nextIcon = 1;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::string dir;
        Put16(dir, 0);
        Put16(dir, 1);
        Put16(dir, static_cast<std::uint32_t>(groups[g].size()));
        for (const IconSpec& icon : groups[g]) {
            const std::string dib = IconDib(icon);
            dir += static_cast<char>(icon.width & 0xFF);
            dir += static_cast<char>(icon.height & 0xFF);
            dir += static_cast<char>(icon.bits <= 8 ? (1 << icon.bits) & 0xFF : 0);
            dir += '\0';
            Put16(dir, 1);
            Put16(dir, icon.bits);
            Put32(dir, static_cast<std::uint32_t>(dib.size()));
            Put16(dir, nextIcon);
            icons.emplace_back(nextIcon++, dib);
        }
        groupData.emplace_back(100 + static_cast<std::uint32_t>(g), dir);
    }
    const std::vector<std::pair<std::uint32_t, std::vector<std::pair<std::uint32_t, std::string>>*>> types = {
        {3, &icons}, {14, &groupData}};

    // Layout: root, type directories, language directories, data entries, data.
    std::uint32_t at = 16 + 8 * 2;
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
            at += (static_cast<std::uint32_t>(bytes.size()) + 3) / 4 * 4;
        }
    std::string rsrc(at, '\0');
    const auto directory = [&rsrc](std::uint32_t offset, std::uint32_t ids) {
        Set32(rsrc, offset + 12, ids << 16);  // no named entries, ids entries with numbers
    };
    directory(0, 2);
    for (std::size_t t = 0; t < types.size(); ++t) {
        Set32(rsrc, 16 + 8 * t, types[t].first);
        Set32(rsrc, 20 + 8 * t, 0x80000000u | typeDirs[t]);
        directory(typeDirs[t], static_cast<std::uint32_t>(types[t].second->size()));
        for (std::size_t i = 0; i < types[t].second->size(); ++i) {
            const auto& [id, bytes] = (*types[t].second)[i];
            Set32(rsrc, typeDirs[t] + 16 + 8 * i, id);
            Set32(rsrc, typeDirs[t] + 20 + 8 * i, 0x80000000u | langDirs[t][i]);
            directory(langDirs[t][i], 1);
            Set32(rsrc, langDirs[t][i] + 16, 0x409);
            Set32(rsrc, langDirs[t][i] + 20, dataEntries[t][i]);
            Set32(rsrc, dataEntries[t][i], SectionRva + dataAt[t][i]);
            Set32(rsrc, dataEntries[t][i] + 4, static_cast<std::uint32_t>(bytes.size()));
            rsrc.replace(dataAt[t][i], bytes.size(), bytes);
        }
    }
    const std::uint32_t rawSize = (static_cast<std::uint32_t>(rsrc.size()) + 0x1FF) / 0x200 * 0x200;
    rsrc.resize(rawSize, '\0');

    std::string pe(0x40, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    Set32(pe, 0x3C, 0x40);
    pe += std::string("PE\0\0", 4);
    Put16(pe, 0x14C);  // i386
    Put16(pe, 1);      // one section
    Put32(pe, 0);
    Put32(pe, 0);
    Put32(pe, 0);
    Put16(pe, 224);     // optional header size
    Put16(pe, 0x0102);  // executable, 32-bit
    std::string optional(224, '\0');
    optional[0] = 0x0B;
    optional[1] = 0x01;                   // PE32
    Set32(optional, 92, 16);              // data directories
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
    pe.resize(SectionFile, '\0');
    return pe + rsrc;
}

}  // namespace kr::test
