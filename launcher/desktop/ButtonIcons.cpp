// SPDX-License-Identifier: GPL-3.0-or-later
#include "ButtonIcons.h"

#include "ButtonsFile.h"
#include "DesktopEntry.h"
#include "Pictures.h"
#include "TextConversion.h"
#include "platform/files.h"
#include "platform/process.h"
#include "text.h"

#include <QDir>
#include <QDirIterator>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace kr {

namespace {

// Windows icons and programs are read piece by piece, so only the size of
// what they claim counts; pictures and desktop entries are read whole.
constexpr std::uint64_t MaxIconFileSize = 256u << 20;
constexpr std::uint64_t MaxPictureFileSize = 16u << 20;

std::string LowerExtension(const std::string& path) {
    return AsciiLower(std::filesystem::path(path).extension().string());
}

RgbaImage FromQImage(const QImage& source) {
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
    if (picture.isNull()) return std::nullopt;
    QImage canvas(PreviewSize, PreviewSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const QImage scaled = picture.width() == PreviewSize && picture.height() == PreviewSize
                              ? picture
                              : picture.scaled(PreviewSize, PreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.drawImage((PreviewSize - scaled.width()) / 2, (PreviewSize - scaled.height()) / 2, scaled);
    painter.end();
    return ToPreview(FromQImage(canvas));
}

std::optional<RgbaImage> FromIconImage(const std::optional<IconImage>& icon) {
    if (!icon) return std::nullopt;
    if (!icon->png.empty())
        return Fitted(QImage::fromData(reinterpret_cast<const uchar*>(icon->png.data()),
                                       static_cast<int>(icon->png.size()), "PNG"));
    return ToPreview(icon->image);
}

// Drawn by Qt's SVG image plugin, loaded only when a button shows such a
// picture, at the size of the preview.
std::optional<RgbaImage> RenderSvg(const std::string& path) {
    QImageReader reader(FromLocal(path), "svg");
    QSize size = reader.size();
    if (size.isEmpty()) size = QSize(PreviewSize, PreviewSize);
    size.scale(PreviewSize, PreviewSize, Qt::KeepAspectRatio);
    reader.setScaledSize(size);
    return Fitted(reader.read());
}

std::optional<RgbaImage> ExtractFrom(const std::string& path, int n, int depth);

// An icon named in a desktop entry: a path, or a name looked up in the icon
// theme and then in the usual icon folders.
std::optional<RgbaImage> NamedIcon(const std::string& name, int depth) {
    if (name.empty()) return std::nullopt;
    if (name.front() == '/') return ExtractFrom(name, 0, depth + 1);
    const QIcon themed = QIcon::fromTheme(FromLocal(name));
    if (!themed.isNull()) {
        const QPixmap pixmap = themed.pixmap(PreviewSize, PreviewSize);
        if (!pixmap.isNull()) return Fitted(pixmap.toImage());
    }
    QStringList folders;
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        for (const char* size : {"32x32", "48x48", "64x64", "scalable", "128x128", "256x256", "24x24", "16x16"})
            folders << data + "/icons/hicolor/" + size + "/apps";
        folders << data + "/pixmaps";
    }
    folders << QDir::homePath() + "/.icons";
    for (const QString& folder : folders)
        for (const char* ext : {".png", ".svg", ".xpm"}) {
            const std::string candidate = ToLocal(folder + "/" + FromLocal(name) + ext);
            if (platform::IsRegularFile(candidate)) return ExtractFrom(candidate, 0, depth + 1);
        }
    return std::nullopt;
}

// A program of this system: the icon of the desktop entry whose Exec runs it
// (in the folders of applications, as the desktop's menus find them), else
// the generic icon for programs; never nothing.
RgbaImage ProgramIcon(const std::string& program, int depth) {
    constexpr std::uint64_t MaxEntrySize = 1u << 20;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QDirIterator entries(folder, {"*.desktop"}, QDir::Files, QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            std::string text;
            try {
                const FileSource entry(ToLocal(entries.next()));
                if (!entry.Opened() || entry.Size() > MaxEntrySize) continue;
                entry.Read(0, static_cast<std::size_t>(entry.Size()), text);
            } catch (const Error&) {
                continue;  // another program's entry that cannot be read is not this program's
            }
            if (DesktopEntryValue(text, "Hidden") == "true") continue;
            const std::string runs = platform::ProgramOnPath(ExecProgram(DesktopEntryValue(text, "Exec")));
            std::error_code ec;
            if (runs.empty() || !std::filesystem::equivalent(runs, program, ec)) continue;
            if (auto icon = NamedIcon(DesktopIconName(text), depth)) return *icon;
        }
    }
    return GenericProgramIcon();
}

std::optional<RgbaImage> ExtractFrom(const std::string& given, int n, int depth) {
    if (depth > 2 || n < 0) return std::nullopt;
    const auto found = platform::FindPath(given);
    if (!found || !platform::IsRegularFile(*found)) {
        // A command line (a program on PATH, or one with arguments): its program's icon.
        if (depth > 0 || n != 0) return std::nullopt;
        const std::string program = platform::ProgramOfCommandLine(given);
        if (program.empty()) return std::nullopt;
        return ProgramIcon(program, depth);
    }
    const std::string& path = *found;
    // Windows icons and programs are known by their first bytes, whatever their
    // name; other files are read only when their name says they are pictures.
    const FileSource source(path);
    if (!source.Opened() || source.Size() > MaxIconFileSize) return std::nullopt;
    std::string head;
    source.Read(0, static_cast<std::size_t>(std::min<std::uint64_t>(4, source.Size())), head);
    const bool program = head.compare(0, 2, "MZ") == 0;
    const bool iconFile = head == std::string("\0\0\1\0", 4);
    const std::string ext = LowerExtension(path);
    const bool picture = ext == ".png" || ext == ".xpm" || ext == ".bmp" || ext == ".svg" || ext == ".desktop";
    if (program) return FromIconImage(ReadPeIcon(source, n));
    if (iconFile) return n == 0 ? FromIconImage(ReadIcoFile(source)) : std::nullopt;
    if (!picture) {
        // A program of this system, which holds no icon of its own.
        if (n != 0 || depth > 0 || !platform::IsExecutableFile(path)) return std::nullopt;
        return ProgramIcon(path, depth);
    }
    if (n != 0 || source.Size() > MaxPictureFileSize) return std::nullopt;
    if (ext == ".svg") return RenderSvg(path);
    std::string bytes;
    source.Read(0, static_cast<std::size_t>(source.Size()), bytes);
    if (ext == ".png" || ext == ".xpm" || ext == ".bmp") {
        QImage image;
        if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()),
                                ext == ".png"   ? "PNG"
                                : ext == ".xpm" ? "XPM"
                                                : "BMP"))
            return std::nullopt;
        return Fitted(image);
    }
    return NamedIcon(DesktopIconName(bytes), depth);
}

}  // namespace

std::optional<RgbaImage> ExtractIcon(const std::string& path, int n) { return ExtractFrom(path, n, 0); }

// The theme's generic icon for programs, else one drawn here: a window with a
// prompt in it.
RgbaImage GenericProgramIcon() {
    const QIcon themed = QIcon::fromTheme("application-x-executable");
    if (!themed.isNull()) {
        const QPixmap pixmap = themed.pixmap(PreviewSize, PreviewSize);
        if (!pixmap.isNull()) {
            if (auto fitted = Fitted(pixmap.toImage())) return *fitted;
        }
    }
    QImage canvas(PreviewSize, PreviewSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(64, 64, 64), 1.5));
    painter.setBrush(QColor(236, 236, 236));
    painter.drawRoundedRect(QRectF(3.5, 5.5, 25, 21), 2, 2);
    painter.fillRect(QRectF(4.25, 6.25, 23.5, 4.5), QColor(52, 101, 164));
    painter.setPen(QPen(QColor(40, 40, 40), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(8, 14), QPointF(12, 17.5), QPointF(8, 21)}));
    painter.drawLine(QPointF(14, 21), QPointF(21, 21));
    painter.end();
    return ToPreview(FromQImage(canvas));
}

QImage ToQImage(const RgbaImage& image) {
    QImage out(image.width, image.height, QImage::Format_ARGB32);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) out.setPixel(x, y, image.At(x, y));
    return out;
}

QIcon ProgramGlyphIcon(const QImage& glyph, const std::optional<RgbaImage>& preview, bool fromGlyphFile) {
    const auto shown = [fromGlyphFile](const QImage& image) {
        return fromGlyphFile ? WithTransparentBackground(image) : image;
    };
    QIcon icon(QPixmap::fromImage(shown(glyph)));
    if (!preview) return icon;
    // The glyph files hold no alpha: their colours alone are compared.
    const QImage reduced = ToQImage(GlyphFromPreview(*preview)).convertToFormat(QImage::Format_RGB32);
    if (reduced != glyph.convertToFormat(QImage::Format_RGB32)) return icon;
    QImage large = shown(ToQImage(*preview));
    large.setDevicePixelRatio(static_cast<qreal>(PreviewSize) / GlyphSize);
    icon.addPixmap(QPixmap::fromImage(large));
    return icon;
}

std::string GlyphFilePath(int k) {
    const std::string folder = std::filesystem::path(ButtonsFilePath()).parent_path().string();
    const std::string path = platform::JoinPath(folder, "ICON" + std::to_string(k) + ".DAT");
    const auto found = platform::FindPath(path);
    return found ? *found : path;
}

void WriteGlyphFile(int k, const RgbaImage& preview) {
    const std::string path = GlyphFilePath(k);
    std::error_code ec;
    std::filesystem::create_directories(platform::FilePath(path).parent_path(), ec);
    platform::WriteWholeFile(path, EncodeBmp24(GlyphFromPreview(preview)), "the glyph file");
}

}  // namespace kr
