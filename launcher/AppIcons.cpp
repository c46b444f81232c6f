// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppIcons.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace kr {

namespace {

// The rune on a face of radius r centred at the origin.
void DrawRune(QPainter& p, double r, const QColor& colour) {
    QPen pen(colour, r * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // Without this the wing's open path would be filled with the brush of the face.
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(-0.3 * r, -0.55 * r), QPointF(-0.3 * r, 0.6 * r));
    p.drawLine(QPointF(-0.25 * r, 0.05 * r), QPointF(0.35 * r, -0.5 * r));
    p.drawLine(QPointF(-0.1 * r, -0.08 * r), QPointF(0.38 * r, 0.58 * r));
    // The wing above it.
    QPainterPath wing;
    wing.moveTo(-0.55 * r, -0.62 * r);
    wing.quadTo(0.0, -0.95 * r, 0.55 * r, -0.7 * r);
    pen.setWidthF(r * 0.08);
    // The painter holds its own copy of the pen, so the new width counts only once the pen is set
    // again.
    p.setPen(pen);
    p.drawPath(wing);
}

}  // namespace

// The medallion seen at angle a (radians, 0 = face on) centred at c.
void DrawMedallion(QPainter& p, QPointF c, double r, double a) {
    const double squeeze = std::cos(a);
    const bool front = squeeze >= 0;
    // Edge on, the cosine is 0; the floor keeps a thin sliver visible and the divisions by w below
    // finite.
    const double w = std::max(std::abs(squeeze), 0.06);
    const double rim = r * 0.14 * std::abs(std::sin(a));  // the edge seen as the coin turns
    p.save();
    p.translate(c);
    // The edge: a darker copy of the disc, shifted toward the turning side.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 52, 18));
    // The sign of the sine picks the side on which the edge shows. At a = 0 the shift is 0 and the
    // face covers the edge.
    const double shift = (std::sin(a) >= 0 ? 1 : -1) * rim;
    p.drawEllipse(QPointF(shift, 0), r * w, r);
    // Fills the gap between the shifted disc and the face at top and bottom. The min and abs keep
    // the width positive when shift is negative.
    p.drawRect(QRectF(std::min(0.0, shift), -r, std::abs(shift), 2 * r));
    // The face.
    p.scale(w, 1.0);
    QRadialGradient face(QPointF(-0.35 * r, -0.4 * r), 1.6 * r);
    if (front) {
        face.setColorAt(0.0, QColor(255, 226, 140));
        face.setColorAt(0.5, QColor(205, 140, 50));
        face.setColorAt(1.0, QColor(120, 70, 20));
    } else {
        face.setColorAt(0.0, QColor(190, 140, 90));
        face.setColorAt(1.0, QColor(90, 55, 25));
    }
    p.setBrush(face);
    // Dividing by w cancels the horizontal scale, so the outline stays 1.2 wide at the left and
    // right sides.
    p.setPen(QPen(QColor(70, 40, 10), 1.2 / w));
    p.drawEllipse(QPointF(0, 0), r, r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 235, 180, front ? 160 : 70), 1.0 / w));
    p.drawEllipse(QPointF(0, 0), r * 0.84, r * 0.84);
    if (front) {
        // At 0.8 r the rune stays inside the ring drawn at 0.84 r.
        DrawRune(p, r * 0.8, QColor(80, 30, 10));
    } else {
        p.setPen(QPen(QColor(70, 40, 15), r * 0.06));
        p.drawEllipse(QPointF(0, 0), r * 0.45, r * 0.45);
    }
    // Also undoes the pen and brush changes made in DrawRune.
    p.restore();
}

// On the 32-unit grid a radius of 15 around 16 leaves one unit of margin for the outline.
void PaintProgramIcon(QPainter& p) { DrawMedallion(p, QPointF(16, 16), 15, 0.0); }

void PaintTamblorIcon(QPainter& p) {
    QLinearGradient steel(4, 0, 24, 0);
    steel.setColorAt(0, QColor(210, 214, 220));
    steel.setColorAt(1, QColor(150, 156, 166));
    p.setPen(QPen(QColor(40, 44, 52), 1.0));
    p.setBrush(steel);
    p.drawRoundedRect(QRectF(3.5, 2.5, 20, 27), 2, 2);
    for (int i = 0; i < 3; ++i) {
        // The tops fall at 4.5, 13 and 21.5; with a height of 7 the last ends at 28.5, inside the
        // body that ends at 29.5.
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
    // The same line is drawn twice, 4.2 wide and then 2.4, which leaves a dark border of 0.9 on
    // each side.
    p.drawLine(QPointF(21.5, 21.5), QPointF(29, 29));
    p.setPen(QPen(QColor(170, 60, 30), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(21.5, 21.5), QPointF(29, 29));
    QRadialGradient lens(14, 13, 9);
    lens.setColorAt(0, QColor(200, 250, 255, 230));
    // An alpha of 230 lets the drawers show faintly through the lens.
    lens.setColorAt(1, QColor(40, 150, 170, 230));
    p.setPen(QPen(QColor(20, 30, 70), 2.2));
    p.setBrush(lens);
    p.drawEllipse(QPointF(16, 15), 7.5, 7.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawEllipse(QPointF(13.2, 12.2), 2.0, 1.4);  // a glint
}

}  // namespace kr
