// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: the pointer shape that the last move over its picture
// leaves, the click, and the home page it opens. The link strip's tables are
// in about_table.cpp.
#include "About.h"
#include "LauncherWindows.h"
#include "AboutLink.h"
#include "Application.h"
#include "Globals.h"
#include "MainFormular.h"
#include "Pictures.h"
#include "RecordingOutside.h"
#include "ScriptedPrompts.h"
#include "SettingsNames.h"
#include "TempHome.h"
#include "regunit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

using kr::PointerShape;

namespace {

class AboutTest : public kr::test::LauncherWindows {
protected:
    void SetUp() override { CreateWindows(); }
    void TearDown() override {
        LauncherWindows::TearDown();
        EXPECT_TRUE(prompts.Done()) << prompts.Pending() << " expected prompts did not come";
    }
    TAboutForm& Box() { return *kr::Forms().AboutForm; }

    void Move(int x, int y) {
        const QPointF at(x, y);
        QMouseEvent move(QEvent::MouseMove, at, Box().Image1->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Box().Image1, &move);
    }
    // A click without a move before it (the pointer jumped there).
    void Click(int x, int y) {
        const QPointF at(x, y);
        QMouseEvent press(QEvent::MouseButtonPress, at, Box().Image1->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Box().Image1->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(Box().Image1, &press);
        QApplication::sendEvent(Box().Image1, &release);
    }
    std::size_t Opened() const { return outside.starts.size(); }
};

TEST_F(AboutTest, TheBoxAndItsPicture) {
    EXPECT_EQ(Box().windowTitle(), "About Kestrune ...");
    EXPECT_EQ(Box().size(), QSize(378, 298));
    EXPECT_TRUE(Box().windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Box().Image1->geometry(), QRect(0, 0, 378, 298));
    EXPECT_EQ(Box().Image1->objectName(), "Image1");
    EXPECT_EQ(Box().Cursor, PointerShape::Default);
    const QImage picture = kr::AboutPicturePixmap().toImage();
    EXPECT_EQ(picture.size(), QSize(378, 298));
    EXPECT_FALSE(picture.hasAlphaChannel());
    // The home-page line (its light blue letters) lies inside the link strip.
    int lineLeft = 378, lineRight = -1;
    for (int x = 0; x < 378; ++x)
        for (int y = 274; y <= 291; ++y)
            if (QColor(picture.pixel(x, y)).blue() > 200 && QColor(picture.pixel(x, y)).red() < 180) {
                lineLeft = std::min(lineLeft, x);
                lineRight = std::max(lineRight, x);
            }
    EXPECT_GE(lineLeft, 7);
    EXPECT_LE(lineRight, 238);
    EXPECT_GT(lineRight - lineLeft, 100);
}

TEST_F(AboutTest, HandOpensThePageAndTheBoxStaysOpen) {
    prompts.ExpectModal("AboutForm", [this](QDialog& dialog) {
        dialog.show();
        Move(100, 280);
        EXPECT_EQ(Box().Cursor, PointerShape::HandPoint);
        EXPECT_EQ(Box().cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(Box().Image1->cursor().shape(), Qt::PointingHandCursor);  // the picture shows the box's pointer
        Click(100, 280);
        EXPECT_TRUE(dialog.isVisible());
        Click(100, 280);
        EXPECT_EQ(Opened(), 2u);
        // The decision rests on the last move, not on the click's place.
        Click(300, 50);
        EXPECT_EQ(Opened(), 3u);
        Move(300, 50);
        EXPECT_EQ(Box().cursor().shape(), Qt::ArrowCursor);
        Click(300, 50);
        EXPECT_FALSE(dialog.isVisible());
        return dialog.result();
    });
    kr::Forms().MainForm->Button4->click();
    ASSERT_EQ(Opened(), 3u);
    for (const auto& start : outside.starts) {
        EXPECT_EQ(start.what, "url");
        EXPECT_EQ(start.text, kr::DefaultHomePageURL());
    }
}

TEST_F(AboutTest, ClickInTheStripWithoutAMoveClosesAndTheShapeLastsBetweenShowings) {
    Box().show();
    Click(100, 280);  // no move seen yet: the shape is still the default
    EXPECT_FALSE(Box().isVisible());
    EXPECT_TRUE(outside.starts.empty());

    Box().show();
    Move(10, 290);
    Box().reject();  // closed some other way while the hand shows
    Box().show();
    EXPECT_EQ(Box().Cursor, PointerShape::HandPoint);
    Click(200, 20);
    EXPECT_EQ(Opened(), 1u);
    EXPECT_TRUE(Box().isVisible());
    Box().hide();
}

TEST_F(AboutTest, HomePageFromTheStoreWhenItHoldsOne) {
    EXPECT_EQ(TAboutForm::HomePageURL(), kr::DefaultHomePageURL());
    EXPECT_EQ(std::string(kr::DefaultHomePageURL()).rfind("https://", 0), 0u);
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, kr::HomePageURLName, "https://mirror.example.net/kr/");
    EXPECT_EQ(TAboutForm::HomePageURL(), "https://mirror.example.net/kr/");
    Box().show();
    Move(8, 274);
    Click(8, 274);
    ASSERT_EQ(Opened(), 1u);
    EXPECT_EQ(outside.starts[0].text, "https://mirror.example.net/kr/");
    Box().hide();
}

}  // namespace
