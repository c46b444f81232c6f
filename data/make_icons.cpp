// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the programs' icons at build time, on the machine that builds (a
// Windows build made on Linux builds this tool for Linux first):
//   make_icons OUTDIR SIZE...  writes OUTDIR/SIZExSIZE/apps/net.ondrevik.Kestrune.png
//                              and net.ondrevik.Tamblor.png, the desktop's icon theme;
//   make_icons --ico OUTDIR    writes OUTDIR/kestrune.ico and tamblor.ico, the
//                              icons of the Windows programs (16 to 48 pixels and
//                              64 as pixels, 256 as PNG).
// Both are drawn on a 32 x 32 grid and scaled, with smooth edges; Kestrune's is
// the program's own icon, the one its window and tray icon show.
#include "AppIcons.h"
#include "IcoFile.h"

#include <QBuffer>
#include <QDir>
#include <QSaveFile>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace {

using Painter = std::function<void(QPainter&)>;

QImage Draw(int size, const Painter& paint) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        paint(p);
    }
    return image;
}

bool SavePng(const QString& dir, int size, const char* name, const Painter& paint) {
    const QString folder = QString("%1/%2x%2/apps").arg(dir).arg(size);
    return QDir().mkpath(folder) && Draw(size, paint).save(folder + "/" + name, "PNG");
}

// The sizes Windows shows an icon at (with 20 and 40 for 125 % screens).
kr::IconImage IcoImage(int size, const Painter& paint) {
    const QImage image = Draw(size, paint).convertToFormat(QImage::Format_ARGB32);  // straight alpha, as .ico keeps it
    kr::IconImage icon{{size, size, {}}, {}};
    if (size == 256) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        icon.png = png.toStdString();
        return icon;
    }
    for (int y = 0; y < size; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        icon.image.pixels.insert(icon.image.pixels.end(), line, line + size);
    }
    return icon;
}

bool SaveIco(const QString& path, const Painter& paint) {
    std::vector<kr::IconImage> images;
    for (int size : {16, 20, 24, 32, 40, 48, 64, 256}) images.push_back(IcoImage(size, paint));
    const std::string bytes = kr::EncodeIco(images);
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()) &&
           file.commit();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icons OUTDIR SIZE... | make_icons --ico OUTDIR\n");
        return 2;
    }
    try {
        if (std::string(argv[1]) == "--ico") {
            const QString dir = QString::fromLocal8Bit(argv[2]);
            if (!QDir().mkpath(dir) || !SaveIco(dir + "/kestrune.ico", kr::PaintProgramIcon) ||
                !SaveIco(dir + "/tamblor.ico", kr::PaintTamblorIcon)) {
                std::fprintf(stderr, "make_icons: cannot write the .ico files into %s\n", argv[2]);
                return 1;
            }
            return 0;
        }
        const QString dir = QString::fromLocal8Bit(argv[1]);
        for (int i = 2; i < argc; ++i) {
            const int size = std::atoi(argv[i]);
            if (size <= 0 || !SavePng(dir, size, "net.ondrevik.Kestrune.png", kr::PaintProgramIcon) ||
                !SavePng(dir, size, "net.ondrevik.Tamblor.png", kr::PaintTamblorIcon)) {
                std::fprintf(stderr, "make_icons: cannot write the %s icons into %s\n", argv[i], argv[1]);
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_icons: %s\n", e.what());
        return 1;
    }
    return 0;
}
