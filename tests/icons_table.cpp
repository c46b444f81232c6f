// SPDX-License-Identifier: GPL-3.0-or-later
// The icon readers without a graphics library: .ico files, the icon groups of
// Windows programs, the preview, and the Icon= entry of a desktop file, as
// tables. Bytes alone: the Windows build runs them too.
#include "IcoFile.h"
#include "IconFiles.h"
#include "IconReaders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using kr::test::IconSpec;

namespace {

constexpr std::uint32_t Red = 0xFF0000, Green = 0x00C000, Blue = 0x0000FF, Yellow = 0xFFFF00;
constexpr std::uint32_t White = 0xFFFFFFFF;

std::uint32_t Opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }

// The colour of a decoded icon: its pixel (1, 1), which is never transparent.
std::uint32_t Colour(const std::optional<kr::IconImage>& icon) {
    return icon && !icon->image.pixels.empty() ? icon->image.At(1, 1) & 0xFFFFFF : 0xDEAD;
}

}  // namespace

TEST(IconReaders, IcoFileGivesTheImageClosestTo32) {
    struct Case {
        const char* what;
        std::vector<IconSpec> images;
        int width;
        std::uint32_t colour;
    };
    const std::vector<Case> cases = {
        {"32 among others", {{16, 16, 8, Red}, {32, 32, 4, Green}, {48, 48, 32, Blue}}, 32, Green},
        {"equal distance: more colours", {{16, 16, 32, Red}, {48, 48, 8, Blue}}, 16, Red},
        {"same size: more colours", {{32, 32, 4, Red}, {32, 32, 24, Yellow}, {32, 32, 8, Blue}}, 32, Yellow},
        {"only a large one", {{64, 64, 24, Blue}}, 64, Blue},
        {"one of one", {{16, 16, 4, Green}}, 16, Green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto icon = kr::ReadIcoFile(kr::test::IcoFile(c.images));
        ASSERT_TRUE(icon.has_value());
        EXPECT_EQ(icon->image.width, c.width);
        EXPECT_EQ(icon->image.height, c.width);
        EXPECT_EQ(Colour(icon), c.colour);
        EXPECT_EQ(icon->image.At(0, 0) >> 24, 0u);  // the masked corner is transparent
        EXPECT_EQ(icon->image.At(c.width - 1, c.width - 1) >> 24, 0xFFu);
    }
}

TEST(IconReaders, EveryColourDepthDecodesToItsColour) {
    for (int bits : {4, 8, 24, 32}) {
        const auto icon = kr::ReadIcoFile(kr::test::IcoFile({{32, 32, bits, 0x123456}}));
        ASSERT_TRUE(icon.has_value()) << bits;
        const kr::RgbaImage preview = kr::ToPreview(icon->image);
        EXPECT_EQ(preview.At(0, 0), White) << bits;  // transparent over white
        EXPECT_EQ(preview.At(5, 7), Opaque(0x123456)) << bits;
    }
}

TEST(IconReaders, ProgramIconGroupsInResourceOrder) {
    const std::string pe = kr::test::PeWithIconGroups(
        {{{16, 16, 8, Red}, {32, 32, 24, Green}}, {{48, 48, 32, Blue}, {32, 32, 8, Yellow}}});
    EXPECT_EQ(kr::CountPeIcons(pe), 2);
    const auto first = kr::ReadPeIcon(pe, 0);
    const auto second = kr::ReadPeIcon(pe, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Colour(first), Green);
    EXPECT_EQ(first->image.width, 32);
    EXPECT_EQ(Colour(second), Yellow);
    EXPECT_FALSE(kr::ReadPeIcon(pe, 2));
    EXPECT_FALSE(kr::ReadPeIcon(pe, -1));
    EXPECT_EQ(kr::CountPeIcons(kr::test::PeWithIconGroups({})), 0);
    EXPECT_FALSE(kr::ReadPeIcon(kr::test::PeWithIconGroups({}), 0));
}

// The programs' own .ico files: what is written reads back as it was, the
// alpha of every pixel kept, the large image as its PNG bytes.
TEST(IcoFile, WrittenImagesReadBackAsTheyWere) {
    const auto image = [](int size, std::uint32_t seed) {
        kr::RgbaImage out{size, size, {}};
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                out.pixels.push_back((x + y) % 5 == 0
                                         ? 0u  // fully transparent: the mask's
                                         : (static_cast<std::uint32_t>(x * 255 / size) << 24) |
                                               (seed + static_cast<std::uint32_t>(x * 7 + y * 13)) % 0xFFFFFF);
        return out;
    };
    const kr::RgbaImage small = image(16, 0x102030), icon = image(32, 0xA05010), odd = image(20, 0x405060);
    const std::string png = "\x89PNG\r\n\x1a\n stands in for a 256 x 256 picture";
    const std::string file = kr::EncodeIco({{small, {}}, {icon, {}}, {odd, {}}, {{256, 256, {}}, png}});
    const auto read = kr::ReadIcoFile(file);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->image.width, 32);
    EXPECT_EQ(read->image.pixels, icon.pixels);
    for (const auto& [one, width] : {std::pair{small, 16}, std::pair{odd, 20}}) {  // alone in a file of its own
        const auto alone = kr::ReadIcoFile(kr::EncodeIco({{one, {}}}));
        ASSERT_TRUE(alone.has_value()) << width;
        EXPECT_EQ(alone->image.pixels, one.pixels) << width;
    }
    const auto large = kr::ReadIcoFile(kr::EncodeIco({{{256, 256, {}}, png}}));
    ASSERT_TRUE(large.has_value());
    EXPECT_EQ(large->png, png);

    for (const kr::IconImage& wrong : {kr::IconImage{{0, 0, {}}, {}}, kr::IconImage{{257, 257, {}}, png},
                                       kr::IconImage{{16, 16, std::vector<std::uint32_t>(255)}, {}}})
        EXPECT_THROW(kr::EncodeIco({wrong}), std::invalid_argument) << wrong.image.width;
}

TEST(IconReaders, DamagedAndCutFilesGiveNoIcon) {
    const std::string ico = kr::test::IcoFile({{32, 32, 8, Red}});
    const std::string pe = kr::test::PeWithIconGroups({{{32, 32, 24, Green}}});
    // Every cut of the icon data short of its end leaves no icon.
    for (std::size_t size = 0; size < ico.size(); ++size) EXPECT_FALSE(kr::ReadIcoFile(ico.substr(0, size))) << size;
    for (std::size_t size = 0; size < pe.size(); size += 7) {
        const std::string cut = pe.substr(0, size);
        const auto icon = kr::ReadPeIcon(cut, 0);
        if (icon) {
            EXPECT_EQ(Colour(icon), Green) << size;  // only the zero padding may be gone
        }
    }
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string badOffset = ico;
    badOffset[18] = static_cast<char>(0xF0);  // image offset far past the end
    std::string badBits = ico;
    badBits[6 + 16 + 14] = 7;  // 7 bits per pixel
    std::string hugeWidth = ico;
    hugeWidth[6 + 16 + 7] = 0x40;  // width 0x40000000
    std::string noResources = pe;
    noResources[0x40 + 24 + 96 + 16 + 1] = 0x70;  // resource directory outside every section
    std::string loopingDirectory = pe;
    loopingDirectory[0x200 + 20 + 3] = 0;  // type entry points back at the root as data
    const std::vector<Case> cases = {
        {"empty", ""},
        {"text", "just some words, not an icon at all"},
        {"image offset past the end", badOffset},
        {"7 bits per pixel", badBits},
        {"width too large", hugeWidth},
        {"cursor file", std::string("\0\0\2\0\1\0", 6) + ico.substr(6)},
        {"no resources", noResources},
        {"resource entry turned round", loopingDirectory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(kr::ReadIcoFile(c.bytes));
        if (c.bytes.compare(0, 2, "MZ") == 0) {
            EXPECT_FALSE(kr::ReadPeIcon(c.bytes, 0));
        }
    }
}

namespace {

// A source that counts what a reader takes from it; it may claim to be larger
// than its bytes (zeros behind them), as a sparse file is.
class CountingSource : public kr::ByteSource {
public:
    CountingSource(std::string_view bytes, std::uint64_t size) : bytes_(bytes), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    bool Read(std::uint64_t offset, std::size_t length, std::string& out) const override {
        if (offset > size_ || length > size_ - offset) return false;
        ++reads;
        bytesRead += length;
        out.assign(length, '\0');
        if (offset < bytes_.size()) {
            const std::size_t kept = std::min<std::uint64_t>(length, bytes_.size() - offset);
            out.replace(0, kept, bytes_.substr(offset, kept));
        }
        return true;
    }
    mutable std::uint64_t reads = 0;
    mutable std::uint64_t bytesRead = 0;

private:
    std::string_view bytes_;
    std::uint64_t size_;
};

}  // namespace

// Directories of the largest sizes their fields allow: the readers look at a
// bounded number of images and take no more than the file once.
TEST(IconReaders, HostileFilesAreReadInBoundedPieces) {
    for (const auto& file : kr::test::HostileIconFiles()) {
        SCOPED_TRACE(file.name);
        ASSERT_GT(file.bytes.size(), 900'000u);
        const CountingSource source(file.bytes, file.bytes.size());
        EXPECT_FALSE(kr::ReadIcoFile(source));
        EXPECT_FALSE(kr::ReadPeIcon(source, 0));
        kr::CountPeIcons(source);
        EXPECT_LE(source.bytesRead, file.bytes.size());
        EXPECT_LE(source.reads, 8 * kr::MaxIconCandidates);
    }
}

// A good icon at the head of a 255 MB (sparse) file: only its directory and
// its image are read, never the rest.
TEST(IconReaders, ReadOnlyWhatTheIconNeeds) {
    const std::string ico = kr::test::IcoFile({{16, 16, 8, Red}, {32, 32, 24, Green}});
    const std::string pe = kr::test::PeWithIconGroups({{{32, 32, 8, Blue}}, {{48, 48, 32, Yellow}}});
    constexpr std::uint64_t Sparse = 255ull << 20;
    const CountingSource icoSource(ico, Sparse), peSource(pe, Sparse);
    EXPECT_EQ(Colour(kr::ReadIcoFile(icoSource)), Green);
    EXPECT_EQ(Colour(kr::ReadPeIcon(peSource, 1)), Yellow);
    EXPECT_LE(icoSource.bytesRead, ico.size());
    EXPECT_LE(peSource.bytesRead, pe.size());
}

TEST(IconReaders, DesktopEntryIcon) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[Desktop Entry]\nName=Voice\nIcon=mumble\nExec=mumble\n", "mumble"},
        {"[Desktop Entry]\r\nIcon = /opt/tool/tool.png \r\n", "/opt/tool/tool.png"},
        {"[Desktop Entry]\nIcon[de]=deutsch\nIcon=plain\n", "plain"},
        {"[Desktop Action New]\nIcon=action\n[Desktop Entry]\nName=x\n", ""},
        {"Icon=outside-any-group\n", ""},
        {"", ""},
    };
    for (const auto& [text, name] : cases) EXPECT_EQ(kr::DesktopIconName(text), name) << text;
}
