// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the programs' icons for the desktop's icon theme, at every size given:
//   make_icons OUTDIR SIZE... writes OUTDIR/SIZExSIZE/apps/net.ondrevik.Kestrune.png
//   and net.ondrevik.Tamblor.png.
// Both are drawn on a 32 x 32 grid and scaled, with smooth edges; Kestrune's is
// the program's own icon, the one its window and tray icon show.
#include "Pictures.h"

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Tamblor: a filing cabinet under a magnifying glass.
void PaintTamblor(QPainter& p) {
    QLinearGradient steel(4, 0, 24, 0);
    steel.setColorAt(0, QColor(210, 214, 220));
    steel.setColorAt(1, QColor(150, 156, 166));
    p.setPen(QPen(QColor(40, 44, 52), 1.0));
    p.setBrush(steel);
    p.drawRoundedRect(QRectF(3.5, 2.5, 20, 27), 2, 2);
    for (int i = 0; i < 3; ++i) {
        const double top = 4.5 + i * 8.5;
        p.setPen(QPen(QColor(90, 96, 106), 0.8));
        p.setBrush(QColor(236, 238, 242));
        p.drawRect(QRectF(5.5, top, 16, 7));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 50, 120));
        p.drawRoundedRect(QRectF(10.5, top + 2.5, 6, 2), 1, 1);
    }
    // The glass: a handle to the lower right, a rimmed lens.
    p.setPen(QPen(QColor(70, 20, 10), 4.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(21.5, 21.5), QPointF(29, 29));
    p.setPen(QPen(QColor(170, 60, 30), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(21.5, 21.5), QPointF(29, 29));
    QRadialGradient lens(14, 13, 9);
    lens.setColorAt(0, QColor(200, 250, 255, 230));
    lens.setColorAt(1, QColor(40, 150, 170, 230));
    p.setPen(QPen(QColor(20, 30, 70), 2.2));
    p.setBrush(lens);
    p.drawEllipse(QPointF(16, 15), 7.5, 7.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(13.2, 12.2), 2.0, 1.4);  // a glint
}

bool Save(const QString& dir, int size, const char* name, const std::function<void(QPainter&)>& paint) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        paint(p);
    }
    const QString folder = QString("%1/%2x%2/apps").arg(dir).arg(size);
    return QDir().mkpath(folder) && image.save(folder + "/" + name, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icons OUTDIR SIZE...\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0 || !Save(dir, size, "net.ondrevik.Kestrune.png", kr::PaintProgramIcon) ||
            !Save(dir, size, "net.ondrevik.Tamblor.png", PaintTamblor)) {
            std::fprintf(stderr, "make_icons: cannot write the %s icons into %s\n", argv[i], argv[1]);
            return 1;
        }
    }
    return 0;
}
