// SPDX-License-Identifier: GPL-3.0-or-later
// Group boxes in the Windows look: the caption sits on the frame's top line and
// every control of a group lies below the caption and inside the frame, at the
// coordinates of the control tables.
#include "Application.h"
#include "Dialog.h"
#include "Globals.h"
#include "MainFormular.h"
#include "RecordingOutside.h"
#include "ScriptedPrompts.h"
#include "TempHome.h"

#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

QRect Part(QGroupBox* box, QStyle::SubControl part) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, part, box);
}

}  // namespace

TEST(GroupBoxes, EveryControlOfTheMainWindowLiesInsideItsFrameBelowTheCaption) {
    kr::test::TempHome home;
    kr::test::ScriptedPrompts prompts;
    kr::test::RecordingOutside outside;
    kr::UseDesktopFont();  // the font the program runs with
    kr::State() = kr::LauncherState{};
    kr::CreateForms(prompts, outside);
    // Every group box of the launcher's windows (the dialogs belong to the main window).
    const auto groups = kr::Forms().MainForm->findChildren<QGroupBox*>();
    const auto onMainWindow = std::count_if(groups.begin(), groups.end(),
                                            [](QGroupBox* box) { return box->window() == kr::Forms().MainForm; });
    ASSERT_EQ(onMainWindow, 8);
    for (QGroupBox* box : groups) {
        const QRect frame = Part(box, QStyle::SC_GroupBoxFrame);
        const QRect caption = Part(box, QStyle::SC_GroupBoxLabel);
        // The caption straddles the top line of the frame.
        EXPECT_LT(caption.top(), frame.top()) << box->objectName().toStdString();
        EXPECT_GT(caption.bottom(), frame.top()) << box->objectName().toStdString();
        EXPECT_EQ(frame.size().width(), box->width());
        EXPECT_EQ(frame.bottom(), box->rect().bottom());
        for (QWidget* control : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect place = control->geometry();
            const std::string what = box->objectName().toStdString() + "/" + control->objectName().toStdString();
            EXPECT_GT(place.top(), frame.top()) << what;  // below the top line
            EXPECT_GT(place.left(), frame.left()) << what;
            EXPECT_LT(place.right(), frame.right()) << what;
            EXPECT_LT(place.bottom(), frame.bottom()) << what;
            EXPECT_FALSE(place.intersects(caption)) << what;
        }
    }
    kr::DestroyForms();
}
