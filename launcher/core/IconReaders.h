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

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kr {

inline constexpr std::uint32_t MaxIconCandidates = 256;

// The sources of the icon readers. GameArchives.h has classes of the same
// names for the game's archives; this inline namespace keeps the two apart
// in the linked program (each header is used alone, so the names stay as they are).
inline namespace icon_sources {

// Where the readers take their bytes from.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    // The length bytes at offset into out; false when they lie beyond the end.
    // A source that cannot read throws kr::Error.
    virtual bool Read(std::uint64_t offset, std::size_t length, std::string& out) const = 0;
};

// Bytes in memory (not copied: they must outlive the source).
class BytesSource : public ByteSource {
public:
    explicit BytesSource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool Read(std::uint64_t offset, std::size_t length, std::string& out) const override;

private:
    std::string_view bytes_;
};

// A file, read piece by piece; a failed read throws kr::Error naming the file.
class FileSource : public ByteSource {
public:
    // A file that cannot be opened gives a source without bytes (Opened() is
    // false); one whose size cannot be learnt throws kr::Error.
    explicit FileSource(const std::string& path);
    bool Opened() const { return file_ != nullptr; }
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    std::uint64_t Size() const override { return size_; }
    bool Read(std::uint64_t offset, std::size_t length, std::string& out) const override;

private:
    std::string path_;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
};

}  // namespace icon_sources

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
