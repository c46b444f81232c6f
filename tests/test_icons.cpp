// SPDX-License-Identifier: GPL-3.0-or-later
// The icons of the program buttons: an .ico image stored as PNG, the pictures
// read through Qt, desktop entries, the glyph reduction and the glyph file.
// The readers' tables without Qt are in icons_table.cpp.
#include "ButtonIcons.h"
#include "FileHelpers.h"
#include "IconFiles.h"
#include "IconReaders.h"
#include "TempHome.h"
#include "text.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using kr::test::IconSpec;
using kr::test::WriteBytes;

namespace {

constexpr std::uint32_t Red = 0xFF0000, Green = 0x00C000, Blue = 0x0000FF, Yellow = 0xFFFF00;
std::uint32_t Opaque(std::uint32_t rgb) { return 0xFF000000u | rgb; }

std::string PngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

}  // namespace

TEST(IconReaders, IcoImageStoredAsPngIsHandedOn) {
    QImage png(32, 32, QImage::Format_ARGB32);
    png.fill(QColor(0, 128, 255));
    const std::string pngBytes = PngBytes(png);
    // An .ico whose only entry is a PNG.
    std::string ico = kr::test::IcoFile({{32, 32, 32, Red}});
    const std::uint32_t offset = 6 + 16;
    ico.resize(offset);
    ico[14] = static_cast<char>(pngBytes.size() & 0xFF);
    ico[15] = static_cast<char>(pngBytes.size() >> 8 & 0xFF);
    ico[16] = static_cast<char>(pngBytes.size() >> 16 & 0xFF);
    ico[17] = 0;
    ico += pngBytes;
    const auto icon = kr::ReadIcoFile(ico);
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(icon->png, pngBytes);
    EXPECT_TRUE(icon->image.pixels.empty());
}

TEST(IconReaders, GlyphIsTheMeanOfEach2x2BlockOfThePreview) {
    kr::RgbaImage preview;
    preview.width = preview.height = 32;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            preview.pixels.push_back(0xFF000000u | std::uint32_t(x * 8) << 16 | std::uint32_t(y * 8) << 8);
    // A black outline one pixel thin at an odd column and an odd row, where
    // taking every other pixel would lose it.
    for (int i = 0; i < 32; ++i) preview.pixels[i * 32 + 5] = preview.pixels[21 * 32 + i] = 0xFF000000u;
    const kr::RgbaImage glyph = kr::GlyphFromPreview(preview);
    ASSERT_EQ(glyph.width, 16);
    ASSERT_EQ(glyph.height, 16);
    const auto mean = [&](int x, int y, int shift) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx) sum += preview.At(2 * x + dx, 2 * y + dy) >> shift & 0xFF;
        return (sum + 2) / 4;
    };
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {7, 9}, {15, 15}, {2, 4}, {9, 10}}) {
        const QColor c = QColor::fromRgba(glyph.At(x, y));
        EXPECT_EQ(c.red(), mean(x, y, 16)) << x << "," << y;
        EXPECT_EQ(c.green(), mean(x, y, 8)) << x << "," << y;
        EXPECT_EQ(c.alpha(), 255) << x << "," << y;
    }
    // The outline shows in the glyph: darker than the same block without it.
    EXPECT_LT(QColor::fromRgba(glyph.At(2, 4)).red(), 2 * 8 * 2);  // column 5 in block 2
    EXPECT_LT(QColor::fromRgba(glyph.At(6, 10)).green(), 20 * 8);  // row 21 in block 10

    // The glyph file is a 24-bit BMP that loads back as the same 16 x 16 picture.
    const std::string bmp = kr::EncodeBmp24(glyph);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(bmp.size(), 54u + 16 * 48);
    QImage loaded;
    ASSERT_TRUE(loaded.loadFromData(reinterpret_cast<const uchar*>(bmp.data()), int(bmp.size()), "BMP"));
    ASSERT_EQ(loaded.size(), QSize(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(loaded.pixel(x, y), glyph.At(x, y)) << x << "," << y;
}

// ---------------------------------------------------------------------------
// ExtractIcon: files of every kind, as the setup dialog reads them.

class ExtractIconTest : public ::testing::Test {
protected:
    kr::test::TempHome home;
    fs::path dir = home.Dir("icons");

    std::uint32_t Middle(const std::optional<kr::RgbaImage>& preview) { return preview ? preview->At(16, 16) : 0; }
};

TEST_F(ExtractIconTest, FilesOfEveryKind) {
    WriteBytes(dir / "tool.ico", kr::test::IcoFile({{16, 16, 8, Red}, {32, 32, 32, Blue}}));
    WriteBytes(dir / "tool.exe", kr::test::PeWithIconGroups({{{32, 32, 24, Green}}, {{32, 32, 8, Yellow}}}));
    WriteBytes(dir / "Tool.DLL", kr::test::PeWithIconGroups({{{32, 32, 8, Red}}}));
    QImage square(64, 64, QImage::Format_ARGB32);
    square.fill(QColor(0, 0, 255));
    ASSERT_TRUE(square.save(QString::fromStdString((dir / "map.png").string()), "PNG"));
    ASSERT_TRUE(square.save(QString::fromStdString((dir / "map.xpm").string()), "XPM"));
    ASSERT_TRUE(square.save(QString::fromStdString((dir / "map.bmp").string()), "BMP"));
    WriteBytes(dir / "chat.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='48' height='48'>"
                                 "<rect width='48' height='48' fill='#00c000'/></svg>");
    WriteBytes(dir / "editor.desktop",
               "[Desktop Entry]\nType=Application\nName=Editor\nIcon=" + (dir / "chat.svg").string() + "\n");

    struct Case {
        std::string file;
        int n;
        std::uint32_t middle;
    };
    const std::vector<Case> cases = {
        {"tool.ico", 0, Opaque(Blue)}, {"tool.exe", 0, Opaque(Green)}, {"tool.exe", 1, Opaque(Yellow)},
        {"tool.dll", 0, Opaque(Red)},  {"map.png", 0, Opaque(Blue)},   {"map.xpm", 0, Opaque(Blue)},
        {"map.bmp", 0, Opaque(Blue)},  {"chat.svg", 0, Opaque(Green)}, {"editor.desktop", 0, Opaque(Green)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(c.n));
        const auto preview = kr::ExtractIcon((dir / c.file).string(), c.n);
        ASSERT_TRUE(preview.has_value());
        EXPECT_EQ(preview->width, 32);
        EXPECT_EQ(preview->height, 32);
        const QColor middle = QColor::fromRgba(Middle(preview));
        const QColor expected = QColor::fromRgba(c.middle);
        EXPECT_NEAR(middle.red(), expected.red(), 2);
        EXPECT_NEAR(middle.green(), expected.green(), 2);
        EXPECT_NEAR(middle.blue(), expected.blue(), 2);
        EXPECT_EQ(middle.alpha(), 255);
    }
}

TEST_F(ExtractIconTest, NoIconForMissingDamagedOrBeyondTheLast) {
    WriteBytes(dir / "tool.ico", kr::test::IcoFile({{32, 32, 8, Red}}));
    WriteBytes(dir / "tool.exe", kr::test::PeWithIconGroups({{{32, 32, 24, Green}}}));
    WriteBytes(dir / "broken.png", "\x89PNG\r\n\x1a\n but then nothing");
    WriteBytes(dir / "broken.svg", "<svg><rect");
    WriteBytes(dir / "program", "#!/bin/sh\necho a program without an icon\n");
    WriteBytes(dir / "nothing.desktop", "[Desktop Entry]\nName=No icon\n");
    WriteBytes(dir / "unknown.desktop", "[Desktop Entry]\nIcon=kestrune-test-no-such-icon-anywhere\n");
    // Names longer than a file name may be: the system refuses them, the reader gives no icon.
    const std::string tooLong(300, 'a');
    WriteBytes(dir / "longname.desktop", "[Desktop Entry]\nIcon=" + tooLong + "\n");
    WriteBytes(dir / "longpath.desktop", "[Desktop Entry]\nIcon=/tmp/" + tooLong + ".png\n");
    QImage square(8, 8, QImage::Format_RGB32);
    square.fill(Qt::red);
    square.save(QString::fromStdString((dir / "pic.png").string()), "PNG");
    const std::vector<std::pair<std::string, int>> cases = {
        {"tool.ico", 1},         {"tool.exe", 1},
        {"pic.png", 1},          {"missing.ico", 0},
        {"broken.png", 0},       {"broken.svg", 0},
        {"program", 0},          {"nothing.desktop", 0},
        {"unknown.desktop", 0},  {"", 0},
        {"longname.desktop", 0}, {"longpath.desktop", 0},
        {tooLong + ".ico", 0},   {tooLong + "/tool.ico", 0},
    };
    for (const auto& [file, n] : cases)
        EXPECT_FALSE(kr::ExtractIcon(file.empty() ? std::string() : (dir / file).string(), n)) << file << " " << n;
    EXPECT_FALSE(kr::ExtractIcon(dir.string(), 0));  // a folder
}

TEST_F(ExtractIconTest, DesktopEntryNamesAThemeIcon) {
    // An icon installed under the data folders, as a package installs it.
    const fs::path data = home.Dir("share");
    fs::create_directories(data / "icons/hicolor/48x48/apps");
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(QColor(255, 0, 0));
    ASSERT_TRUE(icon.save(QString::fromStdString((data / "icons/hicolor/48x48/apps/kr-voice.png").string()), "PNG"));
    setenv("XDG_DATA_DIRS", data.c_str(), 1);
    WriteBytes(dir / "voice.desktop", "[Desktop Entry]\nName=Voice\nIcon=kr-voice\nExec=kr-voice\n");
    const auto preview = kr::ExtractIcon((dir / "voice.desktop").string(), 0);
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(QColor::fromRgba(preview->At(16, 16)), QColor(255, 0, 0));
    unsetenv("XDG_DATA_DIRS");
}

// A read that fails is reported as that file's error, never as the stream
// library's; a large file is read only where its icon lies (a sparse 255 MB
// .ico costs nothing).
TEST_F(ExtractIconTest, ReadErrorNamesTheFileAndLargeFilesReadOnlyTheIcon) {
    // A file that states no size but fails any read: what it states is all that is read.
    const fs::path failing = dir / "failing.png";
    fs::create_symlink("/proc/self/mem", failing);
    std::optional<kr::RgbaImage> none;
    EXPECT_NO_THROW(none = kr::ExtractIcon(failing.string(), 0));
    EXPECT_FALSE(none);
    // A read the system refuses (a folder read as a file) names the file.
    const kr::FileSource folder(dir.string());
    std::string bytes;
    try {
        folder.Read(0, 1, bytes);
        ADD_FAILURE() << "no error";
    } catch (const kr::Error& e) {
        EXPECT_NE(std::string(e.what()).find(dir.string()), std::string::npos) << e.what();
    }

    const fs::path sparse = dir / "sparse.ico";
    WriteBytes(sparse, kr::test::IcoFile({{32, 32, 24, Blue}}));
    fs::resize_file(sparse, 255u << 20);
    const auto preview = kr::ExtractIcon(sparse.string(), 0);
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(Middle(preview), Opaque(Blue));
}

// A glyph file is replaced whole and never written through a link.
TEST_F(ExtractIconTest, GlyphFileIsReplacedAndNeverWrittenThroughALink) {
    kr::RgbaImage preview;
    preview.width = preview.height = kr::PreviewSize;
    preview.pixels.assign(kr::PreviewSize * kr::PreviewSize, Opaque(Red));
    const fs::path glyph = kr::GlyphFilePath(0);
    kr::WriteGlyphFile(0, preview);
    EXPECT_EQ(QImage(QString::fromStdString(glyph.string()), "BMP").pixel(8, 8), Opaque(Red));

    const fs::path outside = dir / "not a glyph.txt";
    WriteBytes(outside, "keep me");
    fs::remove(glyph);
    fs::create_symlink(outside, glyph);
    EXPECT_THROW(kr::WriteGlyphFile(0, preview), kr::Error);
    EXPECT_TRUE(fs::is_symlink(glyph));
    EXPECT_EQ(kr::test::ReadBytes(outside), "keep me");
}

// A program of this system has no icon of its own: it takes the icon of the
// desktop entry whose Exec runs it, by its path or by a command line that
// starts it; without such an entry the generic icon for programs, never none.
TEST_F(ExtractIconTest, ProgramsTakeTheIconOfTheirDesktopEntry) {
    const fs::path data = home.Dir("share");
    fs::create_directories(data / "icons/hicolor/48x48/apps");
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(QColor(255, 0, 0));
    ASSERT_TRUE(icon.save(QString::fromStdString((data / "icons/hicolor/48x48/apps/kr-chat.png").string()), "PNG"));
    const fs::path bin = home.Dir("bin");
    WriteBytes(bin / "kr-chat", "#!/bin/sh\n");
    WriteBytes(bin / "kr-plain", "#!/bin/sh\n");
    for (const char* name : {"kr-chat", "kr-plain"}) fs::permissions(bin / name, fs::perms::owner_all);
    fs::create_directories(data / "applications/sub");
    WriteBytes(data / "applications/other.desktop", "[Desktop Entry]\nName=Other\nExec=kr-other\nIcon=kr-other\n");
    // An entry whose icon cannot be looked up (a name longer than a file name may be).
    WriteBytes(data / "applications/plain.desktop",
               "[Desktop Entry]\nName=Plain\nExec=kr-plain\nIcon=" + std::string(300, 'p') + "\n");
    WriteBytes(data / "applications/sub/chat.desktop",
               "[Desktop Entry]\nName=Chat\nExec=kr-chat --new-window %U\nIcon=kr-chat\n");
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);
    setenv("XDG_DATA_DIRS", data.c_str(), 1);

    for (const std::string& source : {(bin / "kr-chat").string(), std::string("kr-chat --fast")}) {
        const auto preview = kr::ExtractIcon(source, 0);
        ASSERT_TRUE(preview.has_value()) << source;
        EXPECT_EQ(QColor::fromRgba(preview->At(16, 16)), QColor(255, 0, 0)) << source;
    }
    const auto generic = kr::ExtractIcon((bin / "kr-plain").string(), 0);
    ASSERT_TRUE(generic.has_value());
    EXPECT_EQ(generic->pixels, kr::GenericProgramIcon().pixels);
    EXPECT_TRUE(std::any_of(generic->pixels.begin(), generic->pixels.end(),
                            [](std::uint32_t p) { return p != 0xFFFFFFFFu; }));  // not a white square
    EXPECT_FALSE(kr::ExtractIcon((bin / "kr-chat").string(), 1));                // a program holds one icon
    EXPECT_FALSE(kr::ExtractIcon("kr-no-such-program --fast", 0));

    setenv("PATH", savedPath.c_str(), 1);
    unsetenv("XDG_DATA_DIRS");
}
