// SPDX-License-Identifier: GPL-3.0-or-later
// The programs' own icons, painted with Qt's painter alone: the windows use
// them, and the build's icon tool (data/make_icons.cpp, built for the build
// machine) draws them into the desktop's icon theme and Windows' .ico files.
#pragma once

#include <QPainter>
#include <QPointF>

namespace kr {

// The logo's bronze medallion of radius r centred at c, seen at angle a
// (radians, 0 = face on): the rune of Kestrune on its face.
void DrawMedallion(QPainter& p, QPointF c, double r, double a);

// Kestrune's icon on a 32 x 32 grid (scale the painter for other sizes): the
// medallion, face on.
void PaintProgramIcon(QPainter& p);

// Tamblor's icon on a 32 x 32 grid: a filing cabinet under a magnifying glass.
void PaintTamblorIcon(QPainter& p);

}  // namespace kr
