// SPDX-License-Identifier: GPL-3.0-or-later
// The icons of the program buttons: icon number n of a file as the 32 x 32
// preview, and the 16 x 16 glyph files ICON0.DAT .. ICON4.DAT beside the
// buttons file.
#pragma once

#include "IconReaders.h"

#include <QIcon>
#include <QImage>
#include <optional>
#include <string>

namespace kr {

// Icon number n of a file, laid over white as the 32 x 32 preview; nullopt when
// the file is missing, unreadable or damaged, or holds no icon of that number.
// Windows icon files and programs (.ico: n = 0; .exe, .dll: the n-th icon
// group), pictures (.png, .svg, .xpm, .bmp: n = 0) and desktop entries
// (.desktop: its Icon=, a path or a name of the icon theme; n = 0), and
// programs of this system, by their path or a command line that starts them
// (n = 0: the Icon= of the desktop entry whose Exec runs the program, else
// GenericProgramIcon). A read
// that fails midway (a disk error) throws kr::Error naming the file.
std::optional<RgbaImage> ExtractIcon(const std::string& path, int n);

// The icon theme's generic icon for programs as a 32 x 32 preview, else one of
// our own drawing.
RgbaImage GenericProgramIcon();

QImage ToQImage(const RgbaImage& image);

// A program button's icon: its 16 x 16 glyph and, for screens of more than
// one pixel to the point, the 32 x 32 preview it was made from (drawn at
// ratio 2), where the preview is given and reduces to this very glyph (a
// glyph file written from another source keeps its own picture alone). A
// glyph file's ground is made transparent (in both pictures) as classic
// buttons show it; a glyph drawn from the icon source keeps its white ground.
QIcon ProgramGlyphIcon(const QImage& glyph, const std::optional<RgbaImage>& preview, bool fromGlyphFile);

// The glyph file of button k (0..4) in the buttons file's folder.
std::string GlyphFilePath(int k);

// Writes the glyph of a preview as glyph file k, replacing it; throws kr::Error.
void WriteGlyphFile(int k, const RgbaImage& preview);

}  // namespace kr
