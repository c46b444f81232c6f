// SPDX-License-Identifier: GPL-3.0-or-later
// The program buttons end to end: the setup dialog through the prompts
// script, the buttons file and glyph files it leaves, the five buttons of the
// main window, their starts (recorded, and real processes), and the first
// start beside an existing buttons file.
#include "Application.h"
#include "ButtonIcons.h"
#include "ButtonsFile.h"
#include "DesktopPrograms.h"
#include "FileHelpers.h"
#include "Globals.h"
#include "IconFiles.h"
#include "LauncherWindows.h"
#include "MainFormular.h"
#include "Prompts.h"
#include "RecordingOutside.h"
#include "ScriptedPrompts.h"
#include "SetupButtons.h"
#include "TempHome.h"
#include "UserInput.h"
#include "regunit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using kr::test::ReadBytes;
using kr::test::ScriptedPrompts;
using kr::test::Type;
using kr::test::WriteBytes;

namespace {

using Act = std::function<void(TEditButtons&)>;

// Builds one record in memory; it reaches the launcher only through SaveFile and Load. The index
// counts the icons of the source from 0.
kr::ProgramButton Record(const std::string& exec, const std::string& icon, const std::string& hint, bool active,
                         int index = 0) {
    kr::ProgramButton b;
    b.ExecFile = exec;
    b.IconSource = icon;
    b.Description = hint;
    b.Active = active;
    b.IconIndex = index;
    return b;
}

// The person gives a control the focus (the one that had it is left).
void Focus(QWidget* control) {
    // The dialog takes an edited value into its record when the control loses the focus. Tests
    // therefore move the focus to commit an edit; without that the record keeps the old value.
    control->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

// A white 32 x 32 preview is how the dialog shows that there is no icon. The size check at the end
// also turns down an empty image, for which the loops would find nothing wrong.
bool IsWhite(const QLabel* preview) {
    const QImage image = preview->pixmap().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
    return image.size() == QSize(32, 32);
}

// Adds the buttons file, the glyph files and a scripted run of the setup dialog to the launcher's
// windows. The usual path is SaveFile, Load, Setup, and then a look at the records, the file and
// the main window.
class ProgramButtonsTest : public kr::test::LauncherWindows {
protected:
    fs::path files = home.Dir("files");

    void SetUp() override {
        CreateWindows();
        kr::State().ConfigKeyPath = kr::ConfigurationKeyPath("Default settings");
    }
    // The check comes after the base class has torn down, so a prompt that comes during the
    // teardown still counts. A prompt that was expected but never came would otherwise pass
    // unnoticed.
    void TearDown() override {
        LauncherWindows::TearDown();
        EXPECT_TRUE(prompts.Done()) << prompts.Pending() << " expected prompts did not come";
    }
    TEditButtons& Dialog() { return *kr::Forms().EditButtons; }
    // The working records live in the dialog object, and the main window's buttons follow them.
    // Returned by reference, so tests see changes while the dialog is still open.
    kr::ProgramButtons& Records() { return Dialog().ProgramButtons; }
    fs::path ButtonsFile() { return kr::ButtonsFilePath(); }
    fs::path Glyph(int k) { return kr::GlyphFilePath(k); }

    // Writes the file only. The records in memory stay as they are until Load reads it.
    void SaveFile(const kr::ProgramButtons& records) { WriteBytes(ButtonsFile(), kr::EncodeButtons(records)); }
    // What loading a configuration does for the buttons.
    void Load() {
        // The records come first, because the buttons are brought up to date from them.
        kr::LoadButtonsFile(Records());
        Main().UpdateProgramButtons();
    }

    // "Setup Buttons": the dialog shows, the person works it and ends it with
    // OK or Cancel.
    void Setup(const Act& act, bool ok) {
        // The handler has to be registered before the click, since the click opens the dialog and
        // returns only when the dialog has been dealt with.
        prompts.ExpectModal("EditButtons", [act, ok](QDialog& dialog) {
            auto& d = dynamic_cast<TEditButtons&>(dialog);
            d.show();
            // Focus changes reach the controls only in an active window, and storing the edits
            // depends on them.
            d.activateWindow();
            QApplication::processEvents();
            act(d);
            (ok ? d.OKBtn : d.Button6)->click();
            d.hide();
            return d.result();
        });
        Main().Button5->click();
        // If the dialog never opened, the checks inside act would not have run at all; this turns
        // that into a failure.
        ASSERT_TRUE(prompts.Done());
    }
    // The focus moves first, so that an edit still open in another control is stored under the old
    // number before the number changes.
    void SelectNumber(TEditButtons& d, int index) {
        Focus(d.PrgmNr);
        kr::test::Pick(d.PrgmNr, index);
    }
};

// ---------------------------------------------------------------------------
// The dialog

TEST_F(ProgramButtonsTest, DialogControlsAreInTheirPlaces) {
    TEditButtons& d = Dialog();
    EXPECT_EQ(d.windowTitle(), "Setup Buttons ...");
    EXPECT_EQ(d.size(), QSize(367, 288));
    struct Control {
        const char* name;
        const char* parent;
        QRect place;  // width or height 0: not fixed
        const char* text;
    };
    const std::vector<Control> table = {
        {"GroupBox8", "EditButtons", {4, 4, 361, 253}, "Configuration of the programs"},
        {"Label4", "GroupBox8", {0, 0, 0, 0}, "Program number:"},
        {"PrgmNr", "GroupBox8", {288, 16, 0, 0}, nullptr},
        {"Activate", "GroupBox8", {8, 48, 0, 0}, "Activate Button"},
        {"Label5", "GroupBox8", {0, 0, 0, 0}, "Executable file of application:"},
        {"PrgmExec", "GroupBox8", {8, 84, 345, 0}, nullptr},
        {"Button9", "GroupBox8", {212, 108, 0, 0}, "Browse for file"},
        {"Label6",
         "GroupBox8",
         {0, 0, 0, 0},
         "Description of program (will be displayed when you move over the button):"},
        {"PrgmName", "GroupBox8", {8, 152, 345, 0}, nullptr},
        {"Label19", "GroupBox8", {0, 0, 0, 0}, "Source for Icon to display:"},
        {"RadioButton4", "GroupBox8", {8, 204, 0, 0}, "use Icon from executable file"},
        {"RadioButton5", "GroupBox8", {8, 224, 0, 0}, "other source"},
        {"Search", "GroupBox8", {104, 220, 0, 0}, "Browse"},
        {"Label20", "GroupBox8", {0, 0, 0, 0}, "Number of Icon:"},
        {"IconNumber", "GroupBox8", {0, 0, 0, 0}, nullptr},
        {"IconChange", "GroupBox8", {0, 0, 0, 0}, nullptr},
        {"IconPreview", "GroupBox8", {320, 200, 32, 32}, nullptr},
        {"Bevel4", "GroupBox8", {319, 199, 34, 34}, nullptr},
        {"Bevel2", "GroupBox8", {0, 40, 0, 0}, nullptr},
        {"Bevel3", "GroupBox8", {0, 180, 0, 0}, nullptr},
        {"Bevel5", "GroupBox8", {216, 0, 0, 0}, nullptr},
        {"OKBtn", "EditButtons", {250, 260, 0, 0}, "Ok"},
        {"Button6", "EditButtons", {133, 260, 0, 0}, "Cancel"},
    };
    for (const Control& c : table) {
        SCOPED_TRACE(c.name);
        auto* w = d.findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget()->objectName(), c.parent);
        if (c.place.x()) {
            EXPECT_EQ(w->x(), c.place.x());
        }
        if (c.place.y()) {
            EXPECT_EQ(w->y(), c.place.y());
        }
        if (c.place.width()) {
            EXPECT_EQ(w->width(), c.place.width());
        }
        if (c.place.height()) {
            EXPECT_EQ(w->height(), c.place.height());
        }
        // Every control lies inside its parent, and captions are not cut.
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << w->geometry().x() << "," << w->geometry().y();
        if (!c.text) continue;
        QString shown;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) shown = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w)) shown = g->title();
        else if (auto* l = qobject_cast<QLabel*>(w)) shown = l->text();
        EXPECT_EQ(shown, c.text);
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) {
            EXPECT_GE(w->width(), w->fontMetrics().horizontalAdvance(shown)) << "caption cut";
        }
    }
    QStringList items;
    for (int i = 0; i < d.PrgmNr->count(); ++i) items << d.PrgmNr->itemText(i);
    EXPECT_EQ(items, (QStringList{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(d.PrgmName->maxLength(), 50);
    EXPECT_EQ(d.IconNumberText(), "  0");
    EXPECT_EQ(d.IconChange->Min, 0);
    EXPECT_EQ(d.IconChange->Max, 255);
    EXPECT_EQ(d.IconChange->Position, 0);
}

TEST_F(ProgramButtonsTest, WithoutAButtonsFileAllAreHiddenAndOkWritesFiveEmptyRecords) {
    ASSERT_FALSE(fs::exists(ButtonsFile()));
    Load();
    // isVisibleTo tells whether the button would show with the main window, and so does not depend
    // on the window being on the screen.
    for (QToolButton* b : Main().ProgramButtonsOnForm()) EXPECT_FALSE(b->isVisibleTo(&Main()));
    Setup(
        [](TEditButtons& d) {
            EXPECT_EQ(d.PrgmNr->currentIndex(), 0);
            EXPECT_FALSE(d.Activate->isChecked());
            EXPECT_EQ(d.PrgmExec->text(), "");
            EXPECT_EQ(d.PrgmName->text(), "");
            EXPECT_EQ(d.IconNumberText(), "  0");
            EXPECT_TRUE(d.RadioButton4->isChecked());  // empty source = empty program
            for (QWidget* w : std::initializer_list<QWidget*>{d.PrgmExec, d.PrgmName, d.Button9, d.IconNumber,
                                                              d.RadioButton4, d.RadioButton5, d.IconPreview})
                EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
            EXPECT_FALSE(d.Search->isEnabled());
            EXPECT_TRUE(IsWhite(d.IconPreview));
        },
        true);
    // Empty records are stored as zero bytes throughout, and the file has its full length even
    // when no button is set up.
    EXPECT_EQ(ReadBytes(ButtonsFile()), std::string(2840, '\0'));
    for (int k = 0; k < 5; ++k) EXPECT_FALSE(fs::exists(Glyph(k)));
}

TEST_F(ProgramButtonsTest, SetUpAButtonAndSeeItOnTheMainWindow) {
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    const fs::path png = files / "voice.png";
    picture.save(QString::fromStdString(png.string()), "PNG");
    Setup(
        [&](TEditButtons& d) {
            // The answers are used up in order: the first by "Browse for file", the second by
            // "Browse" for the icon.
            prompts.ExpectOpenFile("/usr/bin/voicechat").ExpectOpenFile(png.string());
            // The index counts from 0, so this is button number 2: record 1, glyph file 1 and Prg2
            // on the main window.
            SelectNumber(d, 1);
            // The other fields of a record stay disabled until its button is activated.
            Focus(d.Activate);
            d.Activate->click();
            EXPECT_TRUE(d.PrgmExec->isEnabled());
            d.Button9->click();  // "Browse for file"
            EXPECT_EQ(d.PrgmExec->text(), "/usr/bin/voicechat");
            Focus(d.PrgmName);
            // One letter more than the edit takes; the last one is dropped while typing.
            Type(d.PrgmName, QString(51, 'v'));
            Focus(d.RadioButton5);
            d.RadioButton5->click();
            EXPECT_TRUE(d.Search->isEnabled());
            d.Search->click();  // "Browse" for the icon
            EXPECT_FALSE(IsWhite(d.IconPreview));
            EXPECT_TRUE(fs::exists(Glyph(1)));  // written at once
        },
        true);
    ASSERT_EQ(prompts.openFiles.size(), 2u);
    // The executable files first: on Linux those we may execute, whatever their names.
    EXPECT_EQ(prompts.openFiles[0].filter, "Executable Files (*);;All Files (*)");
    EXPECT_NE(prompts.openFiles[1].filter.find("*.ico *.exe *.dll"), std::string::npos);

    // Decoded from the file and not taken from the records in memory, so this shows what a later
    // start will read.
    const kr::ProgramButtons saved = kr::DecodeButtons(ReadBytes(ButtonsFile()));
    EXPECT_TRUE(saved[1].Active);
    EXPECT_EQ(saved[1].ExecFile, "/usr/bin/voicechat");
    EXPECT_EQ(saved[1].IconSource, png.string());
    EXPECT_EQ(saved[1].Description, std::string(50, 'v'));  // the 51st never fits
    EXPECT_EQ(saved[1].IconIndex, 0);
    EXPECT_FALSE(saved[0].Active);
    EXPECT_TRUE(Main().Prg2->isVisibleTo(&Main()));
    EXPECT_FALSE(Main().Prg1->isVisibleTo(&Main()));
    EXPECT_EQ(Main().Prg2->toolTip(), QString(50, 'v'));
    // The glyph is the preview's every other pixel: blue.
    const QImage glyph = Main().Prg2->icon().pixmap(16, 16).toImage();
    ASSERT_FALSE(glyph.isNull());
    EXPECT_EQ(QColor(glyph.pixel(8, 8)), QColor(0, 0, 255));
    QImage fromFile;
    // Read back through Qt's own BMP reader, which shows that the glyph file is a regular picture
    // and not just something the launcher itself understands.
    ASSERT_TRUE(fromFile.load(QString::fromStdString(Glyph(1).string()), "BMP"));
    EXPECT_EQ(fromFile.size(), QSize(16, 16));
}

TEST_F(ProgramButtonsTest, DescriptionLongerThan50IsStoredAs50) {
    // A description set by code into the edit (longer than a person can type).
    Setup(
        [](TEditButtons& d) {
            Focus(d.Activate);
            d.Activate->click();
            Focus(d.PrgmName);
            // Lifts the edit's own limit, which would otherwise cut the text before the code that
            // stores it sees all 51 letters.
            d.PrgmName->setMaxLength(32767);
            d.PrgmName->setText(QString(51, 'x'));
            // Leaving the description stores it, and the cut to 50 has to happen on that way.
            Focus(d.PrgmExec);
        },
        true);
    EXPECT_EQ(Records()[0].Description, std::string(50, 'x'));
    Dialog().PrgmName->setMaxLength(50);
}

TEST_F(ProgramButtonsTest, CancelWithAButtonsFileBringsTheRecordBackButTheGlyphStays) {
    const fs::path ico = files / "map editor.ico";
    // One green icon in the file, clearly different from the white of an empty preview.
    WriteBytes(ico, kr::test::IcoFile({{32, 32, 24, 0x00C000}}));
    kr::ProgramButtons records{};
    // Program and icon source are the same path, so the dialog opens this record with "use Icon
    // from executable file".
    records[1] = Record("/opt/editor/run", "/opt/editor/run", "Map editor", true);
    SaveFile(records);
    Load();
    Setup(
        [&](TEditButtons& d) {
            prompts.ExpectOpenFile(ico.string());
            SelectNumber(d, 1);
            EXPECT_EQ(d.PrgmExec->text(), "/opt/editor/run");
            Focus(d.PrgmExec);
            // Typed at the end of the text. The move to RadioButton5 then puts the changed command
            // into the record, so Cancel really has something to undo.
            Type(d.PrgmExec, " --changed");
            Focus(d.RadioButton5);
            d.RadioButton5->click();
            d.Search->click();
            EXPECT_FALSE(IsWhite(d.IconPreview));
        },
        false);
    // With a file present, Cancel brings back both the typed program and the icon source chosen by
    // "Browse".
    EXPECT_EQ(Records()[1].ExecFile, "/opt/editor/run");
    EXPECT_EQ(Records()[1].IconSource, "/opt/editor/run");
    EXPECT_EQ(ReadBytes(ButtonsFile()), kr::EncodeButtons(records));
    // "Browse" writes the glyph file at once, and Cancel does not take it back.
    EXPECT_TRUE(fs::exists(Glyph(1)));
    EXPECT_FALSE(Main().Prg2->icon().isNull());  // the glyph of the edit shows
}

TEST_F(ProgramButtonsTest, CancelWithoutAButtonsFileOnlyDeactivatesAndALaterOkSavesTheTexts) {
    Setup(
        [](TEditButtons& d) {
            Focus(d.Activate);
            d.Activate->click();
            Focus(d.PrgmExec);
            Type(d.PrgmExec, "xterm -e top");
            Focus(d.PrgmName);
            Type(d.PrgmName, "Processes");
        },
        false);
    // Cancel must not create the file, or the next start would find records nobody confirmed.
    EXPECT_FALSE(fs::exists(ButtonsFile()));
    // There is no file to read the old records from, so Cancel clears the active flag and leaves
    // the texts in memory.
    EXPECT_FALSE(Records()[0].Active);
    EXPECT_EQ(Records()[0].ExecFile, "xterm -e top");
    EXPECT_EQ(Records()[0].Description, "Processes");
    EXPECT_FALSE(Main().Prg1->isVisibleTo(&Main()));

    // The second showing starts from those texts, and its OK writes them with the flag still off.
    Setup(
        [](TEditButtons& d) {
            EXPECT_FALSE(d.Activate->isChecked());
            EXPECT_EQ(d.PrgmExec->text(), "xterm -e top");  // an inactive button keeps its fields
            EXPECT_FALSE(d.PrgmExec->isEnabled());
        },
        true);
    const kr::ProgramButtons saved = kr::DecodeButtons(ReadBytes(ButtonsFile()));
    EXPECT_EQ(saved[0].ExecFile, "xterm -e top");
    EXPECT_EQ(saved[0].Description, "Processes");
    EXPECT_FALSE(saved[0].Active);
}

TEST_F(ProgramButtonsTest, ActivateIsStoredWhenTheFocusLeavesIt) {
    // The flag follows the focus and not the click: switched on and stored when the focus leaves,
    // switched off again, and stored a second time by the click on OK.
    Setup(
        [&](TEditButtons& d) {
            Focus(d.Activate);
            d.Activate->click();
            EXPECT_FALSE(Records()[0].Active);  // not yet: the focus is still there
            Focus(d.PrgmExec);
            EXPECT_TRUE(Records()[0].Active);
            Focus(d.Activate);
            d.Activate->click();
            // OK takes the focus: the flag goes into the record before the file is written.
        },
        true);
    // True here would mean that OK wrote the file before the second change had reached the record.
    EXPECT_FALSE(kr::DecodeButtons(ReadBytes(ButtonsFile()))[0].Active);
}

TEST_F(ProgramButtonsTest, BrowseForFileSetsTheIconSourceAndTypingDoesNot) {
    const fs::path exe = files / "tool.exe";
    // Two icon groups in one program file, red as number 0 and blue as number 1, so the colour of
    // the preview tells which one was read.
    WriteBytes(exe, kr::test::PeWithIconGroups({{{32, 32, 8, 0xFF0000}}, {{32, 32, 8, 0x0000FF}}}));
    Setup(
        [&](TEditButtons& d) {
            prompts.ExpectOpenFile(exe.string());
            Focus(d.Activate);
            d.Activate->click();
            // Both paths are still empty and therefore equal, which the dialog takes as the icon
            // coming from the program itself.
            ASSERT_TRUE(d.RadioButton4->isChecked());
            d.Button9->click();
            // Choosing a file sets the program and the icon source together. Typing, further down,
            // changes the program alone.
            EXPECT_EQ(Records()[0].IconSource, exe.string());
            EXPECT_FALSE(IsWhite(d.IconPreview));
            EXPECT_EQ(QColor(d.IconPreview->pixmap().toImage().pixel(16, 16)), QColor(255, 0, 0));
            // The up-down: icon number 1 is the second group.
            d.IconChange->Up->click();
            EXPECT_EQ(d.IconNumberText(), "  1");
            // The up-down stores the index at once; no change of focus is needed.
            EXPECT_EQ(Records()[0].IconIndex, 1);
            EXPECT_EQ(QColor(d.IconPreview->pixmap().toImage().pixel(16, 16)), QColor(0, 0, 255));
            d.IconChange->Up->click();  // number 2: none, white, no new glyph
            EXPECT_TRUE(IsWhite(d.IconPreview));
            // Number 2 has no icon, so no glyph was written and the file still holds the blue one
            // of number 1.
            EXPECT_EQ(QColor(QImage(QString::fromStdString(Glyph(0).string()), "BMP").pixel(8, 8)), QColor(0, 0, 255));
            d.IconChange->Down->click();
            d.IconChange->Down->click();
            // From 2 the three clicks lead to 1, to 0 and again to 0.
            d.IconChange->Down->click();  // no wrap below 0
            EXPECT_EQ(d.IconNumberText(), "  0");
            // A digit typed over the last place: the up-down goes on from there.
            Focus(d.IconNumber);
            // Before the last of the three places: the digit replaces the 0 in "  0" and gives "
            // 1", where an inserted digit would have made a longer text.
            d.IconNumber->setCursorPosition(2);
            Type(d.IconNumber, "1");
            EXPECT_EQ(d.IconNumberText(), "  1");
            EXPECT_EQ(Records()[0].IconIndex, 1);
            // Goes from the typed 1 to 2. An up-down that kept its own old position 0 would show 1
            // here.
            d.IconChange->Up->click();
            EXPECT_EQ(d.IconNumberText(), "  2");
            d.IconChange->Down->click();
            d.IconChange->Down->click();
            // Typed by hand, the program changes but the icon source does not.
            Focus(d.PrgmExec);
            Type(d.PrgmExec, " --fast");
            Focus(d.PrgmName);
            // Moving to PrgmName stored the typed command line. The source stays the bare path,
            // since it names a file to read and not a command.
            EXPECT_EQ(Records()[0].ExecFile, exe.string() + " --fast");
            EXPECT_EQ(Records()[0].IconSource, exe.string());
        },
        true);
    // Which radio button is set follows from comparing the two paths when a record is shown: with
    // " --fast" at its end the program no longer equals the source.
    Setup([](TEditButtons& d) { EXPECT_TRUE(d.RadioButton5->isChecked()); }, true);  // the paths differ now
}

TEST_F(ProgramButtonsTest, IconNumberThatIsNoNumberIsReportedAndKeepsTheIndex) {
    kr::ProgramButtons records{};
    // An index other than 0, so that a conversion falling back to 0 would be noticed.
    records[0] = Record("/bin/true", "/x.ico", "", true, 7);
    SaveFile(records);
    Load();
    Setup(
        [this](TEditButtons& d) {
            // The message does not come while the number is deleted but when the field is left,
            // here through the click on OK.
            prompts.ExpectError("not a valid integer");
            EXPECT_EQ(d.IconNumberText(), "  7");
            EXPECT_EQ(d.IconChange->Position, 7);
            Focus(d.IconNumber);
            d.IconNumber->selectAll();
            QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QApplication::sendEvent(d.IconNumber, &del);
            // Deleting leaves three blanks and not an empty text, and blanks are no number either.
            EXPECT_EQ(d.IconNumberText(), "   ");
        },
        true);
    // OK still goes through, with the last valid index kept.
    EXPECT_EQ(Records()[0].IconIndex, 7);
}

TEST_F(ProgramButtonsTest, DialogAlwaysOpensOnButtonOne) {
    kr::ProgramButtons records{};
    records[0] = Record("first", "first", "One", true);
    // The source differs from the program, so showing this record selects "other source" and
    // enables its "Browse".
    records[2] = Record("third", "other.ico", "Three", true, 4);
    SaveFile(records);
    Load();
    Setup(
        [](TEditButtons& d) {
            EXPECT_EQ(d.PrgmExec->text(), "first");
            // Changing the number fills all the fields from the record chosen.
            kr::test::Pick(d.PrgmNr, 2);
            EXPECT_EQ(d.PrgmExec->text(), "third");
            EXPECT_EQ(d.PrgmName->text(), "Three");
            EXPECT_EQ(d.IconNumberText(), "  4");
            EXPECT_TRUE(d.RadioButton5->isChecked());
            EXPECT_TRUE(d.Search->isEnabled());
        },
        false);
    Setup(
        [](TEditButtons& d) {
            // The dialog was left on number 3, yet it starts again on number 1 with that record's
            // fields, and "Browse" is disabled again.
            EXPECT_EQ(d.PrgmNr->currentIndex(), 0);
            EXPECT_EQ(d.PrgmExec->text(), "first");
            EXPECT_EQ(d.IconNumberText(), "  0");
            EXPECT_TRUE(d.RadioButton4->isChecked());
            EXPECT_FALSE(d.Search->isEnabled());
        },
        false);
}

// Showing a record reads its icon file once (the dialog shows record 1 at
// every opening, so a slow icon source is felt there first).
TEST_F(ProgramButtonsTest, ShowingARecordReadsItsIconOnce) {
    const fs::path first = files / "first.ico", second = files / "second.exe";
    WriteBytes(first, kr::test::IcoFile({{32, 32, 8, 0xFF0000}}));
    WriteBytes(second, kr::test::PeWithIconGroups({{{32, 32, 8, 0x0000FF}}}));
    kr::ProgramButtons records{};
    records[0] = Record("first", first.string(), "One", true);
    records[1] = Record(second.string(), second.string(), "Two", true);
    SaveFile(records);
    Load();
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, first.c_str(), IN_OPEN), 0);
    ASSERT_GE(inotify_add_watch(watch, second.c_str(), IN_OPEN), 0);
    const auto opens = [watch] {
        alignas(inotify_event) char buffer[4096];
        int count = 0;
        for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;
                 at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(buffer + at)->len)
                ++count;
        return count;
    };
    Setup(
        [&](TEditButtons& d) {
            EXPECT_EQ(opens(), 1);
            EXPECT_EQ(QColor(d.IconPreview->pixmap().toImage().pixel(16, 16)), QColor(255, 0, 0));
            kr::test::Pick(d.PrgmNr, 1);
            EXPECT_EQ(opens(), 1);
            EXPECT_EQ(QColor(d.IconPreview->pixmap().toImage().pixel(16, 16)), QColor(0, 0, 255));
        },
        false);
    close(watch);
}

// The real file-open dialog lists only the files we may execute while their
// filter is selected, and every file under "All Files".
TEST(ProgramFileDialog, ExecutableFilterShowsOnlyExecutables) {
    QFileDialog dialog(nullptr, "Open", QDir::tempPath(), QString(kr::ExecutableFilesFilter) + ";;All Files (*)");
    // The checks look at the filter of Qt's own dialog, and a desktop's native dialog need not
    // follow it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    kr::ShowExecutablesForTheirFilter(dialog);
    EXPECT_EQ(dialog.selectedNameFilter(), kr::ExecutableFilesFilter);
    EXPECT_TRUE(dialog.filter() & QDir::Executable);
    // Directories stay listed while files are limited to executables, or the person could not move
    // to another folder.
    EXPECT_TRUE(dialog.filter() & QDir::AllDirs);
    emit dialog.filterSelected("All Files (*)");  // as the person's choice in the dialog does
    EXPECT_FALSE(dialog.filter() & QDir::Executable);
    // Switching back must set the limit again, so the handler has to react to every choice and not
    // just to the first.
    emit dialog.filterSelected(kr::ExecutableFilesFilter);
    EXPECT_TRUE(dialog.filter() & QDir::Executable);
}

// ---------------------------------------------------------------------------
// The buttons of the main window

TEST_F(ProgramButtonsTest, ButtonsShowTheActiveRecordsWithHintsAndStartOnceAtATime) {
    kr::ProgramButtons records{};
    records[0] = Record("serverbrowser --lan", "", "Server browser", true);
    records[1] = Record("hidden", "", "Not shown", false);
    records[4] = Record("serverbrowser --lan", "", "Same program", true);
    SaveFile(records);
    Load();
    const auto buttons = Main().ProgramButtonsOnForm();
    const std::vector<bool> visible = {true, false, false, false, true};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(buttons[k]->isVisibleTo(&Main()), visible[k]) << k;
    EXPECT_EQ(Main().Prg1->toolTip(), "Server browser");
    EXPECT_EQ(Main().Prg2->toolTip(), "Not shown");

    Main().Prg1->click();
    ASSERT_EQ(outside.starts.size(), 1u);
    EXPECT_EQ(outside.starts[0].what, "program");
    EXPECT_EQ(outside.starts[0].text, "serverbrowser --lan");
    prompts.ExpectMessage("You can only run an application once.");
    Main().Prg1->click();
    EXPECT_EQ(outside.starts.size(), 1u);
    Main().Prg5->click();  // another button with the same program is not held back
    EXPECT_EQ(outside.starts.size(), 2u);

    outside.running.clear();  // both ended
    Main().Prg1->click();
    EXPECT_EQ(outside.starts.size(), 3u);

    // A failed start is said and keeps no handle: the next click tries again.
    outside.programStarts = false;
    outside.running.clear();
    const std::string failed =
        "The program of this button could not be started: \"serverbrowser --lan\" names no program that can be run";
    prompts.ExpectError(failed).ExpectError(failed);
    Main().Prg5->click();
    EXPECT_EQ(Main().ProgramHandles[4], 0);
    Main().Prg5->click();
    EXPECT_EQ(outside.starts.size(), 5u);
    EXPECT_TRUE(prompts.Done());
}

TEST_F(ProgramButtonsTest, CommandLineLongerThan254IsRefusedNotCut) {
    kr::ProgramButtons records{};
    // "tool " has 5 bytes, so 250 letters go one over the limit and the 249 of the next record
    // just meet it.
    records[0] = Record("tool " + std::string(250, 'a'), "", "", true);  // 255 bytes
    records[1] = Record("tool " + std::string(249, 'a'), "", "", true);  // 254 bytes
    SaveFile(records);
    Load();
    prompts.ExpectMessage("The command line of this button is longer than 254 characters, so it is not started.");
    Main().Prg1->click();
    // The command was refused before it reached the outside, not cut and passed on.
    EXPECT_TRUE(outside.starts.empty());
    Main().Prg2->click();
    ASSERT_EQ(outside.starts.size(), 1u);
    EXPECT_EQ(outside.starts[0].text.size(), 254u);
}

TEST_F(ProgramButtonsTest, ARealProgramRunsOnceAtATimeAndAgainAfterItEnded) {
    // Builds the windows again on the real starter instead of the recording one. The configuration
    // key is set once more for the new windows.
    Recreate(desktop);
    kr::State().ConfigKeyPath = kr::ConfigurationKeyPath("Default settings");
    const fs::path record = home.Root() / "starts.txt";
    const fs::path gate = home.Root() / "gate";
    // The program notes its start and runs until the test removes the gate.
    kr::ProgramButtons records{};
    // The shell gets its whole script as one quoted argument, with the paths in single quotes
    // inside it. The line is appended, so the file counts the starts.
    records[0] = Record("/bin/sh -c \"echo started >> '" + record.string() + "'; while [ -e '" + gate.string() +
                            "' ]; do sleep 0.05; done\"",
                        "", "Short", true);
    SaveFile(records);
    Load();

    // The gate has to exist before the click, or the program would end at once and the second
    // click would start it again.
    WriteBytes(gate, "");
    Main().Prg1->click();
    ASSERT_EQ(kr::test::WaitForLines(record, 1).size(), 1u);
    prompts.ExpectMessage("You can only run an application once.");
    Main().Prg1->click();
    ASSERT_TRUE(prompts.Done());

    fs::remove(gate);
    bool ended = false;
    // The program looks at the gate only every 0.05 s, so its end is waited for, at most 5
    // seconds.
    for (int i = 0; i < 250 && !ended; ++i) {
        ended = !desktop.StillRunning(Main().ProgramHandles[0]);
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(ended);
    Main().Prg1->click();  // ended: starts again
    // The gate is gone, so this second run writes its line and ends by itself.
    EXPECT_EQ(kr::test::WaitForLines(record, 2).size(), 2u);
    // The program is not our child: nothing of it is left for us to reap.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    kr::DestroyForms();
}

// ---------------------------------------------------------------------------
// The first start beside an existing buttons file

TEST_F(ProgramButtonsTest, FirstStartKeepsAnExistingButtonsFile) {
    kr::ProgramButtons records{};
    records[2] = Record("mumble", "mumble.desktop", "Voice chat", true);
    SaveFile(records);
    const std::string before = ReadBytes(ButtonsFile());
    // A single green pixel, enlarged to a preview and reduced to a glyph, gives a valid glyph file
    // without an icon source on disk.
    WriteBytes(Glyph(2), kr::EncodeBmp24(kr::GlyphFromPreview(kr::ToPreview({1, 1, {0xFF00FF00u}}))));
    Main().SetDefaultSettings();  // the first start: no settings in the store
    // Compared byte for byte: reading the file and writing it again in another form would be a
    // change too.
    EXPECT_EQ(ReadBytes(ButtonsFile()), before);
    // The file is not only spared but also loaded, so the button works from the first start on.
    EXPECT_TRUE(Records()[2].Active);
    EXPECT_TRUE(Main().Prg3->isVisibleTo(&Main()));
    EXPECT_EQ(Main().Prg3->toolTip(), "Voice chat");
    EXPECT_FALSE(Main().Prg3->icon().isNull());
}

TEST_F(ProgramButtonsTest, FirstStartReportsAShortButtonsFileAndLeavesIt) {
    // Far below the 2840 bytes of a full file, so no set of five records can be read from it.
    WriteBytes(ButtonsFile(), std::string(100, 'x'));
    prompts.ExpectError("shorter than 2840 bytes");
    Main().SetDefaultSettings();
    EXPECT_EQ(ReadBytes(ButtonsFile()), std::string(100, 'x'));
    // Without a file the empty records are written, as always.
    fs::remove(ButtonsFile());
    // No error is expected this time: a file that is absent is normal at a first start, a short
    // one is not.
    Main().SetDefaultSettings();
    EXPECT_EQ(ReadBytes(ButtonsFile()), std::string(2840, '\0'));
}

}  // namespace

// ---------------------------------------------------------------------------
// Colours

// The glyph files are opaque pictures; the button shows them as classic
// buttons do, the colour of the bottom-left pixel transparent, so no square
// of it stands on a dark or coloured button face.
TEST_F(ProgramButtonsTest, GlyphBackgroundIsTransparentOnTheButton) {
    QImage glyph(16, 16, QImage::Format_RGB32);
    glyph.fill(Qt::white);
    glyph.setPixel(8, 8, qRgb(200, 0, 0));
    // One step off in blue alone, so a comparison with any tolerance would make this pixel
    // transparent as well.
    glyph.setPixel(15, 0, qRgb(255, 255, 254));  // near the background, not it
    fs::create_directories(Glyph(2).parent_path());
    ASSERT_TRUE(glyph.save(QString::fromStdString(Glyph(2).string()), "BMP"));
    Main().LoadButtonGlyphs();
    const QImage shown = Main().Prg3->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), QSize(16, 16));
    EXPECT_EQ(qAlpha(shown.pixel(0, 15)), 0);
    // A pixel away from the corner: the colour goes wherever it occurs, not only where it was
    // sampled.
    EXPECT_EQ(qAlpha(shown.pixel(3, 4)), 0);
    // qRgb gives full alpha, so this comparison also shows that the pixel stayed opaque.
    EXPECT_EQ(shown.pixel(8, 8), qRgb(200, 0, 0));
    EXPECT_EQ(shown.pixel(15, 0), qRgb(255, 255, 254));
}

// The status bar's text has the desktop's text colour: readable on a dark
// scheme as on a light one.
TEST(Colours, StatusBarTextFollowsThePalette) {
    kr::test::TempHome home;
    ScriptedPrompts prompts;
    kr::test::RecordingOutside outside;
    // The palette belongs to the whole application, so it is kept here and set back at the end for
    // the tests that follow.
    const QPalette before = QApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    // Set before the forms are created, so they take up the dark colours as they would at a start
    // on such a desktop.
    QApplication::setPalette(dark);
    kr::State() = {};
    kr::CreateForms(prompts, outside);
    const QPalette bar = kr::Forms().MainForm->Exec->palette();
    EXPECT_EQ(bar.color(QPalette::WindowText), QColor(230, 230, 230));
    EXPECT_EQ(bar.color(QPalette::Window), QColor(40, 40, 40));
    // The forms were created with prompts and outside, which are local to this test, so they are
    // destroyed before those two go out of scope.
    kr::DestroyForms();
    QApplication::setPalette(before);
}
