// SPDX-License-Identifier: GPL-3.0-or-later
// What every window shares: the keyboard (Escape and Enter), where a dialog
// opens, and the layout in dialog units that follows the desktop's font.
#include "About.h"
#include "Application.h"
#include "ChooseMaps.h"
#include "ClientConfig.h"
#include "DirChoose.h"
#include "EditConfiguration.h"
#include "ConfigNames.h"
#include "Globals.h"
#include "regunit.h"
#include "NormalGameConfig.h"
#include "PlayerSetup.h"
#include "ServerDialog.h"
#include "SetupButtons.h"
#include "ViewTXTFile.h"
#include "MainFormular.h"
#include "MainForm.h"
#include "Dialog.h"
#include "Marquee.h"

#include "FileHelpers.h"
#include "LauncherWindows.h"
#include "RecordingOutside.h"
#include "ScriptedPrompts.h"
#include "TempHome.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

struct DialogKeys {
    const char* name;
    QDialog* dialog;
    QAbstractButton* ok;      // pressed by Enter; null: none
    QAbstractButton* cancel;  // pressed by Escape; null: Escape is the close box
};

std::vector<DialogKeys> EveryDialog() {
    kr::LauncherForms& f = kr::Forms();
    return {
        {"ChooseDir", f.ChooseDir, f.ChooseDir->Button1, f.ChooseDir->Button2},
        {"AboutForm", f.AboutForm, nullptr, nullptr},
        {"ServerConfig", f.ServerConfig, f.ServerConfig->Button1, f.ServerConfig->Button2},
        {"ClientForm", f.ClientForm, f.ClientForm->Button1, f.ClientForm->Button2},
        {"MapChoose", f.MapChoose, f.MapChoose->Button1, f.MapChoose->Button2},
        {"TXTView", f.TXTView, f.TXTView->Button2, f.TXTView->Button1},
        {"EditButtons", f.EditButtons, f.EditButtons->OKBtn, f.EditButtons->Button6},
        {"Player", f.Player, f.Player->Button1, f.Player->Button2},
        {"EditConfig", f.EditConfig, f.EditConfig->Button1, f.EditConfig->Button2},
        {"NormalGame", f.NormalGame, f.NormalGame->Button2, f.NormalGame->Button3},
    };
}

// The control a person would type in: the dialog's first edit, list or
// drop-down list, else the dialog itself.
QWidget* TypingTarget(QDialog* dialog) {
    for (QWidget* child : dialog->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(child) || qobject_cast<QListWidget*>(child) || qobject_cast<QComboBox*>(child))
            return child;
    }
    return dialog;
}

void PressKey(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

class DialogsTest : public kr::test::LauncherWindows {
protected:
    void SetUp() override {
        const fs::path gameDir = home.Dir("quake");
        fs::create_directories(gameDir / "id1" / "maps");
        kr::test::MakeFile(gameDir / "quake", true);
        CreateWindows();
        kr::State().GameDir = gameDir.string();
        // The player's stored values, which its Cancel brings back.
        kr::State().ConfigKeyPath = kr::ConfigurationKeyPath("Default settings");
        for (const char* name : {"PlayerColor1", "PlayerColor2"})
            WriteRegString(HKEY_LOCAL_MACHINE, kr::State().ConfigKeyPath, name, "0");
        kr::Forms().MapChoose->ApplyGame(gameDir.string(), std::nullopt);
        kr::Forms().TXTView->ApplyFilePath(gameDir.string());
    }
    void TearDown() override {
        LauncherWindows::TearDown();
        EXPECT_TRUE(prompts.Done());
    }
};

}  // namespace

// Escape does what Cancel does (the Cancel button's own handler runs), or
// what the close box does where there is no Cancel; from any control.
TEST_F(DialogsTest, EscapeCancelsEveryDialog) {
    for (const DialogKeys& d : EveryDialog()) {
        SCOPED_TRACE(d.name);
        d.dialog->show();
        ASSERT_TRUE(d.dialog->isVisible());
        int cancelled = 0;
        const QMetaObject::Connection counting =
            d.cancel ? QObject::connect(d.cancel, &QAbstractButton::clicked, [&] { ++cancelled; })
                     : QObject::connect(d.dialog, &QDialog::finished, [&] { ++cancelled; });
        d.dialog->setResult(kr::mrNone);
        PressKey(TypingTarget(d.dialog), Qt::Key_Escape);
        QObject::disconnect(counting);
        EXPECT_FALSE(d.dialog->isVisible());
        EXPECT_EQ(d.dialog->result(), kr::mrCancel);
        EXPECT_EQ(cancelled, 1);
    }
}

// Enter presses OK wherever the focus is, but on another push button, which
// it presses instead; a disabled OK stays unpressed.
TEST_F(DialogsTest, EnterPressesOk) {
    kr::LauncherForms& f = kr::Forms();
    f.EditConfig->ConfigName->setText("Brand new");
    for (const DialogKeys& d : EveryDialog()) {
        if (!d.ok || d.dialog == f.TXTView || d.dialog == f.Player || d.dialog == f.NormalGame) continue;
        SCOPED_TRACE(d.name);
        d.dialog->show();
        d.dialog->setResult(kr::mrNone);
        PressKey(TypingTarget(d.dialog), Qt::Key_Return);
        EXPECT_FALSE(d.dialog->isVisible());
        EXPECT_EQ(d.dialog->result(), kr::mrOk);
    }

    // The executable list: its OK is disabled until an entry is chosen.
    TTXTView& list = *f.TXTView;
    list.ViewMode = false;
    list.show();
    PressKey(list.FileList, Qt::Key_Return);
    EXPECT_TRUE(list.isVisible());
    list.FileList->setCurrentRow(0);
    PressKey(list.FileList, Qt::Key_Enter);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.result(), kr::mrOk);
    EXPECT_EQ(list.GetSelectedName(), "quake");

    // A push button with the focus is the one Enter presses.
    TClientForm& client = *f.ClientForm;
    client.show();
    client.activateWindow();
    client.Button2->setFocus();
    int okPressed = 0;
    const QMetaObject::Connection counting =
        QObject::connect(client.Button1, &QAbstractButton::clicked, [&] { ++okPressed; });
    PressKey(client.Button2, Qt::Key_Return);
    QObject::disconnect(counting);
    EXPECT_EQ(okPressed, 0);
    EXPECT_FALSE(client.isVisible());
    EXPECT_EQ(client.result(), kr::mrCancel);
}

// ---------------------------------------------------------------------------
// Dialog units

namespace {

std::string Describe(const QWidget* widget, const std::string& what) {
    return widget->window()->objectName().toStdString() + "." + widget->objectName().toStdString() + ": " + what;
}

// What a window cuts: each caption wider or taller than the room its control
// gives it, and each control that reaches out of its parent.
std::vector<std::string> Clipped(QWidget* window) {
    std::vector<std::string> found;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->isWindow()) continue;
        if (widget->objectName().isEmpty()) continue;  // the parts of a control, not a control of the tables
        if (widget->parentWidget() && !widget->parentWidget()->rect().contains(widget->geometry()))
            found.push_back(Describe(widget, "outside its parent"));
        const QFontMetrics metrics(widget->font());
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
            const QRect room = label->contentsRect();
            if (label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height())
                    found.push_back(Describe(label, "lines cut"));
                for (const QString& word : label->text().split(' '))
                    if (metrics.horizontalAdvance(word) > room.width()) found.push_back(Describe(label, "word cut"));
            } else if (metrics.horizontalAdvance(label->text()) > room.width() || metrics.height() > room.height()) {
                found.push_back(Describe(label, "caption cut"));
            }
        } else if (auto* button = qobject_cast<QPushButton*>(widget); button && !button->text().isEmpty()) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            if (metrics.horizontalAdvance(button->text()) > room.width() || metrics.height() > room.height())
                found.push_back(Describe(button, "caption cut"));
        } else if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget)) {
            if (widget->width() < widget->sizeHint().width() || widget->height() < metrics.height())
                found.push_back(Describe(widget, "caption cut"));
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            if (metrics.horizontalAdvance(group->title()) + 12 > group->width())
                found.push_back(Describe(group, "caption cut"));
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            const QRect room =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            for (int i = 0; i < combo->count(); ++i)
                if (metrics.horizontalAdvance(combo->itemText(i)) > room.width() || metrics.height() > room.height())
                    found.push_back(Describe(combo, "item cut: " + combo->itemText(i).toStdString()));
        }
    }
    return found;
}

// A font of the desktop, at points; Cantarell where it is installed (GNOME's).
QFont Font(const QString& family, double points) {
    QFont font(QFontDatabase::hasFamily(family) ? family : QString("DejaVu Sans"));
    font.setPointSizeF(points);
    return font;
}

}  // namespace

// Every window in the reference font and in three desktop fonts: nothing cut,
// the windows as large as the font needs, the reference exactly as given, and
// the status bar's 63 characters filling its width.
TEST(DialogUnits, EveryCaptionFitsInTheDesktopsFonts) {
    kr::test::TempHome home;
    kr::test::ScriptedPrompts prompts;
    kr::test::RecordingOutside outside;
    const QFont before = QApplication::font();
    struct Case {
        const char* name;
        std::optional<QFont> desktop;
    };
    const Case cases[] = {
        {"reference", std::nullopt},
        {"small", Font("DejaVu Sans", 7)},
        {"11 pt", Font("Cantarell", 11)},
        {"12 pt", Font("DejaVu Sans", 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kr::State() = {};
        kr::UseDesktopFont(c.desktop);
        kr::CreateForms(prompts, outside);
        THauptForm tamblor(prompts);
        std::vector<QWidget*> windows = {kr::Forms().MainForm, &tamblor};
        for (const DialogKeys& d : EveryDialog()) windows.push_back(d.dialog);
        for (QWidget* window : windows) {
            for (const std::string& cut : Clipped(window)) ADD_FAILURE() << cut;
        }
        TMainForm& main = *kr::Forms().MainForm;
        const kr::DialogUnits units = kr::Units();
        EXPECT_EQ(main.size(), QSize(qRound(512 * units.x), qRound(338 * units.y)));
        if (!c.desktop) {
            EXPECT_EQ(units.x, 1.0);
            EXPECT_EQ(units.y, 1.0);
        }
        if (c.name == std::string("12 pt")) {
            EXPECT_GT(units.x, 1.2);
            EXPECT_GT(units.y, 1.2);
        }
        // The status bar, as start-up fits it: 63 characters fill between 90
        // and 100 per cent of its text's room.
        main.FitStatusBarFont();
        const int room = main.Exec->contentsRect().width() - 2 * main.Exec->indent();
        const int line = QFontMetrics(main.Exec->font()).horizontalAdvance(QString(kr::MarqueeWidth, 'M'));
        EXPECT_LE(line, room);
        EXPECT_GE(line, room * 9 / 10) << main.Exec->font().toString().toStdString() << " in " << room;
        EXPECT_LE(QFontMetrics(main.Exec->font()).height(), main.Exec->contentsRect().height());
        kr::DestroyForms();
    }
    kr::UseDesktopFont(std::nullopt);
    QApplication::setFont(before);
}
