/*
 * Turns an icon source on disk into a 32 x 32 preview, and a preview into a glyph file for a
 * button. ExtractIcon enters ExtractFrom, which picks a reader by the file's first bytes and then
 * by its extension. A desktop entry leads through NamedIcon back into ExtractFrom, with a depth
 * count that ends such chains. Reading fails quietly with an empty optional, whereas
 * WriteGlyphFile throws.
 */
#include "ButtonIcons.h"

#include "ButtonsFile.h"
#include "TextConversion.h"
#include "platform/files.h"
#include "text.h"

#include <QDir>
#include <QIcon>
#include <QPainter>
#include <QStandardPaths>
#include <QSvgRenderer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace kr {

namespace {

// 256 shifted left by 20 bits is 268,435,456 bytes; a file of exactly that size is still read.
constexpr std::uintmax_t MaxIconFileSize = 256u << 20;  // larger files hold no icon worth reading

// The size is checked before anything is loaded, so an oversized file costs no memory. An empty
// file is a success with an empty string, unlike a missing one.
std::optional<std::string> ReadFile(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > MaxIconFileSize) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return std::nullopt;
    return bytes;
}

std::string FirstBytes(const std::string& path, std::size_t count) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes(count, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(count));
    // A file shorter than count fails the read, and gcount tells how much arrived: 2 bytes of 4
    // give a string of length 2. A file that cannot be opened gives an empty string.
    bytes.resize(file ? count : static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    return bytes;
}

std::string LowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be in a plain char.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

RgbaImage FromQImage(const QImage& source) {
    // The canvases here hold premultiplied colours; this conversion undoes that, so each QRgb read
    // below is plain alpha, red, green and blue.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    RgbaImage out;
    out.width = image.width();
    out.height = image.height();
    out.pixels.reserve(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < out.width; ++x) out.pixels.push_back(line[x]);
    }
    return out;
}

// A picture fitted into 32 x 32, its proportions kept, centred on transparency.
std::optional<RgbaImage> Fitted(const QImage& picture) {
    // A QImage whose decoding failed is null, so callers can pass a decoder's result straight in.
    if (picture.isNull()) return std::nullopt;
    QImage canvas(PreviewSize, PreviewSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const QImage scaled = picture.width() == PreviewSize && picture.height() == PreviewSize
                              ? picture
                              : picture.scaled(PreviewSize, PreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    // Half of the leftover space goes on each side: a 64 x 16 picture becomes 32 x 8 and is drawn
    // at x 0, y 12.
    painter.drawImage((PreviewSize - scaled.width()) / 2, (PreviewSize - scaled.height()) / 2, scaled);
    painter.end();
    return ToPreview(FromQImage(canvas));
}

std::optional<RgbaImage> FromIconImage(const std::optional<IconImage>& icon) {
    if (!icon) return std::nullopt;
    // An icon image comes either as PNG bytes, which still need decoding and fitting, or as pixels
    // that go to ToPreview directly.
    if (!icon->png.empty())
        return Fitted(QImage::fromData(reinterpret_cast<const uchar*>(icon->png.data()),
                                       static_cast<int>(icon->png.size()), "PNG"));
    return ToPreview(icon->image);
}

std::optional<RgbaImage> RenderSvg(const std::string& path) {
    QSvgRenderer renderer(FromLocal(path));
    if (!renderer.isValid()) return std::nullopt;
    QSize size = renderer.defaultSize();
    // A drawing that states no usable size is treated as square. Otherwise its proportions are
    // kept: 100 x 50 scales to 32 x 16 and starts at y 8.
    if (size.isEmpty()) size = QSize(PreviewSize, PreviewSize);
    size.scale(PreviewSize, PreviewSize, Qt::KeepAspectRatio);
    QImage canvas(PreviewSize, PreviewSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    renderer.render(&painter, QRectF((PreviewSize - size.width()) / 2.0, (PreviewSize - size.height()) / 2.0,
                                     size.width(), size.height()));
    painter.end();
    return ToPreview(FromQImage(canvas));
}

// Declared ahead because NamedIcon and ExtractFrom call each other.
std::optional<RgbaImage> ExtractFrom(const std::string& path, int n, int depth);

// An icon named in a desktop entry: a path, or a name looked up in the icon
// theme and then in the usual icon folders.
std::optional<RgbaImage> NamedIcon(const std::string& name, int depth) {
    if (name.empty()) return std::nullopt;
    if (name.front() == '/') return ExtractFrom(name, 0, depth + 1);
    const QIcon themed = QIcon::fromTheme(FromLocal(name));
    if (!themed.isNull()) {
        const QPixmap pixmap = themed.pixmap(PreviewSize, PreviewSize);
        // A theme icon can exist and still yield no pixmap; the folder search below then gets its
        // turn.
        if (!pixmap.isNull()) return Fitted(pixmap.toImage());
    }
    QStringList folders;
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        for (const char* size : {"32x32", "48x48", "64x64", "scalable", "128x128", "256x256", "24x24", "16x16"})
            folders << data + "/icons/hicolor/" + size + "/apps";
        folders << data + "/pixmaps";
    }
    folders << QDir::homePath() + "/.icons";
    // Folder order outranks extension order: an .xpm in an earlier folder wins over a .png in a
    // later one. The first file found decides the result, even if it then cannot be decoded.
    for (const QString& folder : folders)
        for (const char* ext : {".png", ".svg", ".xpm"}) {
            const std::string candidate = ToLocal(folder + "/" + FromLocal(name) + ext);
            if (std::filesystem::is_regular_file(candidate)) return ExtractFrom(candidate, 0, depth + 1);
        }
    return std::nullopt;
}

std::optional<RgbaImage> ExtractFrom(const std::string& given, int n, int depth) {
    // The first call has depth 0 and each icon name followed adds 1, so depth 3 is refused. This
    // stops a desktop entry that names itself as its icon from recursing forever.
    if (depth > 2 || n < 0) return std::nullopt;
    const auto found = platform::FindPath(given);
    if (!found || !std::filesystem::is_regular_file(*found)) return std::nullopt;
    const std::string& path = *found;
    // Windows icons and programs are known by their first bytes, whatever their
    // name; other files are read only when their name says they are pictures.
    const std::string head = FirstBytes(path, 4);
    const bool program = head.compare(0, 2, "MZ") == 0;
    // The length is given explicitly because the text contains zero bytes, at which a plain C
    // string would end.
    const bool iconFile = head == std::string("\0\0\1\0", 4);
    const std::string ext = LowerExtension(path);
    const bool picture = ext == ".png" || ext == ".xpm" || ext == ".bmp" || ext == ".svg" || ext == ".desktop";
    // Only programs can hold an icon numbered above 0; any other file with n = 1 is turned away
    // here, before its whole content is read.
    if (!program && !(iconFile && n == 0) && !(picture && n == 0)) return std::nullopt;
    const auto bytes = ReadFile(path);
    if (!bytes) return std::nullopt;
    // Content goes before the name: a file starting with "MZ" is read as a program even if it is
    // called .png.
    if (program) return FromIconImage(ReadPeIcon(*bytes, n));
    if (iconFile) return FromIconImage(ReadIcoFile(*bytes));
    if (ext == ".png" || ext == ".xpm" || ext == ".bmp") {
        QImage image;
        if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()),
                                  ext == ".png" ? "PNG" : ext == ".xpm" ? "XPM" : "BMP"))
            return std::nullopt;
        return Fitted(image);
    }
    if (ext == ".svg") return RenderSvg(path);
    if (ext == ".desktop") return NamedIcon(DesktopIconName(*bytes), depth);
    return std::nullopt;
}

}  // namespace

std::optional<RgbaImage> ExtractIcon(const std::string& path, int n) { return ExtractFrom(path, n, 0); }

QImage ToQImage(const RgbaImage& image) {
    QImage out(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) out.setPixel(x, y, image.At(x, y));
    return out;
}

// Gives the path of a glyph file that exists as FindPath found it, so that one is overwritten and
// not doubled. Otherwise it gives the plain name, ICON3.DAT for k = 3, beside the buttons file.
std::string GlyphFilePath(int k) {
    const std::string folder = std::filesystem::path(ButtonsFilePath()).parent_path().string();
    const std::string path = platform::JoinPath(folder, "ICON" + std::to_string(k) + ".DAT");
    const auto found = platform::FindPath(path);
    return found ? *found : path;
}

void WriteGlyphFile(int k, const RgbaImage& preview) {
    const std::string path = GlyphFilePath(k);
    std::error_code ec;
    // An error here is not looked at; if the folder is really missing, opening the file fails and
    // is reported below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string bytes = EncodeBmp24(GlyphFromPreview(preview));
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the last check writes out buffered bytes, so a failure at that point, such as
    // a full disk, also ends in the error.
    if (file) file.close();
    if (!file) throw Error("Cannot write the glyph file " + path + ": " + std::strerror(errno));
}

}  // namespace kr
