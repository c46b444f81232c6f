// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures on screens of more than one pixel to the point: drawn for
// ratio 2 they keep their logical size, have twice the pixels each way, and
// are drawn at that density, not enlarged (an enlargement consists of 2 x 2
// blocks of one colour); reduced again they are the ratio-1 picture. The
// program buttons take the larger picture from the glyph's own icon source.
#include "ButtonIcons.h"
#include "Pictures.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Whether some 2 x 2 block of the image holds more than one colour.
bool HasMixedBlock(const QImage& image) {
    for (int y = 0; y + 1 < image.height(); y += 2)
        for (int x = 0; x + 1 < image.width(); x += 2) {
            const QRgb first = image.pixel(x, y);
            if (image.pixel(x + 1, y) != first || image.pixel(x, y + 1) != first || image.pixel(x + 1, y + 1) != first)
                return true;
        }
    return false;
}

// The mean difference per colour channel (0..255) between the ratio-1
// picture and the ratio-2 picture reduced by averaging its 2 x 2 blocks.
double MeanDifference(const QImage& small, const QImage& large) {
    const QImage a = small.convertToFormat(QImage::Format_ARGB32);
    const QImage b = large.convertToFormat(QImage::Format_ARGB32);
    double total = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int shift = 0; shift <= 24; shift += 8) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) sum += (b.pixel(2 * x + dx, 2 * y + dy) >> shift) & 0xFF;
                total += std::abs(static_cast<int>((a.pixel(x, y) >> shift) & 0xFF) - sum / 4.0);
            }
    return total / (a.width() * a.height() * 4.0);
}

struct Picture {
    std::string name;
    QSize logical;
    std::function<QPixmap(qreal)> draw;
};

std::vector<Picture> Pictures() {
    std::vector<Picture> pictures = {
        {"logo frame 0", {72, 80}, [](qreal r) { return kr::DrawLogoFrame(0, r); }},
        {"logo frame 7", {72, 80}, [](qreal r) { return kr::DrawLogoFrame(7, r); }},
        {"program icon", {32, 32}, [](qreal r) { return kr::DrawProgramIcon(r); }},
        {"About picture", {378, 298}, [](qreal r) { return kr::DrawAboutPicture(r); }},
        {"open folder", {16, 16}, [](qreal r) { return kr::DrawDirectoryIcon(true, r); }},
    };
    using kr::Glyph;
    for (Glyph glyph : {Glyph::Maps, Glyph::EditAutoexec, Glyph::EditConfig, Glyph::Explorer, Glyph::ViewDocs,
                        Glyph::ChoosePath, Glyph::New, Glyph::Rename, Glyph::Delete, Glyph::Copy, Glyph::Demos})
        pictures.push_back({"glyph " + std::to_string(static_cast<int>(glyph)), {16, 16}, [glyph](qreal r) {
                                return kr::DrawGlyph(glyph, r);
                            }});
    return pictures;
}

TEST(Pictures, DrawnAtTwiceTheDensityForRatioTwo) {
    for (const Picture& picture : Pictures()) {
        SCOPED_TRACE(picture.name);
        const QPixmap one = picture.draw(1.0), two = picture.draw(2.0);
        EXPECT_EQ(one.size(), picture.logical);
        EXPECT_EQ(one.deviceIndependentSize(), QSizeF(picture.logical));
        EXPECT_EQ(two.size(), picture.logical * 2);
        EXPECT_EQ(two.deviceIndependentSize(), QSizeF(picture.logical));
        EXPECT_EQ(two.hasAlphaChannel(), one.hasAlphaChannel());
        EXPECT_TRUE(HasMixedBlock(two.toImage())) << "a plain enlargement";
        // The same drawing, in the same place. Measured: the logo, the icons
        // and the About picture differ from their ratio-1 drawing by less than
        // 6, the small glyphs by up to 16 (their one-pixel lines fall on other
        // pixels); from another of these pictures they differ by 42 to 91.
        EXPECT_LT(MeanDifference(one.toImage(), two.toImage()), 25.0);
    }
}

// The logo's frames differ from each other at every ratio (it turns).
TEST(Pictures, LogoFramesAtRatioTwoDifferAndAreOpaque) {
    const QPixmap first = kr::DrawLogoFrame(0, 2.0);
    EXPECT_NE(first.toImage(), kr::DrawLogoFrame(6, 2.0).toImage());
    EXPECT_FALSE(first.hasAlphaChannel());
}

// A preview with detail finer than the glyph: a one-pixel checkerboard in
// its middle, over white.
kr::RgbaImage FinePreview() {
    kr::RgbaImage preview;
    preview.width = preview.height = kr::PreviewSize;
    preview.pixels.assign(kr::PreviewSize * kr::PreviewSize, 0xFFFFFFFFu);
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            if ((x + y) % 2 == 0) preview.pixels[static_cast<std::size_t>(y) * kr::PreviewSize + x] = 0xFF0000C0u;
    return preview;
}

TEST(ProgramGlyphIcon, TakesTheLargerPictureOnlyFromTheGlyphsOwnSource) {
    const kr::RgbaImage preview = FinePreview();
    const QImage glyph = kr::ToQImage(kr::GlyphFromPreview(preview)).convertToFormat(QImage::Format_RGB888);
    kr::RgbaImage other = preview;
    other.pixels[0] = 0xFF000000u;  // another picture: its glyph differs in one corner
    struct Case {
        const char* name;
        std::optional<kr::RgbaImage> source;
        bool fromGlyphFile;
        bool large;
    };
    for (const Case& c : {Case{"its own source, glyph file", preview, true, true},
                          Case{"its own source, drawn glyph", preview, false, true},
                          Case{"another source", other, true, false}, Case{"no source", std::nullopt, true, false}}) {
        SCOPED_TRACE(c.name);
        const QIcon icon = kr::ProgramGlyphIcon(glyph, c.source, c.fromGlyphFile);
        const QImage normal = icon.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(normal.size(), QSize(16, 16));
        // A glyph file's white ground is transparent; a drawn glyph keeps it.
        EXPECT_EQ(qAlpha(normal.pixel(0, 15)), c.fromGlyphFile ? 0 : 255);
        const QImage dense = icon.pixmap(QSize(16, 16), 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
        if (!c.large) {
            // The glyph alone: at most enlarged.
            EXPECT_TRUE(dense.width() <= 16 || !HasMixedBlock(dense)) << dense.width();
            continue;
        }
        ASSERT_EQ(dense.size(), QSize(32, 32));
        EXPECT_EQ(dense.pixel(8, 8), 0xFF0000C0u);
        EXPECT_EQ(dense.pixel(9, 8) == 0xFF0000C0u, false);  // the checkerboard's pixels, not its mean
        EXPECT_EQ(qAlpha(dense.pixel(0, 31)), c.fromGlyphFile ? 0 : 255);
    }
}

}  // namespace
