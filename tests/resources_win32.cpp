// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows programs' resources, read back as Windows reads them: the icon
// that Explorer, the taskbar and shortcuts show (our own drawing, at every
// size asked for) and the version that the file's properties show.
#include "AppIcons.h"
#include "IconReaders.h"
#include "ProjectInfo.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>
#include <windows.h>

#include <shellapi.h>

namespace {

// Reads the built executables back through Windows' own resource calls and compares what they hold
// with what the build and the drawing code say. Both tests walk the same table, where a row pairs
// a program's file with the product name, version and painting function expected of it. The
// version test goes from the file to one buffer and looks everything up in that; the icon test
// loads the file as data, then reads its bytes again to compare pixels. A failed ASSERT ends the
// whole test, so the programs after it in the table go unchecked in that run.
struct Program {
    const char* path;
    std::wstring product;
    std::string version;
    std::function<void(QPainter&)> paint;
};

// LoadLibraryExW wants backslashes in a path, so forward slashes are turned round first.
std::wstring WindowsPath(const char* path) { return std::filesystem::path(path).make_preferred().wstring(); }

// A text of the version resource's US English table ("" without it).
std::wstring VersionText(const std::vector<char>& info, const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    // The table is part of the lookup path, so a text stored only under another language reads as
    // missing.
    const std::wstring key = L"\\StringFileInfo\\040904B0\\" + name;
    // The length counts the closing NUL: "1.5" gives 4, and 3 characters are kept. A length of 0
    // must leave here, since 0 - 1 would wrap to a huge count.
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || length == 0) return {};
    return std::wstring(static_cast<const wchar_t*>(value), length - 1);
}

// Widens byte by byte, which is right for ASCII only; version numbers are no more than that.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

const std::vector<Program>& Programs() {
    static const std::vector<Program> programs = {
        {KR_KESTRUNE_EXE, L"Kestrune", KR_KESTRUNE_VERSION, kr::PaintProgramIcon},
        {KR_TAMBLOR_EXE, L"Tamblor", KR_TAMBLOR_VERSION, kr::PaintTamblorIcon},
    };
    return programs;
}

}  // namespace

TEST(WindowsResources, EachProgramCarriesItsVersion) {
    for (const Program& program : Programs()) {
        SCOPED_TRACE(program.path);
        const std::wstring path = WindowsPath(program.path);
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
        ASSERT_GT(size, 0u) << "no version resource";
        std::vector<char> info(size);
        ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
        EXPECT_EQ(VersionText(info, L"ProductName"), program.product);
        EXPECT_EQ(VersionText(info, L"ProductVersion"), Wide(program.version));
        EXPECT_EQ(VersionText(info, L"FileVersion"), Wide(program.version));
        const std::filesystem::path file(program.path);
        EXPECT_EQ(VersionText(info, L"OriginalFilename"), file.filename().wstring());
        EXPECT_FALSE(VersionText(info, L"FileDescription").empty());
        // The numbers: 1.5 is 1, 5; Tamblor's 1.02 is 1, 2.
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        // The root block is the binary part of the resource. The pointer leads into info, which
        // must outlive its use.
        ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        const std::string& v = program.version;
        // Decimal parts, so "02" reads as 2. MAKELONG takes the low word first: 1.5 becomes
        // 0x00010005.
        const DWORD major = std::stoul(v.substr(0, v.find('.'))), minor = std::stoul(v.substr(v.find('.') + 1));
        EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(minor, major));
        EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(minor, major));
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    }
}

TEST(WindowsResources, EachProgramCarriesItsIconAtEverySize) {
    for (const Program& program : Programs()) {
        SCOPED_TRACE(program.path);
        const std::wstring path = WindowsPath(program.path);
        // Index -1 with no arrays asks for the count and extracts nothing.
        EXPECT_EQ(ExtractIconExW(path.c_str(), -1, nullptr, nullptr, 0), 1u);  // one icon group
        // Mapped as data, the program's resources can be read without running any of its code.
        HMODULE module =
            LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
        EXPECT_NE(FindResourceW(module, L"IDI_ICON1", MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */), nullptr);
        for (int size : {16, 24, 32, 48, 256}) {
            HICON icon = static_cast<HICON>(LoadImageW(module, L"IDI_ICON1", IMAGE_ICON, size, size, 0));
            ASSERT_NE(icon, nullptr) << size;
            ICONINFO parts{};
            ASSERT_TRUE(GetIconInfo(icon, &parts)) << size;
            BITMAP colour{};
            ASSERT_TRUE(GetObjectW(parts.hbmColor, sizeof colour, &colour)) << size;
            EXPECT_EQ(colour.bmWidth, size);
            EXPECT_EQ(colour.bmHeight, size);
            // GetIconInfo hands out copies of both bitmaps, so they are deleted here apart from
            // the icon itself.
            DeleteObject(parts.hbmColor);
            DeleteObject(parts.hbmMask);
            DestroyIcon(icon);
        }
        FreeLibrary(module);

        // The 32-pixel image is the program's own drawing.
        std::ifstream in(std::filesystem::path(program.path), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const auto read = kr::ReadPeIcon(bytes, 0);
        ASSERT_TRUE(read.has_value());
        ASSERT_EQ(read->image.width, 32);
        QImage drawn(32, 32, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            // The painter's block ends before the image is converted, as an image must not be
            // replaced while it is painted on.
            QPainter p(&drawn);
            p.setRenderHint(QPainter::Antialiasing);
            program.paint(p);
        }
        drawn = drawn.convertToFormat(QImage::Format_ARGB32);
        int worst = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                for (int shift : {0, 8, 16, 24}) {
                    // The shift binds tighter than the mask, so this takes one 8-bit channel;
                    // shift 24 is alpha.
                    const int a = static_cast<int>(read->image.At(x, y) >> shift & 0xFF);
                    const int b = static_cast<int>(drawn.pixel(x, y) >> shift & 0xFF);
                    worst = std::max(worst, std::abs(a - b));
                }
        // The largest difference of any channel in any pixel; 2 of 255 leaves room for rounding.
        EXPECT_LE(worst, 2);
    }
}
