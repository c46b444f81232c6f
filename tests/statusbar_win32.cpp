// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's status bar on Windows' own platform (the offscreen one
// has no fonts there): its command line in a fixed-pitch font that Windows,
// or Wine, really has, at the size that fills the bar, and not the first font
// there is, which under Wine is a serif one.
#include "FirstStart.h"
#include "LauncherWindows.h"
#include "MainFormular.h"
#include "Marquee.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class StatusBarOnWindows : public kr::test::LauncherWindows {};

}  // namespace

TEST_F(StatusBarOnWindows, ShowsTheCommandLineInAFixedPitchFontThatFillsIt) {
    ASSERT_EQ(QGuiApplication::platformName(), "windows");
    bool anyFixed = false;
    for (const QString& family : QFontDatabase::families())
        anyFixed = anyFixed || (QFontDatabase::isFixedPitch(family) && QFontDatabase::isScalable(family));
    if (!anyFixed) GTEST_SKIP() << "this system has no scalable fixed-pitch font";

    const std::filesystem::path gameDir = home.Dir("Games\\Quake");
    std::filesystem::create_directories(gameDir / "id1");
    std::filesystem::copy_file(KR_RECORDER, gameDir / "QUAKE.EXE");
    CreateWindows();
    kr::test::ExpectFirstStart(prompts, gameDir.string(), kr::test::PickFirstRow());
    Main().FirstActivation();
    ASSERT_TRUE(prompts.Done());

    const QFont font = Main().Exec->font();
    const QFontInfo shown(font);
    SCOPED_TRACE(shown.family().toStdString() + " at " + std::to_string(shown.pixelSize()) + " px for " +
                 std::to_string(font.pixelSize()) + " px asked");
    EXPECT_TRUE(shown.fixedPitch());
    const QFontMetricsF metrics(font);
    EXPECT_EQ(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('M'));
    EXPECT_EQ(shown.pixelSize(), font.pixelSize());
    // The marquee's characters fill most of the bar's width.
    const qreal room = Main().Exec->contentsRect().width() - 2 * Main().Exec->indent();
    const qreal line = metrics.horizontalAdvance(QString(kr::MarqueeWidth, 'M'));
    EXPECT_LE(line, room);
    EXPECT_GT(line, 0.8 * room);
    EXPECT_GE(font.pixelSize(), 9);
}
