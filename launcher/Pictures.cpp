// SPDX-License-Identifier: GPL-3.0-or-later
#include "Pictures.h"

#include "AppIcons.h"
#include "Marquee.h"
#include "ProjectInfo.h"

#include <QIcon>
#include <QIconEngine>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace kr {

// A bevel that shows only its left line (a vertical divider), lowered.
void LeftLineBevel::paintEvent(QPaintEvent*) {
    // A dark line beside a light one reads as a groove. Both colours come from the widget's
    // palette, and as QFrame's own painting is not called, a frame style set on the widget does
    // not show.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(0, 0, 0, height() - 1);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(1, 0, 1, height() - 1);
}

namespace {

// The corners lie on half pixels so that the centre of a one-pixel pen falls on a pixel's centre
// and the line fills whole pixels of the 16 x 16 grid. The pen and brush stay changed, so a caller
// sets its own before it draws more.
void DrawPage(QPainter& p) {
    p.setPen(QColor(64, 64, 64));
    p.setBrush(Qt::white);
    QPainterPath page;
    page.moveTo(2.5, 1.5);
    page.lineTo(9.5, 1.5);
    page.lineTo(12.5, 4.5);
    page.lineTo(12.5, 14.5);
    page.lineTo(2.5, 14.5);
    page.closeSubpath();
    p.drawPath(page);
    p.drawLine(QPointF(9.5, 1.5), QPointF(9.5, 4.5));
    p.drawLine(QPointF(9.5, 4.5), QPointF(12.5, 4.5));
}

// Both ends are included and every second row is drawn: from 6 to 12 gives rows 6, 8, 10 and 12.
void DrawLines(QPainter& p, int from, int to) {
    p.setPen(QColor(0, 0, 160));
    for (int y = from; y <= to; y += 2) p.drawLine(4, y, 10, y);
}

// The flap of an open folder is drawn last because it has to cover the lower part of the body. It
// leans: its top edge runs from 3.5 to 15.5, its bottom edge from 1.5 to 13.5.
void DrawFolder(QPainter& p, bool open) {
    p.setPen(QColor(120, 90, 0));
    p.setBrush(QColor(240, 200, 60));
    p.drawRect(QRectF(1.5, 4.5, 12, 9));
    p.drawRect(QRectF(1.5, 2.5, 5, 2));
    if (open) {
        p.setBrush(QColor(255, 230, 120));
        QPolygonF flap;
        flap << QPointF(3.5, 7.5) << QPointF(15.5, 7.5) << QPointF(13.5, 13.5) << QPointF(1.5, 13.5);
        p.drawPolygon(flap);
    }
}

}  // namespace

// As a default argument this is evaluated anew at each call that leaves the ratio out.
// primaryScreen() gives null when there is no screen, hence the test.
qreal ScreenPixelRatio() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1.0;
}

QPixmap BlankPixmap(const QSize& size, qreal ratio) {
    // The product is rounded to whole pixels: 16 x 16 at ratio 1.25 gives 20 x 20.
    QPixmap pixmap(size * ratio);
    // Set before a painter is opened, so that the painter takes logical coordinates and scales
    // them itself.
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap's contents are undefined, so without this fill the parts a glyph leaves bare
    // would show garbage.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap DrawGlyph(Glyph glyph, qreal ratio) {
    QPixmap pixmap = BlankPixmap(QSize(16, 16), ratio);
    QPainter p(&pixmap);
    // Each value of Glyph has a case and there is no default, so a compiler that warns about
    // unhandled values points here when one is added. A value without a case would give an empty,
    // transparent picture.
    switch (glyph) {
    case Glyph::Maps: {  // a folded map with a route
        p.setPen(QColor(60, 60, 60));
        const QColor panels[] = {QColor(120, 190, 110), QColor(230, 210, 140), QColor(120, 190, 110)};
        for (int i = 0; i < 3; ++i) {
            QPolygonF panel;
            const double x = 1.5 + i * 4.5;
            // The outer panels get top 2.5, and both their upper corners come out at 2.5, so they
            // stand level. The middle one gets top 1.5 and its right corner 3.5 - 0 = 3.5, so it
            // slants down by 2.
            const double top = (i % 2 == 0) ? 2.5 : 1.5;
            panel << QPointF(x, top) << QPointF(x + 4.5, 3.5 - (top - 1.5)) << QPointF(x + 4.5, 14.5 - (top - 1.5))
                  << QPointF(x, top + 11);
            p.setBrush(panels[i]);
            p.drawPolygon(panel);
        }
        p.setPen(QPen(QColor(200, 0, 0), 1.2));
        p.drawLine(QPointF(3, 11), QPointF(7, 7));
        p.drawLine(QPointF(7, 7), QPointF(12, 9));
        break;
    }
    case Glyph::EditAutoexec:
    case Glyph::EditConfig: {  // a page with lines and a letter tab: A for autoexec.cfg, C for config.cfg
        DrawPage(p);
        DrawLines(p, 6, 12);
        const QColor tab = glyph == Glyph::EditAutoexec ? QColor(190, 30, 30) : QColor(30, 120, 30);
        // darker(140) divides the brightness by 1.4, so the border follows the tab's own colour.
        p.setPen(tab.darker(140));
        p.setBrush(tab);
        p.drawRoundedRect(QRectF(7.5, 7.5, 8, 8), 1.5, 1.5);
        p.setPen(Qt::white);
        QFont font = p.font();
        // The size is given in pixels, not points, so the letter fits its 8-pixel tab whatever the
        // screen's font resolution.
        font.setPixelSize(8);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(7.5, 7.5, 8.5, 8.5), Qt::AlignCenter, glyph == Glyph::EditAutoexec ? "A" : "C");
        break;
    }
    case Glyph::Explorer: {  // a folder with an arrow out of it: open it in the file manager
        DrawFolder(p, false);
        p.setPen(QPen(QColor(0, 70, 170), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(8.5, 10.5), QPointF(14, 5));
        p.drawLine(QPointF(10, 5), QPointF(14, 5));
        p.drawLine(QPointF(14, 5), QPointF(14, 9));
        break;
    }
    case Glyph::ChoosePath:
        DrawFolder(p, true);
        break;
    case Glyph::ViewDocs:  // a page under a magnifying glass
        DrawPage(p);
        DrawLines(p, 6, 12);
        p.setPen(QPen(QColor(40, 40, 40), 1.5));
        // The alpha of 180 lets the lines of the page show through the lens.
        p.setBrush(QColor(200, 230, 255, 180));
        p.drawEllipse(QRectF(6.5, 6.5, 6, 6));
        // The lens has its centre at 9.5, 9.5 and a radius of 3, so on the diagonal its edge is
        // near 11.6. The handle starts just outside it, at 12.
        p.drawLine(QPointF(12, 12), QPointF(15, 15));
        break;
    case Glyph::New:  // a page with a plus
        DrawPage(p);
        p.setPen(QPen(QColor(0, 140, 0), 2));
        p.drawLine(QPointF(7.5, 6), QPointF(7.5, 13));
        p.drawLine(QPointF(4, 9.5), QPointF(11, 9.5));
        break;
    case Glyph::Rename: {  // a text cursor over "ab", in the buttons' text colour
        // The palette is read at the moment of drawing, so the application's colours must be set
        // before the glyph is first drawn.
        p.setPen(QApplication::palette().color(QPalette::ButtonText));
        QFont font = p.font();
        font.setPixelSize(9);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(0, 3, 11, 10), Qt::AlignCenter, "ab");
        p.drawLine(12, 2, 12, 14);
        p.drawLine(10, 2, 14, 2);
        p.drawLine(10, 14, 14, 14);
        break;
    }
    case Glyph::Copy:  // a page over another
        p.save();
        p.translate(-2, -2);
        DrawPage(p);
        // Drops the first shift. Without it the two would cancel out and the second page would lie
        // 2 pixels from the first instead of 4.
        p.restore();
        p.translate(2, 2);
        DrawPage(p);
        break;
    case Glyph::Delete:  // a red cross
        p.setPen(QPen(QColor(200, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    case Glyph::Demos: {  // a film strip with a play mark
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(70, 70, 80));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(235, 235, 235));
        for (int i = 0; i < 4; ++i) {
            // The holes start at 2.5, 5.7, 8.9 and 12.1; the last ends at 13.7, inside the strip's
            // right edge at 14.5.
            p.drawRect(QRectF(2.5 + i * 3.2, 3.3, 1.6, 1.4));
            p.drawRect(QRectF(2.5 + i * 3.2, 11.3, 1.6, 1.4));
        }
        p.setBrush(QColor(220, 60, 40));
        p.drawPolygon(QPolygonF({QPointF(6, 5.5), QPointF(11, 8), QPointF(6, 10.5)}));
        break;
    }
    }
    return pixmap;
}

QPixmap DrawDirectoryIcon(bool open, qreal ratio) {
    QPixmap pixmap = BlankPixmap(QSize(16, 16), ratio);
    QPainter p(&pixmap);
    DrawFolder(p, open);
    return pixmap;
}

QImage WithTransparentBackground(const QImage& glyph) {
    // This format holds each pixel as one QRgb with the colour not multiplied by alpha, which both
    // the exact comparison and the cast of the rows below depend on. A null picture stays null and
    // is returned before a pixel is read.
    QImage image = glyph.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return image;
    const QRgb background = image.pixel(0, image.height() - 1);
    // A picture of one colour alone stays: the button would be empty.
    bool oneColour = true;
    // Both loops stop at the first pixel that differs, so most pictures need only a short look.
    for (int y = 0; y < image.height() && oneColour; ++y)
        for (int x = 0; x < image.width() && oneColour; ++x) oneColour = image.pixel(x, y) == background;
    if (oneColour) return image;
    // Equal pixels are cleared wherever they lie, so an area of the background's colour enclosed
    // by the drawing becomes transparent too.
    for (int y = 0; y < image.height(); ++y) {
        // scanLine() detaches the data when it is shared, so the caller's picture is not changed
        // even if the conversion had nothing to convert.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] == background) row[x] = qRgba(0, 0, 0, 0);
    }
    return image;
}

namespace {

// A glyph drawn the first time a button paints it, not while the window is
// made: the window maps first. Every picture, the disabled one too, comes
// from the icon of the drawn glyph.
class GlyphIconEngine final : public QIconEngine {
public:
    explicit GlyphIconEngine(Glyph glyph) : glyph_(glyph) {}

    // Only the glyph is passed on: a copy makes its own picture when it first needs one.
    QIconEngine* clone() const override { return new GlyphIconEngine(glyph_); }
    QString key() const override { return QStringLiteral("KestruneGlyph"); }
    // Answered without Drawn(), as are the two size questions below, so that asking about the icon
    // does not make it draw.
    bool isNull() override { return false; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {GlyphSize}; }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        // The answer is a square that fits the request and is at most 16 wide: 32 x 32 gives 16 x
        // 16, and 12 x 20 gives 12 x 12.
        return GlyphSize.scaled(size, Qt::KeepAspectRatio).boundedTo(GlyphSize);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return Drawn().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // The scale goes to QIcon as the device pixel ratio, which comes before the mode in this
        // overload.
        return Drawn().pixmap(size, scale, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        Drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

private:
    static constexpr QSize GlyphSize{16, 16};

    // drawn_ is null until the first call, which draws the glyph at the primary screen's ratio of
    // that moment; later calls reuse it. Since it makes a QPixmap, it belongs on the GUI thread.
    const QIcon& Drawn() {
        if (drawn_.isNull()) drawn_ = QIcon(DrawGlyph(glyph_));
        return drawn_;
    }

    Glyph glyph_;
    QIcon drawn_;
};

}  // namespace

void SetGlyph(QToolButton* button, Glyph glyph) {
    // QIcon takes ownership of the engine, so it is not deleted here.
    button->setIcon(QIcon(new GlyphIconEngine(glyph)));
    button->setIconSize(QSize(16, 16));
}

// The decorative picture: two computers joined by a network cable.
void PaintNetworkPicture(QPainter& p, const QSize& size) {
    p.setRenderHint(QPainter::Antialiasing);
    // The two factors may differ, and they stretch pen widths and text as well. The scale is not
    // undone, so the caller should pass a painter it needs for nothing else, as PictureBox does.
    p.scale(size.width() / 80.0, size.height() / 110.0);  // drawn on an 80 x 110 grid, stretched into the frame

    QLinearGradient back(0, 0, 0, 110);
    back.setColorAt(0, QColor(24, 32, 48));
    back.setColorAt(1, QColor(60, 44, 30));
    p.fillRect(QRectF(0, 0, 80, 110), back);

    // the cable between the two machines, with a packet on its way
    p.setPen(QPen(QColor(230, 200, 60), 2));
    QPainterPath cable;
    cable.moveTo(22, 40);
    cable.cubicTo(22, 58, 58, 52, 58, 72);
    // drawPath would fill the open curve with any brush that is set.
    p.setBrush(Qt::NoBrush);
    p.drawPath(cable);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 120, 40));
    p.drawEllipse(cable.pointAtPercent(0.55), 3, 3);

    // x and y are the monitor's top left corner; the case reaches 2 units beyond it on either side
    // and ends 33 below y.
    auto computer = [&p](double x, double y, const QColor& screen) {
        p.setPen(QPen(QColor(10, 10, 10), 1));
        p.setBrush(QColor(180, 176, 168));
        p.drawRoundedRect(QRectF(x, y, 30, 22), 2, 2);  // monitor
        p.setBrush(screen);
        p.drawRect(QRectF(x + 3, y + 3, 24, 16));  // screen
        p.setBrush(QColor(150, 146, 138));
        p.drawRect(QRectF(x + 11, y + 22, 8, 4));  // foot
        p.drawRect(QRectF(x - 2, y + 26, 34, 7));  // case
    };
    // The computers are painted after the cable so that they hide its ends: 22, 40 lies in the
    // case of this one, and 58, 72 in the screen of the other.
    computer(7, 10, QColor(40, 110, 60));
    computer(43, 66, QColor(40, 70, 140));

    p.setPen(QColor(220, 220, 220));
    QFont small = p.font();
    small.setPixelSize(9);
    p.setFont(small);
    p.drawText(QRectF(0, 96, 80, 12), Qt::AlignCenter, "26000");
}

// The decorative picture: a fighter in his coloured armour before a dark gate.
void PaintPlayerPicture(QPainter& p, const QSize& size) {
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width(), h = size.height();
    p.scale(w / 100.0, h / 120.0);  // drawn on a 100 x 120 grid, stretched into the frame

    QLinearGradient sky(0, 0, 0, 120);
    sky.setColorAt(0, QColor(40, 30, 22));
    sky.setColorAt(1, QColor(96, 70, 44));
    p.fillRect(QRectF(0, 0, 100, 120), sky);

    // the gate
    QPainterPath gate;
    gate.moveTo(18, 120);
    gate.lineTo(18, 40);
    // Qt counts angles anticlockwise from the right, so 180 is the arc's left end, 18, 40, where
    // the line before it stopped. The negative sweep leads over the top to 82, 40; a positive one
    // would sag below.
    gate.arcTo(QRectF(18, 14, 64, 52), 180, -180);
    gate.lineTo(82, 120);
    p.fillPath(gate, QColor(22, 16, 12));
    p.setPen(QPen(QColor(140, 110, 70), 2));
    p.drawPath(gate);

    // the floor
    p.fillRect(QRectF(0, 104, 100, 16), QColor(70, 54, 36));
    p.setPen(QPen(QColor(50, 38, 26), 1));
    // The last line starts at 98 and ends at 105, beyond the grid, where the widget's edge cuts it
    // off.
    for (int x = 0; x < 100; x += 14) p.drawLine(QPointF(x, 104), QPointF(x + 7, 120));

    // the fighter
    p.setPen(QPen(QColor(20, 14, 10), 1.2));
    p.setBrush(QColor(112, 0, 0));  // red uniform top
    p.drawRoundedRect(QRectF(38, 46, 24, 30), 4, 4);
    p.setBrush(QColor(0, 8, 239));  // blue pants
    p.drawRect(QRectF(40, 76, 9, 26));
    p.drawRect(QRectF(51, 76, 9, 26));
    p.setBrush(QColor(60, 60, 64));  // boots
    // Painted over the trousers, which reach down to 102, and ending at 104, where the floor
    // begins.
    p.drawRect(QRectF(38, 98, 12, 6));
    p.drawRect(QRectF(50, 98, 12, 6));
    p.setBrush(QColor(208, 176, 140));  // head
    p.drawEllipse(QRectF(42, 28, 16, 18));
    p.setBrush(QColor(90, 90, 96));  // helmet
    // drawChord takes sixteenths of a degree, so 180 * 16 is the upper half of the ellipse.
    p.drawChord(QRectF(41, 26, 18, 16), 0, 180 * 16);
    p.setBrush(QColor(112, 0, 0));  // arms
    p.drawRect(QRectF(31, 48, 7, 22));
    p.drawRect(QRectF(62, 48, 7, 22));
    p.setBrush(QColor(120, 120, 128));  // the axe
    p.drawRect(QRectF(68, 36, 3, 40));
    QPainterPath blade;
    blade.moveTo(71, 38);
    blade.quadTo(84, 42, 80, 54);
    blade.lineTo(71, 48);
    blade.closeSubpath();
    p.drawPath(blade);
}

// Unlike the two pictures above, this one does not scale: it paints in fixed logical pixels, and
// the caller's paint device has to carry the ratio.
void PaintAboutPicture(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    // A night sky over a dark stone floor.
    QLinearGradient sky(0, 0, 0, 298);
    sky.setColorAt(0.0, QColor(18, 22, 40));
    sky.setColorAt(0.62, QColor(58, 40, 52));
    sky.setColorAt(1.0, QColor(26, 20, 18));
    p.fillRect(QRect(0, 0, 378, 298), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 34, 30));
    p.drawRect(QRectF(0, 236, 378, 62));
    p.setPen(QColor(60, 52, 46));
    // Starting left of the picture lets the first slanted line, from -20 to 10, enter at the lower
    // left corner, which would otherwise stay bare.
    for (int x = -20; x < 378; x += 38) p.drawLine(QPointF(x, 236), QPointF(x + 30, 298));
    p.drawLine(QPointF(0, 258), QPointF(378, 258));

    // The emblem: a rune stone with a K cut into it, glowing at its edges.
    const QPointF centre(300, 118);
    QRadialGradient glow(centre, 70);
    glow.setColorAt(0.0, QColor(255, 150, 40, 140));
    glow.setColorAt(1.0, QColor(255, 150, 40, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    // The circle has the gradient's radius of 70, where the alpha reaches 0, so no rim shows. The
    // stone then covers the middle and leaves the glow around it.
    p.drawEllipse(centre, 70, 70);
    QPainterPath stone;
    stone.moveTo(270, 190);
    stone.lineTo(262, 90);
    // The control point is not touched: the top of the curve lies halfway between 90 and 40, at
    // 65.
    stone.quadTo(300, 40, 338, 90);
    stone.lineTo(330, 190);
    stone.closeSubpath();
    QLinearGradient rock(262, 60, 338, 190);
    rock.setColorAt(0.0, QColor(120, 116, 124));
    rock.setColorAt(1.0, QColor(62, 58, 66));
    p.setBrush(rock);
    p.setPen(QPen(QColor(30, 28, 34), 2));
    p.drawPath(stone);
    QPen rune(QColor(255, 176, 64), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(rune);
    p.drawLine(QPointF(288, 84), QPointF(288, 168));
    p.drawLine(QPointF(316, 90), QPointF(290, 126));
    p.drawLine(QPointF(290, 126), QPointF(318, 166));

    // The name and the version.
    QFont title("Sans Serif");
    title.setPixelSize(44);
    title.setBold(true);
    p.setFont(title);
    // The shadow: the same word in half-transparent black, 2 pixels right and down, painted first
    // so that the light one lies over it.
    p.setPen(QColor(0, 0, 0, 160));
    p.drawText(QPointF(22, 96), "Kestrune");
    p.setPen(QColor(236, 224, 200));
    p.drawText(QPointF(20, 94), "Kestrune");
    QFont small("Sans Serif");
    small.setPixelSize(14);
    p.setFont(small);
    p.setPen(QColor(255, 176, 64));
    // The texts are joined at compile time, so the macro has to expand to a string literal.
    p.drawText(QPointF(22, 120), "Version " KR_KESTRUNE_VERSION);
    p.setPen(QColor(200, 192, 180));
    small.setPixelSize(12);
    p.setFont(small);
    p.drawText(QPointF(22, 150), "The launcher for Quake");
    p.drawText(QPointF(22, 166), "and its source ports.");
    p.drawText(QPointF(22, 200), "Click elsewhere to close this box.");

    // The home-page line, inside the link strip (7..238 x 273..292).
    QFont link("Sans Serif");
    link.setPixelSize(13);
    link.setUnderline(true);
    p.setFont(link);
    p.setPen(QColor(120, 190, 255));
    p.drawText(QRectF(10, 274, 226, 17), Qt::AlignLeft | Qt::AlignVCenter, "Visit the Kestrune home page");
}

QPixmap DrawAboutPicture(qreal ratio) {
    // The image starts with undefined contents and has no alpha; PaintAboutPicture's first fill
    // covers all 378 x 298 of it.
    QImage image(QSize(378, 298) * ratio, QImage::Format_RGB888);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    PaintAboutPicture(painter);
    // The painter is closed first so that the conversion reads a finished image.
    painter.end();
    return QPixmap::fromImage(image);
}

const QPixmap& AboutPicturePixmap() {
    // Drawn at the first call, which must come after the application object exists because a
    // QPixmap needs it. The ratio of that call is kept, and the reference stays valid until the
    // program ends.
    static const QPixmap picture = DrawAboutPicture(ScreenPixelRatio());
    return picture;
}

// The function must not be empty, as paintEvent calls it untested, and whatever it refers to must
// outlive the widget.
PictureBox::PictureBox(std::function<void(QPainter&, const QSize&)> paint, QWidget* parent)
    : QWidget(parent), paint_(std::move(paint)) {}

void PictureBox::paintEvent(QPaintEvent*) {
    // A fresh painter for each event, so a scale or pen left behind by paint_ does not carry over
    // to the next.
    QPainter painter(this);
    paint_(painter, size());
}

}  // namespace kr

// ---------------------------------------------------------------------------
// The logo: a bronze medallion with the rune of Kestrune (a K of three
// strokes under a kestrel's wing) that turns about its upright axis before a
// dark ember-lit ground.

namespace kr {

namespace {

// Fills the whole of size, which DrawLogoFrame relies on because it does not clear its pixmap.
void DrawLogoGround(QPainter& p, const QSize& size) {
    QLinearGradient ground(0, 0, 0, size.height());
    ground.setColorAt(0.0, QColor(20, 14, 12));
    ground.setColorAt(0.7, QColor(50, 22, 12));
    ground.setColorAt(1.0, QColor(120, 45, 10));
    p.fillRect(QRect(QPoint(0, 0), size), ground);
    // Embers rising from the bottom.
    p.setPen(Qt::NoPen);
    // The places are computed from i alone, so the embers stand still from frame to frame. Ember 1
    // of an 80 high frame lies at x = 6 + 37 = 43 and y = 80 - 4 - 23 = 53; the remainders keep x
    // within 6 to 67.
    for (int i = 0; i < 9; ++i) {
        const double x = 6 + (i * 37) % 62;
        const double y = size.height() - 4 - (i * 23) % 30;
        p.setBrush(QColor(255, 140 + (i * 13) % 90, 40, 170));
        p.drawEllipse(QPointF(x, y), 1.0, 1.0);
    }
}

}  // namespace

QPixmap DrawLogoFrame(int k, qreal ratio) {
    const QSize size(72, 80);
    QPixmap frame(size * ratio);  // opaque: the ground covers every pixel
    frame.setDevicePixelRatio(ratio);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    DrawLogoGround(p, size);
    // A glow behind the medallion that breathes with the turn.
    const double a = k * (2 * M_PI / LogoFrameCount);
    QRadialGradient glow(QPointF(36, 36), 34);
    // The alpha is 150 at a = 0 and at half a turn, and falls to about 90 at the quarters, so the
    // glow swells twice in each turn.
    glow.setColorAt(0.0, QColor(255, 170, 60, 90 + static_cast<int>(60 * std::abs(std::cos(a)))));
    glow.setColorAt(1.0, QColor(255, 120, 20, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(36, 36), 34, 34);
    DrawMedallion(p, QPointF(36, 36), 26, a);
    // The name under it.
    QFont font = p.font();
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(240, 200, 120));
    p.drawText(QRect(0, 64, 72, 14), Qt::AlignCenter, "KESTRUNE");
    p.end();
    return frame;
}

// The pixmap starts out transparent, unlike a logo frame, so whatever PaintProgramIcon leaves bare
// stays see-through.
QPixmap DrawProgramIcon(qreal ratio) {
    QPixmap icon = BlankPixmap(QSize(32, 32), ratio);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    PaintProgramIcon(p);
    return icon;
}

}  // namespace kr
