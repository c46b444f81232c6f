// SPDX-License-Identifier: GPL-3.0-or-later
// The launcher's pictures, all drawn by our own code: the speed buttons'
// glyphs, the dialogs' decorative pictures, and the divider bevel.
#pragma once

#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <functional>

class QPainter;
class QToolButton;

namespace kr {

// The pictures are drawn for a device pixel ratio: at ratio 2 a 16 x 16
// picture has 32 x 32 pixels, drawn by the painter at that density, so it
// stays sharp where the screen is scaled. Their sizes are given in logical
// pixels (QPixmap::deviceIndependentSize).

// The primary screen's device pixel ratio (1 without a screen).
qreal ScreenPixelRatio();
// A transparent pixmap of a logical size, drawn for ratio.
QPixmap BlankPixmap(const QSize& size, qreal ratio);

// The glyphs of the speed buttons, 16 x 16.
enum class Glyph { Maps, EditAutoexec, EditConfig, Explorer, ViewDocs, ChoosePath, New, Rename, Delete, Copy, Demos };

QPixmap DrawGlyph(Glyph glyph, qreal ratio = ScreenPixelRatio());
// A glyph as classic buttons show it: every pixel of the bottom-left pixel's
// colour is transparent, so the button's face shows through (a picture of
// that one colour alone stays as it is).
QImage WithTransparentBackground(const QImage& glyph);

// Shows a glyph on a speed button; the disabled picture comes from the icon.
void SetGlyph(QToolButton* button, Glyph glyph);

// The folders of the directory list, 16 x 16: open (the path down to the
// current directory) or closed (its sub-directories).
QPixmap DrawDirectoryIcon(bool open, qreal ratio = ScreenPixelRatio());

// The client dialog's picture: two computers joined by a network cable.
void PaintNetworkPicture(QPainter& p, const QSize& size);
// The player dialog's picture: a fighter in his coloured armour before a dark gate.
void PaintPlayerPicture(QPainter& p, const QSize& size);

// The About picture, 378 x 298: the program's name and version, and along its
// lower left the home-page line (inside 7..238 x 273..292).
void PaintAboutPicture(QPainter& p);
// The About picture as an opaque 24-bit pixmap.
QPixmap DrawAboutPicture(qreal ratio);
// The same for the screen, drawn once.
const QPixmap& AboutPicturePixmap();

// A control that shows a picture painted to its size.
class PictureBox : public QWidget {
public:
    PictureBox(std::function<void(QPainter&, const QSize&)> paint, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QPainter&, const QSize&)> paint_;
};

// A bevel that shows only its left line (a vertical divider), lowered.
class LeftLineBevel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kr

// Logo and program icon (the main window's animation and its tray icon).
namespace kr {

// Picture k of the turning logo's LogoFrameCount (Marquee.h), 72 x 80 and opaque.
QPixmap DrawLogoFrame(int k, qreal ratio = ScreenPixelRatio());
// The program's icon, 32 x 32: the logo's medallion, face on (PaintProgramIcon
// of AppIcons.h).
QPixmap DrawProgramIcon(qreal ratio = ScreenPixelRatio());

}  // namespace kr
