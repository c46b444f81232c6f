// SPDX-License-Identifier: GPL-3.0-or-later
// The patch directory tools through the main window's buttons, with the
// prompts script and real files: the directory chooser, the map chooser, the
// documents, the two config-file flows and the file manager. Their tables
// without widgets are in patchtools_table.cpp.
#include "Application.h"
#include "ChooseDemos.h"
#include "ChooseMaps.h"
#include "ControlRules.h"
#include "DesktopPrograms.h"
#include "DirChoose.h"
#include "FileHelpers.h"
#include "GameData.h"
#include "LauncherWindows.h"
#include "Globals.h"
#include "ListItems.h"
#include "MainFormular.h"
#include "PatchTools.h"
#include "ProcessState.h"
#include "RecordingOutside.h"
#include "FirstStart.h"
#include "ScriptedPrompts.h"
#include "TempHome.h"
#include "UserInput.h"
#include "ViewTXTFile.h"
#include "platform/lowercase.h"
#include "regunit.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using kr::test::BspVersion;
using kr::test::Items;
using kr::test::MakeFile;
using kr::test::Map;
using kr::test::PakBytes;
using kr::test::ScriptedPrompts;

// ---------------------------------------------------------------------------
// The windows

namespace {

int RowOf(const QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text) return i;
    ADD_FAILURE() << "no entry " << text.toStdString();
    return -1;
}

void SendMouse(QListWidget* list, int row, QEvent::Type type) {
    const QPointF at = list->visualItemRect(list->item(row)).center();
    QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &event);
}

// A person's click on an entry: press and release.
void ClickRow(QListWidget* list, int row) {
    SendMouse(list, row, QEvent::MouseButtonPress);
    SendMouse(list, row, QEvent::MouseButtonRelease);
}
void DoubleClickRow(QListWidget* list, int row) {
    ClickRow(list, row);
    SendMouse(list, row, QEvent::MouseButtonDblClick);
    SendMouse(list, row, QEvent::MouseButtonRelease);
}
void PressEnter(QWidget* widget) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// The prompts script, also noting the kind of every message.
class KindRecorder : public kr::Prompts {
public:
    explicit KindRecorder(ScriptedPrompts& script) : script_(script) {}
    std::vector<kr::MsgKind> kinds;
    int MessageDlg(const std::string& text, kr::MsgKind kind, kr::MsgButtons buttons) override {
        kinds.push_back(kind);
        const int answer = script_.MessageDlg(text, kind, buttons);
        EXPECT_EQ(buttons, kind == kr::MsgKind::Confirmation ? kr::MsgButtons::YesNo : kr::MsgButtons::Ok) << text;
        return answer;
    }
    void ErrorReport(const std::string& title, const std::string& text) override { script_.ErrorReport(title, text); }
    std::string BrowseForFolder(const std::string& prompt, const std::string& startDir) override {
        return script_.BrowseForFolder(prompt, startDir);
    }
    std::string OpenFile(const std::string& title, const std::string& filter, const std::string& startDir) override {
        return script_.OpenFile(title, filter, startDir);
    }
    int ShowModal(QDialog& dialog) override { return script_.ShowModal(dialog); }

private:
    ScriptedPrompts& script_;
};

const char* const Refused = "You can only select Quake Patches directories IN the Quake directory!";
const char* const NotToo = "This file doesn't exist, too !!";

class PatchToolsTest : public ::testing::Test {
protected:
    kr::test::TempHome home;
    ScriptedPrompts prompts;
    KindRecorder kinds{prompts};
    kr::test::RecordingOutside outside;
    fs::path savedCwd = fs::current_path();
    fs::path gameDir;

    void SetUp() override {
        kr::State() = {};
        gameDir = home.Dir("games/quake");
        MakeFile(gameDir / "quake", true);
        kr::test::WriteBytes(gameDir / "id1/maps/DM1.BSP", Map(""));
        kr::test::WriteBytes(gameDir / "id1/maps/DM2.BSP", Map(""));
        kr::test::WriteBytes(gameDir / "id1/maps/e1m1.bsp", Map(""));
        MakeFile(gameDir / "id1/maps/notes.txt");
        MakeFile(gameDir / "hipnotic/readme.txt", false, "Scourge of Armagon\n");
        fs::create_directories(gameDir / "hipnotic/maps");
        fs::create_directories(gameDir / "rogue");
        fs::create_directories(home.Root() / "games/quake2/hipnotic");  // a sibling with a common prefix
        kr::CreateForms(kinds, outside);
        StartUp();
    }
    void TearDown() override {
        kr::DestroyForms();
        fs::current_path(savedCwd);
        EXPECT_TRUE(prompts.Done()) << prompts.Pending() << " expected prompts did not come";
    }

    // The first start with the game directory and "quake".
    void StartUp() {
        kr::test::ExpectFirstStart(prompts, gameDir.string(), kr::test::PickFirstRow());
        Main().FirstActivation();
        ASSERT_TRUE(prompts.Done());
        kinds.kinds.clear();
    }

    TMainForm& Main() { return *kr::Forms().MainForm; }
    void SetPatch(const std::string& text) {
        kr::SetText(Main().PatchPath, text, [this] { Main().PatchPathChange(); });
    }
    std::string Maps() { return kr::Text(Main().LevelEdit); }
};

// The directory list's names, each whole: a name cut with an ellipsis is
// whole in its tooltip.
QStringList FullNames(const QListWidget* list) {
    QStringList names;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* entry = list->item(row);
        names << (entry->toolTip().isEmpty() ? entry->text() : entry->toolTip());
    }
    return names;
}

// Works the chooser as a person would; the steps run on the shown dialog.
std::function<int(QDialog&)> InChooser(std::function<void(TChooseDir&)> steps) {
    return [steps = std::move(steps)](QDialog& dialog) {
        auto& chooser = dynamic_cast<TChooseDir&>(dialog);
        chooser.show();
        steps(chooser);
        return chooser.result();
    };
}

}  // namespace

TEST_F(PatchToolsTest, ChooserShowsTheTreeAndOpensByDoubleClickOrEnter) {
    fs::create_directories(gameDir / ".cache");  // hidden: not listed
    prompts.ExpectModal("ChooseDir", InChooser([this](TChooseDir& c) {
                            EXPECT_EQ(c.windowTitle(),
                                      TChooseDir::WindowTitle);    // its caption is empty: a title of its own
                            EXPECT_EQ(c.size(), QSize(299, 255));  // wide enough for the mods' titles
                            EXPECT_FALSE(c.Drives->isEnabled());
                            EXPECT_EQ(c.Drives->currentText(), "/");
                            EXPECT_EQ(c.Drives->palette().color(QPalette::Button),
                                      QApplication::palette().color(QPalette::Button));
                            EXPECT_EQ(c.Button1->text(), "Ok");
                            EXPECT_EQ(c.Button2->text(), "Cancel");
                            EXPECT_EQ(c.DirList->Directory(), gameDir.string());
                            EXPECT_EQ(c.DirList->sizeHintForRow(0), 16);
                            EXPECT_EQ(fs::current_path(), gameDir);  // the listed directory is the current one
                            // The path from the root down, then the sub-directories.
                            QStringList expected = {"/"};
                            for (const auto& part : gameDir.relative_path())
                                expected << QString::fromStdString(part.string());
                            expected << "hipnotic"
                                     << "id1"
                                     << "rogue";
                            EXPECT_EQ(FullNames(c.DirList), expected);

                            // A single click only highlights.
                            ClickRow(c.DirList, RowOf(c.DirList, "rogue"));
                            EXPECT_EQ(c.DirList->Directory(), gameDir.string());
                            DoubleClickRow(c.DirList, RowOf(c.DirList, "hipnotic"));
                            EXPECT_EQ(c.DirList->Directory(), (gameDir / "hipnotic").string());
                            c.DirList->setCurrentRow(RowOf(c.DirList, "maps"));
                            PressEnter(c.DirList);
                            EXPECT_EQ(c.DirList->Directory(), (gameDir / "hipnotic/maps").string());
                            c.DirList->setCurrentRow(RowOf(c.DirList, "hipnotic"));  // highlighted, not opened
                            c.Button1->click();
                        }));
    Main().SpeedButton6->click();
    EXPECT_EQ(kr::Text(Main().PatchPath), "hipnotic/maps");  // nested directories joined by '/'
    EXPECT_TRUE(Main().SpeedButton7->isEnabled());
    EXPECT_NE(kr::State().CommandLine.find(" -game hipnotic/maps "), std::string::npos) << kr::State().CommandLine;

    // Cancel leaves the text; the list starts at GameDir again.
    prompts.ExpectModal("ChooseDir", InChooser([this](TChooseDir& c) {
                            EXPECT_EQ(c.DirList->Directory(), gameDir.string());
                            DoubleClickRow(c.DirList, RowOf(c.DirList, "rogue"));
                            c.reject();  // the close box
                        }));
    Main().SpeedButton6->click();
    EXPECT_EQ(kr::Text(Main().PatchPath), "hipnotic/maps");
}

// A name longer than the list is wide ends in an ellipsis, whole in its
// tooltip; the list never scrolls sideways, and the entry opens its folder.
TEST_F(PatchToolsTest, ChooserCutsLongNamesWithAnEllipsis) {
    const std::string longName = "a patch whose folder name is far longer than the list is wide";
    fs::create_directories(gameDir / longName);
    prompts.ExpectModal("ChooseDir", InChooser([&](TChooseDir& c) {
                            const int row = FullNames(c.DirList).indexOf(QString::fromStdString(longName));
                            ASSERT_GE(row, 0);
                            QListWidgetItem* entry = c.DirList->item(row);
                            EXPECT_TRUE(entry->text().endsWith(QChar(0x2026))) << entry->text().toStdString();
                            EXPECT_TRUE(QString::fromStdString(longName).startsWith(entry->text().chopped(1)));
                            EXPECT_EQ(entry->toolTip().toStdString(), longName);
                            EXPECT_LE(c.DirList->visualItemRect(entry).right(), c.DirList->viewport()->width());
                            EXPECT_EQ(c.DirList->horizontalScrollBar()->maximum(), 0);
                            EXPECT_EQ(c.DirList->item(RowOf(c.DirList, "rogue"))->toolTip(),
                                      "");  // short names stay whole
                            DoubleClickRow(c.DirList, row);
                            EXPECT_EQ(c.DirList->Directory(), (gameDir / longName).string());
                            c.Button1->click();
                        }));
    Main().SpeedButton6->click();
    EXPECT_EQ(kr::Text(Main().PatchPath), longName);
}

TEST_F(PatchToolsTest, ChooserRefusesDirectoriesOutsideAndReturnsToGameDir) {
    SetPatch("rogue");
    prompts
        .ExpectModal("ChooseDir", InChooser([this](TChooseDir& c) {
                         DoubleClickRow(c.DirList, RowOf(c.DirList, "games"));  // above GameDir
                         EXPECT_EQ(c.DirList->Directory(), gameDir.string());
                         EXPECT_EQ(c.DirList->currentItem()->text(), "quake");
                         // The sibling whose name begins with GameDir's name.
                         c.ChangeDirectory((home.Root() / "games/quake2/hipnotic").string());
                         EXPECT_EQ(c.DirList->Directory(), gameDir.string());
                         c.Button1->click();
                     }))
        .ExpectMessage(Refused)
        .ExpectMessage(Refused);
    Main().SpeedButton6->click();
    EXPECT_EQ(kinds.kinds, std::vector<kr::MsgKind>(2, kr::MsgKind::Information));
    EXPECT_EQ(kr::Text(Main().PatchPath), "");  // GameDir itself
    EXPECT_FALSE(Main().SpeedButton7->isEnabled());
    EXPECT_FALSE(Main().SpeedButton10->isEnabled());

    // A game directory that is gone: the error report, and no chooser.
    kr::State().GameDir = (home.Root() / "games/vanished").string();
    prompts.ExpectError("vanished");
    Main().SpeedButton6->click();
}

// The game folder renamed in letter case while Kestrune runs: the tools find
// it again, and the game directory every other use reads is the new one.
TEST_F(PatchToolsTest, AGameFolderRenamedInLetterCaseIsFoundAgain) {
    const fs::path renamed = home.Root() / "games/Quake";
    fs::rename(gameDir, renamed);
    SetPatch("HIPNOTIC");
    prompts.ExpectModal("ChooseDir", InChooser([&](TChooseDir& c) {
                            EXPECT_EQ(c.DirList->Directory(), renamed.string());
                            c.ChangeDirectory((renamed / "rogue").string());
                            c.Button1->click();
                        }));
    Main().SpeedButton6->click();
    EXPECT_EQ(kr::Text(Main().PatchPath), "rogue");
    EXPECT_EQ(kr::State().GameDir, renamed.string());
    EXPECT_EQ(kr::GameDirToSave(), renamed.string());

    fs::rename(renamed, gameDir);  // and back, as the next use finds it
    prompts.ExpectMessage(std::string("The file ") + (gameDir / "rogue/config.cfg").string() +
                              " of the Patch rogue does not exist. Do you want to create a new one?",
                          kr::mrYes);
    Main().SpeedButton9->click();
    EXPECT_TRUE(fs::is_regular_file(gameDir / "rogue/config.cfg"));
}

// The mods above the tree: a click opens the mod's folder in the tree, a
// double-click or Enter opens it and closes with Ok; what Ok returns is the
// tree's directory either way.
TEST_F(PatchToolsTest, ChooserListsTheModsAndAModChosenIsTheTreesDirectory) {
    MakeFile(gameDir / "ad/modinfo.txt", false, "Arcane Dimensions\n");
    MakeFile(gameDir / "ad/pak0.pak");
    MakeFile(gameDir / "docs/readme.txt", false, "Manuals\n");  // no game data: not a mod
    MakeFile(gameDir / "weird/progs.dat");
    MakeFile(gameDir / "weird/readme.txt", false, "Bad \xFF\x01title\n");
    const auto mods = [](const TChooseDir& c) {
        QStringList rows;
        for (int row = 0; row < c.ModList->count(); ++row) rows << c.ModList->item(row)->text();
        return rows;
    };
    prompts.ExpectModal("ChooseDir", InChooser([&](TChooseDir& c) {
                            EXPECT_EQ(c.ModList->objectName(), "ModList");
                            EXPECT_TRUE(c.ModList->isVisible());
                            EXPECT_EQ(mods(c),
                                      QStringList({"Scourge of Armagon (hipnotic)", "Dissolution of Eternity (rogue)",
                                                   "Arcane Dimensions (ad)", QString("Bad \uFFFDtitle (weird)")}));
                            EXPECT_EQ(c.ModList->currentRow(), -1);  // opened at the game folder
                            EXPECT_LE(c.ModList->geometry().bottom(), c.DirList->geometry().top());
                            EXPECT_EQ(c.DirList->Directory(), gameDir.string());
                            // A click opens the folder; the tree's own way out again clears the mod.
                            ClickRow(c.ModList, 2);
                            EXPECT_TRUE(c.isVisible());
                            EXPECT_EQ(c.DirList->Directory(), (gameDir / "ad").string());
                            EXPECT_EQ(c.DirList->currentItem()->text(), "ad");
                            DoubleClickRow(c.DirList, RowOf(c.DirList, "quake"));
                            EXPECT_EQ(c.DirList->Directory(), gameDir.string());
                            EXPECT_EQ(c.ModList->currentRow(), -1);
                            DoubleClickRow(c.DirList, RowOf(c.DirList, "rogue"));
                            EXPECT_EQ(c.ModList->currentRow(), 1);  // the tree at a mod highlights it
                            ClickRow(c.ModList, 0);
                            c.Button1->click();
                        }));
    Main().SpeedButton6->click();
    EXPECT_EQ(kr::Text(Main().PatchPath), "hipnotic");
    EXPECT_NE(kr::State().CommandLine.find(" -game hipnotic "), std::string::npos) << kr::State().CommandLine;

    prompts.ExpectModal("ChooseDir", InChooser([&](TChooseDir& c) {
                            DoubleClickRow(c.ModList, 2);
                            EXPECT_FALSE(c.isVisible());
                        }));
    Main().SpeedButton6->click();
    EXPECT_EQ(kr::Text(Main().PatchPath), "ad");

    prompts.ExpectModal("ChooseDir", InChooser([&](TChooseDir& c) {
                            c.ModList->setCurrentRow(1);
                            PressEnter(c.ModList);
                            EXPECT_FALSE(c.isVisible());
                        }));
    Main().SpeedButton6->click();
    EXPECT_EQ(kr::Text(Main().PatchPath), "rogue");

    // Cancel after a mod's click leaves the text as it was.
    prompts.ExpectModal("ChooseDir", InChooser([&](TChooseDir& c) {
                            ClickRow(c.ModList, 3);
                            c.Button2->click();
                        }));
    Main().SpeedButton6->click();
    EXPECT_EQ(kr::Text(Main().PatchPath), "rogue");
}

// A mod's folder removed while the chooser is open: the error report, and
// the tree stays where it was.
TEST_F(PatchToolsTest, AModsFolderGoneWhileTheChooserIsOpenIsReported) {
    prompts
        .ExpectModal("ChooseDir", InChooser([this](TChooseDir& c) {
                         fs::remove_all(gameDir / "rogue");
                         ClickRow(c.ModList, 1);
                         EXPECT_EQ(c.DirList->Directory(), gameDir.string());
                         c.Button1->click();
                     }))
        .ExpectError("rogue");
    Main().SpeedButton6->click();
    EXPECT_EQ(kr::Text(Main().PatchPath), "");
}

// A game folder without mods: no mod list, the tree in its place.
TEST_F(PatchToolsTest, ChooserWithoutModsShowsTheTreeAlone) {
    fs::remove_all(gameDir / "hipnotic");
    fs::remove_all(gameDir / "rogue");
    prompts.ExpectModal("ChooseDir", InChooser([](TChooseDir& c) {
                            EXPECT_EQ(c.ModList->count(), 0);
                            EXPECT_FALSE(c.ModList->isVisible());
                            EXPECT_EQ(c.DirList->geometry(), QRect(8, 36, 283, 180));
                            c.Button2->click();
                        }));
    Main().SpeedButton6->click();
}

TEST_F(PatchToolsTest, ChooserTakesALinkInsideAsAPatchOfThisGame) {
    fs::create_directory_symlink(home.Root() / "games/quake2/hipnotic", gameDir / "linked");
    prompts.ExpectModal("ChooseDir", InChooser([this](TChooseDir& c) {
                            DoubleClickRow(c.DirList, RowOf(c.DirList, "linked"));
                            EXPECT_EQ(c.DirList->Directory(), (gameDir / "linked").string());
                            c.Button1->click();
                        }));
    Main().SpeedButton6->click();
    EXPECT_EQ(kr::Text(Main().PatchPath), "linked");
}

// A patch directory reaches the game as one value, blanks and all. No
// command line can give it a double quote: the field takes none as it is
// typed, the chooser refuses a folder whose name holds one, and one stored by
// another tool stops the launch, saying why.
TEST_F(PatchToolsTest, APatchDirectoryReachesTheGameAsOneValueOrIsRefused) {
    fs::create_directories(gameDir / "my mod");
    kr::test::Type(Main().PatchPath, "my \"mod");
    EXPECT_EQ(kr::Text(Main().PatchPath), "my mod");
    EXPECT_NE(kr::State().CommandLine.find(" -game \"my mod\" "), std::string::npos) << kr::State().CommandLine;
    EXPECT_NE(kr::ShownCommandLine().find(" -game \"my mod\" "), std::string::npos) << "the status bar's line";

    fs::create_directories(gameDir / "q\"uote");
    prompts
        .ExpectModal("ChooseDir", InChooser([this](TChooseDir& c) {
                         DoubleClickRow(c.DirList, RowOf(c.DirList, "q\"uote"));
                         c.Button1->click();
                     }))
        .ExpectError("\"q\"uote\" holds a double quote");
    Main().SpeedButton6->click();
    EXPECT_EQ(kr::Text(Main().PatchPath), "my mod");

    SetPatch("q\"uote");  // as another tool stored it
    prompts.ExpectError("\"q\"uote\" holds a double quote");
    Main().Launch->click();
    EXPECT_TRUE(outside.starts.empty());
    EXPECT_FALSE(fs::exists(gameDir / "id1/kr.cfg")) << "nothing is written for a launch that does not start";
}

namespace {

// What the map chooser shows: each row's name and title.
QStringList Rows(const QTreeWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0) + " | " + list->topLevelItem(i)->text(1);
    return rows;
}

std::vector<int> SelectedRows(const QTreeWidget* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected()) rows.push_back(i);
    return rows;
}

// A person's click on the row that shows this map.
void ClickMap(QTreeWidget* list, const QString& name) {
    const auto found = list->findItems(name, Qt::MatchExactly, 0);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    const QPointF at = list->visualItemRect(found.front()).center();
    for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    }
}

// Works the shown map chooser; steps return its result.
std::function<int(QDialog&)> InMaps(std::function<void(TMapChoose&)> steps) {
    return [steps = std::move(steps)](QDialog& dialog) {
        auto& maps = dynamic_cast<TMapChoose&>(dialog);
        maps.show();
        steps(maps);
        return maps.result();
    };
}

}  // namespace

// Names from outside that would start, end or cut a console command of the
// engine: the patch field takes no '+', the directory chooser refuses a
// folder with one, the map chooser a map whose name holds a ';' and, for
// tyr-quake, which ends a command at any '-', one with a '-'. The fields keep
// what they held; QuakeSpasm takes the '-'.
TEST_F(PatchToolsTest, TheChoosersRefuseANameThatWouldRunOrCutAConsoleCommand) {
    kr::test::Type(Main().PatchPath, "a+quit");
    EXPECT_EQ(kr::Text(Main().PatchPath), "aquit");
    SetPatch("");

    fs::create_directories(gameDir / "a+quit");
    prompts
        .ExpectModal("ChooseDir", InChooser([this](TChooseDir& c) {
                         DoubleClickRow(c.DirList, RowOf(c.DirList, "a+quit"));
                         c.Button1->click();
                     }))
        .ExpectError("The patch directory \"a+quit\" holds a '+'");
    Main().SpeedButton6->click();
    EXPECT_EQ(kr::Text(Main().PatchPath), "");

    kr::test::WriteBytes(gameDir / "id1/maps/x;quit.bsp", Map("Trap"));
    kr::test::WriteBytes(gameDir / "id1/maps/my-map.bsp", Map("Hyphen"));
    const auto pick = [this](const QString& map, const std::string& error) {
        prompts.ExpectModal("MapChoose", InMaps([map](TMapChoose& maps) {
                                for (QTreeWidgetItem* item : maps.FilesBox->selectedItems()) item->setSelected(false);
                                ClickMap(maps.FilesBox, map);
                                maps.Button1->click();
                            }));
        if (!error.empty()) prompts.ExpectError(error);
        Main().SpeedButton5->click();
        EXPECT_TRUE(prompts.Done()) << map.toStdString();
    };
    const std::string before = Maps();
    pick("x;quit", "The map \"x;quit\" holds a ';'");
    EXPECT_EQ(Maps(), before);
    pick("my-map", "");
    EXPECT_EQ(Maps(), "my-map");
    kr::State().GameExeName = "tyr-quake";
    SetPatch("");
    pick("my-map", "The map \"my-map\" holds a '-'");
}

// The game as players have it: every map inside id1's paks, no maps folder.
TEST_F(PatchToolsTest, MapChooserListsThePaksMapsWithTitlesAndJoinsTheSelection) {
    fs::remove_all(gameDir / "id1/maps");
    kr::test::WriteBytes(gameDir / "id1/pak0.pak", PakBytes({{"progs.dat", "code"},
                                                             {"maps/start.bsp", Map("Introduction")},
                                                             {"maps/e1m1.bsp", Map("the Slipgate Complex")},
                                                             {"maps/b_batt0.bsp", Map("")},
                                                             {"maps/e1m2.bsp", Map("Castle of the Damned")}}));
    kr::test::WriteBytes(gameDir / "id1/pak1.pak",
                         PakBytes({{"maps/dm1.bsp", Map("Place of Life", BspVersion::Bsp2)}}));
    prompts.ExpectModal("MapChoose", InMaps([](TMapChoose& maps) {
                            EXPECT_EQ(maps.windowTitle(), "Select Maps:");
                            EXPECT_EQ(Rows(maps.FilesBox),
                                      QStringList({"dm1 | Place of Life", "e1m1 | the Slipgate Complex",
                                                   "e1m2 | Castle of the Damned", "start | Introduction"}));
                            EXPECT_EQ(maps.FilesBox->topLevelItem(0)->text(2),
                                      "id1: pak1.pak");  // where the map comes from
                            EXPECT_EQ(maps.Button1->text(), "Ok");
                            EXPECT_EQ(maps.Button2->text(), "Cancel");
                            ClickMap(maps.FilesBox, "e1m2");
                            ClickMap(maps.FilesBox, "e1m1");
                            ClickMap(maps.FilesBox, "start");
                            ClickMap(maps.FilesBox, "start");  // a second click takes it back
                            maps.Button1->click();
                        }));
    Main().SpeedButton5->click();
    EXPECT_EQ(Maps(), "e1m1 e1m2");  // in list order, not in click order
    EXPECT_NE(kr::State().CommandLine.find(" +map e1m1 e1m2"), std::string::npos) << kr::State().CommandLine;

    // The same game again: the list keeps its selection. Cancel leaves the text.
    prompts.ExpectModal("MapChoose", InMaps([](TMapChoose& maps) {
                            EXPECT_EQ(SelectedRows(maps.FilesBox), std::vector<int>({1, 2}));
                            ClickMap(maps.FilesBox, "e1m1");
                            maps.Button2->click();
                        }));
    Main().SpeedButton5->click();
    EXPECT_EQ(Maps(), "e1m1 e1m2");

    // OK with nothing selected empties the maps.
    prompts.ExpectModal("MapChoose", InMaps([](TMapChoose& maps) {
                            EXPECT_EQ(SelectedRows(maps.FilesBox), std::vector<int>({2}));
                            ClickMap(maps.FilesBox, "e1m2");
                            maps.Button1->click();
                        }));
    Main().SpeedButton5->click();
    EXPECT_EQ(Maps(), "");
}

// A mission pack with its own pak and loose maps; its map hides id1's map of
// the same name. Another patch reads the list anew.
TEST_F(PatchToolsTest, MapChooserAddsThePatchsMapsAndReadsAnewForAnotherPatch) {
    kr::test::WriteBytes(gameDir / "id1/PAK0.PAK", PakBytes({{"maps/e1m1.bsp", Map("the Slipgate Complex")}}));
    kr::test::WriteBytes(gameDir / "hipnotic/pak0.pak", PakBytes({{"maps/hip1m1.bsp", Map("The Pumping Station")},
                                                                  {"maps/e1m1.bsp", Map("\xd3lipgate Revisited")}}));
    kr::test::WriteBytes(gameDir / "hipnotic/maps/hipend.bsp", Map("Armagon's Lair", BspVersion::Bsp2Reversed));
    kr::test::WriteBytes(gameDir / "hipnotic/maps/DM1.BSP", Map("Patch DM1"));
    SetPatch("HIPNOTIC");  // the folder is found in any case
    prompts.ExpectModal("MapChoose", InMaps([](TMapChoose& maps) {
                            EXPECT_EQ(Rows(maps.FilesBox),
                                      QStringList({"DM1 | Patch DM1", "DM2 | ", "e1m1 | Slipgate Revisited",
                                                   "hip1m1 | The Pumping Station", "hipend | Armagon's Lair"}));
                            ClickMap(maps.FilesBox, "hip1m1");
                            maps.Button1->click();
                        }));
    Main().SpeedButton5->click();
    EXPECT_EQ(Maps(), "hip1m1");
    EXPECT_NE(kr::State().CommandLine.find(" -game HIPNOTIC "), std::string::npos) << kr::State().CommandLine;
    EXPECT_TRUE(kr::State().CommandLine.ends_with(" +map hip1m1")) << kr::State().CommandLine;

    // Another patch: id1's maps alone, nothing selected.
    SetPatch("rogue");
    prompts.ExpectModal(
        "MapChoose", InMaps([](TMapChoose& maps) {
            EXPECT_EQ(Rows(maps.FilesBox), QStringList({"DM1 | ", "DM2 | ", "e1m1 | the Slipgate Complex"}));
            EXPECT_TRUE(SelectedRows(maps.FilesBox).empty());
            maps.Button2->click();
        }));
    Main().SpeedButton5->click();
    EXPECT_EQ(Maps(), "hip1m1");

    // A patch typed to lead out of the game directory: the error report, no chooser.
    SetPatch("../quake2");
    prompts.ExpectError("is not inside the game directory");
    Main().SpeedButton5->click();
}

TEST_F(PatchToolsTest, MapChooserSaysWhereItLookedWhenTheGameHasNoMaps) {
    fs::remove_all(gameDir / "id1/maps");
    kr::test::WriteBytes(gameDir / "id1/pak0.pak", PakBytes({{"progs.dat", "code"}}));  // no maps in it
    SetPatch("rogue");
    prompts.ExpectMessage("No maps were found. Kestrune looked for maps/*.bsp, pak*.pak and *.pk3 in:\n" +
                          (gameDir / "id1").string() + "\n" + (gameDir / "rogue").string());
    Main().SpeedButton5->click();
    EXPECT_EQ(kinds.kinds, std::vector<kr::MsgKind>({kr::MsgKind::Information}));
    EXPECT_EQ(Maps(), "start");  // as the first start left it

    // Maps that came meanwhile are found at the next click.
    kr::test::WriteBytes(gameDir / "rogue/maps/r1m1.bsp", Map("Deviant's Domain"));
    prompts.ExpectModal("MapChoose", InMaps([](TMapChoose& maps) {
                            EXPECT_EQ(Rows(maps.FilesBox), QStringList({"r1m1 | Deviant's Domain"}));
                            maps.Button2->click();
                        }));
    Main().SpeedButton5->click();
}

TEST_F(PatchToolsTest, DocumentsOfThePatchOpenWithTheDesktopOpener) {
    SetPatch("HIPNOTIC");  // the directory is found in any case
    prompts.ExpectModal("TXTView", [this](QDialog& dialog) {
        auto& view = dynamic_cast<TTXTView&>(dialog);
        view.show();
        EXPECT_EQ(view.windowTitle(), "View a Patch file");
        EXPECT_EQ(Items(view.FileList), QStringList({"readme.txt"}));
        ClickRow(view.FileList, 0);
        view.Button2->click();  // "View"
        EXPECT_TRUE(view.isVisible());
        view.Button1->click();  // "Exit"
        return view.result();
    });
    Main().SpeedButton7->click();
    ASSERT_EQ(outside.starts.size(), 1u);
    EXPECT_EQ(outside.starts[0].what, "editor");
    EXPECT_EQ(outside.starts[0].text, (gameDir / "hipnotic/readme.txt").string());
    EXPECT_TRUE(kr::Forms().TXTView->ViewMode);
}

TEST_F(PatchToolsTest, TypedSubPathsThatLeaveTheGameDirectoryOpenAndCreateNothing) {
    MakeFile(home.Root() / "games/quake2/readme.txt");
    std::set<std::string> tmpHad;
    for (const char* name : {"autoexec.cfg", "config.cfg"})
        if (fs::exists(fs::path("/tmp") / name)) tmpHad.insert(name);
    const std::string outsideTexts[] = {"../quake2", "/tmp", "hipnotic/../../quake2", "missing", "id1/maps/DM1.BSP"};
    QToolButton* buttons[] = {Main().SpeedButton7, Main().SpeedButton8, Main().SpeedButton9, Main().SpeedButton10};
    for (const std::string& text : outsideTexts) {
        SetPatch(text);
        for (QToolButton* button : buttons) {
            SCOPED_TRACE(text + " " + button->objectName().toStdString());
            ASSERT_TRUE(button->isEnabled());
            prompts.ExpectError("patch directory");
            button->click();
            EXPECT_TRUE(prompts.Done());
        }
    }
    EXPECT_TRUE(outside.starts.empty());
    EXPECT_TRUE(kinds.kinds.empty());  // no confirmation came
    for (const char* name : {"autoexec.cfg", "config.cfg"}) {
        EXPECT_FALSE(fs::exists(home.Root() / "games/quake2" / name));
        EXPECT_FALSE(fs::exists(home.Root() / "games" / name));
        EXPECT_EQ(fs::exists(fs::path("/tmp") / name), tmpHad.count(name) != 0);
    }

    // A link inside the game directory is a patch of this game.
    fs::create_directory_symlink(home.Root() / "games/quake2", gameDir / "linked");
    SetPatch("linked");
    Main().SpeedButton10->click();
    ASSERT_EQ(outside.starts.size(), 1u);
    EXPECT_EQ(outside.starts[0].what, "folder");
    EXPECT_EQ(outside.starts[0].text, (gameDir / "linked").string());
}

TEST_F(PatchToolsTest, AutoexecFlows) {
    const fs::path patch = gameDir / "hipnotic";
    const std::string missing =
        "The file " + (patch / "AUTOEXEC.CFG").string() +
        " of the Patch hipnotic does not exist. Do you want to use AUTOEXEC.CFG from the ID1 dir instead?";
    const std::string create = "Do you want to create a new AUTOEXEC.CFG file for the Patch hipnotic?";
    SetPatch("hipnotic");

    // Yes with no ID1/AUTOEXEC.CFG either: only the error message, nothing created.
    prompts.ExpectMessage(missing, kr::mrYes).ExpectMessage(NotToo);
    Main().SpeedButton8->click();
    EXPECT_EQ(kinds.kinds, (std::vector<kr::MsgKind>{kr::MsgKind::Confirmation, kr::MsgKind::Error}));
    EXPECT_TRUE(outside.starts.empty());
    EXPECT_FALSE(fs::exists(patch / "autoexec.cfg"));
    EXPECT_FALSE(fs::exists(gameDir / "id1/autoexec.cfg"));

    // Yes with ID1's file (any case): that one opens.
    MakeFile(gameDir / "id1/Autoexec.Cfg", false, "bind x jump\n");
    prompts.ExpectMessage(missing, kr::mrYes);
    Main().SpeedButton8->click();
    ASSERT_EQ(outside.starts.size(), 1u);
    EXPECT_EQ(outside.starts[0].what, "editor");
    EXPECT_EQ(outside.starts[0].text, (gameDir / "id1/Autoexec.Cfg").string());

    // No, then No: nothing.
    prompts.ExpectMessage(missing, kr::mrNo).ExpectMessage(create, kr::mrNo);
    Main().SpeedButton8->click();
    EXPECT_EQ(outside.starts.size(), 1u);
    EXPECT_FALSE(fs::exists(patch / "autoexec.cfg"));

    // No, then Yes: an empty lowercase file, opened.
    kinds.kinds.clear();
    prompts.ExpectMessage(missing, kr::mrNo).ExpectMessage(create, kr::mrYes);
    Main().SpeedButton8->click();
    EXPECT_EQ(kinds.kinds, std::vector<kr::MsgKind>(2, kr::MsgKind::Confirmation));
    ASSERT_TRUE(fs::is_regular_file(patch / "autoexec.cfg"));
    EXPECT_EQ(fs::file_size(patch / "autoexec.cfg"), 0u);
    ASSERT_EQ(outside.starts.size(), 2u);
    EXPECT_EQ(outside.starts[1].text, (patch / "autoexec.cfg").string());

    // It exists now: it opens at once, found in any case.
    fs::rename(patch / "autoexec.cfg", patch / "AUTOEXEC.CFG");
    Main().SpeedButton8->click();
    ASSERT_EQ(outside.starts.size(), 3u);
    EXPECT_EQ(outside.starts[2].text, (patch / "AUTOEXEC.CFG").string());
    EXPECT_EQ(fs::file_size(patch / "AUTOEXEC.CFG"), 0u);
}

TEST_F(PatchToolsTest, ConfigFlows) {
    const fs::path patch = gameDir / "hipnotic/maps";
    const std::string missing = "The file " + (patch / "config.cfg").string() +
                                " of the Patch hipnotic\\maps does not exist. Do you want to create a new one?";
    SetPatch("hipnotic\\maps");  // typed as on Windows

    prompts.ExpectMessage(missing, kr::mrNo);
    Main().SpeedButton9->click();
    EXPECT_TRUE(outside.starts.empty());
    EXPECT_FALSE(fs::exists(patch / "config.cfg"));

    prompts.ExpectMessage(missing, kr::mrYes);
    Main().SpeedButton9->click();
    EXPECT_EQ(kinds.kinds, std::vector<kr::MsgKind>(2, kr::MsgKind::Confirmation));
    ASSERT_TRUE(fs::is_regular_file(patch / "config.cfg"));
    EXPECT_EQ(fs::file_size(patch / "config.cfg"), 0u);
    ASSERT_EQ(outside.starts.size(), 1u);
    EXPECT_EQ(outside.starts[0].what, "editor");
    EXPECT_EQ(outside.starts[0].text, (patch / "config.cfg").string());

    // An existing one in another case opens as it is, untouched.
    fs::remove(patch / "config.cfg");
    MakeFile(patch / "CONFIG.CFG", false, "vid_mode 0\n");
    Main().SpeedButton9->click();
    ASSERT_EQ(outside.starts.size(), 2u);
    EXPECT_EQ(outside.starts[1].text, (patch / "CONFIG.CFG").string());
    EXPECT_EQ(kr::test::ReadBytes(patch / "CONFIG.CFG"), "vid_mode 0\n");
}

TEST_F(PatchToolsTest, AFileThatCannotBeCreatedIsReportedAndNoEditorOpens) {
    // A directory stands where the file would be created, so creating fails
    // even for root; in a folder without write permission it fails the same way.
    const fs::path patch = gameDir / "rogue";
    fs::create_directories(patch / "config.cfg");
    SetPatch("rogue");
    prompts
        .ExpectMessage("The file " + (patch / "config.cfg").string() +
                           " of the Patch rogue does not exist. Do you want to create a new one?",
                       kr::mrYes)
        .ExpectError("config.cfg");
    Main().SpeedButton9->click();
    EXPECT_TRUE(outside.starts.empty());

    if (::geteuid() != 0) {
        fs::permissions(patch, fs::perms::owner_read | fs::perms::owner_exec);
        prompts
            .ExpectMessage("The file " + (patch / "AUTOEXEC.CFG").string() +
                               " of the Patch rogue does not exist. Do you want to use AUTOEXEC.CFG from the ID1 "
                               "dir instead?",
                           kr::mrNo)
            .ExpectMessage("Do you want to create a new AUTOEXEC.CFG file for the Patch rogue?", kr::mrYes)
            .ExpectError("Permission denied");
        Main().SpeedButton8->click();
        fs::permissions(patch, fs::perms::owner_all);
        EXPECT_TRUE(outside.starts.empty());
        EXPECT_FALSE(fs::exists(patch / "autoexec.cfg"));
    }
}

TEST_F(PatchToolsTest, FolderOpensInTheFileManagerAndLongPathsAreRefused) {
    SetPatch("hipnotic/");
    Main().SpeedButton10->click();
    ASSERT_EQ(outside.starts.size(), 1u);
    EXPECT_EQ(outside.starts[0].what, "folder");
    EXPECT_EQ(outside.starts[0].text, (gameDir / "hipnotic").string());

    // A path longer than the system's 254 bytes would name another file when
    // cut: it is refused, and no file is created for it either.
    const std::string longName(254 - gameDir.string().size(), 'm');  // the folder: 255 bytes
    fs::create_directories(gameDir / longName);
    MakeFile(gameDir / longName / "config.cfg");
    SetPatch(longName);
    for (QToolButton* button : {Main().SpeedButton9, Main().SpeedButton10}) {
        prompts.ExpectError("longer than 254 bytes");
        button->click();
    }
    // A file too long to open is refused before it is offered for creation.
    prompts
        .ExpectMessage("The file " + (gameDir / longName / "AUTOEXEC.CFG").string() + " of the Patch " + longName +
                           " does not exist. Do you want to use AUTOEXEC.CFG from the ID1 dir instead?",
                       kr::mrNo)
        .ExpectError("longer than 254 bytes");
    Main().SpeedButton8->click();
    EXPECT_FALSE(fs::exists(gameDir / longName / "autoexec.cfg"));
    fs::remove(gameDir / longName / "config.cfg");
    prompts.ExpectError("longer than 254 bytes");
    Main().SpeedButton9->click();
    EXPECT_FALSE(fs::exists(gameDir / longName / "config.cfg"));

    // So is a document of the patch, in the file list's document mode; the list stays open.
    MakeFile(gameDir / longName / "readme.txt");
    prompts.ExpectModal("TXTView", [this](QDialog& dialog) {
        auto& view = dynamic_cast<TTXTView&>(dialog);
        view.show();
        ClickRow(view.FileList, 0);
        prompts.ExpectError("longer than 254 bytes");
        view.Button2->click();  // "View"
        EXPECT_TRUE(view.isVisible());
        view.Button1->click();
        return view.result();
    });
    Main().SpeedButton7->click();
    EXPECT_EQ(outside.starts.size(), 1u);
}

// A new AUTOEXEC.CFG or config.cfg is never made outside the game directory:
// not through a link of that name pointing out (even to nothing), not in a
// patch folder that is a link to a folder outside.
TEST_F(PatchToolsTest, NewFilesAreNeverCreatedOutsideThroughLinks) {
    const fs::path away = home.Dir("away");
    fs::create_symlink(away / "config.cfg", gameDir / "rogue/config.cfg");
    fs::create_symlink(away / "autoexec.cfg", gameDir / "rogue/autoexec.cfg");
    fs::create_symlink(away, gameDir / "linked");
    struct Case {
        const char* patch;
        const char* file;
    };
    for (const Case& c : {Case{"rogue", "config.cfg"}, Case{"linked", "config.cfg"}, Case{"rogue", "autoexec.cfg"},
                          Case{"linked", "autoexec.cfg"}}) {
        SCOPED_TRACE(std::string(c.patch) + "/" + c.file);
        SetPatch(c.patch);
        const std::string patch = (gameDir / c.patch).string();
        if (std::string(c.file) == "config.cfg") {
            prompts
                .ExpectMessage("The file " + patch + "/config.cfg of the Patch " + c.patch +
                                   " does not exist. Do you want to create a new one?",
                               kr::mrYes)
                .ExpectError(c.file);
            Main().SpeedButton9->click();
        } else {
            prompts
                .ExpectMessage("The file " + patch + "/AUTOEXEC.CFG of the Patch " + c.patch +
                                   " does not exist. Do you want to use AUTOEXEC.CFG from the ID1 dir instead?",
                               kr::mrNo)
                .ExpectMessage(std::string("Do you want to create a new AUTOEXEC.CFG file for the Patch ") + c.patch +
                                   "?",
                               kr::mrYes)
                .ExpectError(c.file);
            Main().SpeedButton8->click();
        }
        ASSERT_TRUE(prompts.Done());
        EXPECT_TRUE(fs::is_empty(away));
        EXPECT_TRUE(outside.starts.empty());
    }
}

// The patch tools with the desktop's real opener, on a game whose patch
// holds a text file and an autoexec.cfg but no config.cfg.
class PatchToolsDesktop : public kr::test::LauncherWindows {
protected:
    kr::test::ProcessState restore;
    fs::path gameDir;

    TMainForm& OpenPatch(const std::string& game, const std::string& patch) {
        gameDir = home.Dir(game);
        MakeFile(gameDir / "quake", true);
        MakeFile(gameDir / patch / "read me.txt");
        MakeFile(gameDir / patch / "autoexec.cfg");
        TMainForm& main = CreateWindows(desktop);
        kr::State().GameDir = gameDir.string();
        kr::SetText(main.PatchPath, patch);
        return main;
    }
};

// What each button hands to the desktop's real opener: one argument, the path.
TEST_F(PatchToolsDesktop, EachButtonHandsTheOpenerOnePath) {
    const fs::path record = home.Root() / "opened.txt";
    setenv("KR_RECORD", record.c_str(), 1);
    const fs::path bin = home.Dir("bin");
    MakeFile(bin / "xdg-open", true, "#!/bin/sh\necho \"$#:$1\" >> \"$KR_RECORD\"\n");
    setenv("PATH", (bin.string() + ":" + restore.path).c_str(), 1);
    TMainForm& main = OpenPatch("games/My Quake", "My Mod");

    main.SpeedButton8->click();
    prompts.ExpectMessage("The file " + (gameDir / "My Mod/config.cfg").string() +
                              " of the Patch My Mod does not exist. Do you want to create a new one?",
                          kr::mrYes);
    main.SpeedButton9->click();
    main.SpeedButton10->click();
    prompts.ExpectModal("TXTView", [](QDialog& dialog) {
        auto& view = dynamic_cast<TTXTView&>(dialog);
        view.show();
        view.FileList->setCurrentRow(0);
        view.Button2->click();
        return int(kr::mrCancel);
    });
    main.SpeedButton7->click();

    const std::vector<std::string> opened = kr::test::WaitForLines(record, 4);
    std::vector<std::string> sorted = opened;  // the opener runs detached: any order
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> expected = {"1:" + (gameDir / "My Mod/autoexec.cfg").string(),
                                         "1:" + (gameDir / "My Mod/config.cfg").string(),
                                         "1:" + (gameDir / "My Mod").string(),
                                         "1:" + (gameDir / "My Mod/read me.txt").string()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    EXPECT_TRUE(prompts.Done());
}

// Without the desktop's opener each button says so, naming it, instead of
// doing nothing; a config.cfg asked for is still created.
TEST_F(PatchToolsDesktop, WithoutAnOpenerEachButtonSaysSo) {
    setenv("PATH", home.Dir("empty bin").c_str(), 1);
    TMainForm& main = OpenPatch("games/quake", "mod");

    prompts.ExpectError("xdg-open");
    main.SpeedButton8->click();
    prompts
        .ExpectMessage("The file " + (gameDir / "mod/config.cfg").string() +
                           " of the Patch mod does not exist. Do you want to create a new one?",
                       kr::mrYes)
        .ExpectError("xdg-open");
    main.SpeedButton9->click();
    EXPECT_TRUE(fs::is_regular_file(gameDir / "mod/config.cfg"));
    prompts.ExpectError("xdg-open");
    main.SpeedButton10->click();
    prompts.ExpectModal("TXTView", [this](QDialog& dialog) {
        auto& view = dynamic_cast<TTXTView&>(dialog);
        view.show();
        view.FileList->setCurrentRow(0);
        prompts.ExpectError("No program to open files is installed");
        view.Button2->click();
        return int(kr::mrCancel);
    });
    main.SpeedButton7->click();
    EXPECT_TRUE(prompts.Done()) << prompts.Pending();
}

namespace {

// A file dragged onto the window and dropped, as the file manager does;
// false when the window refuses it as it enters.
bool DropFile(QWidget* window, const fs::path& file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);
    return true;
}

std::vector<std::string> ConfigurationsShown(QComboBox* box) {
    std::vector<std::string> names;
    for (int i = 0; i < box->count(); ++i) names.push_back(box->itemText(i).toStdString());
    return names;
}

}  // namespace

// The configuration box's menu installs a mod zip, a drop installs a map
// zip; each gets the controls' values with its folder and start map, stored
// and selected. A hostile archive is said and changes nothing; the menu's
// uninstall removes the pack and its configuration.
TEST_F(PatchToolsTest, PacksInstallFromTheMenuAndByDropAndUninstall) {
    const fs::path downloads = home.Dir("Downloads");
    kr::test::WriteBytes(downloads / "AD.zip", kr::test::Pk3Bytes({{"AD/Progs.dat", "code"},
                                                                   {"AD/MAPS/START.BSP", Map("Start")},
                                                                   {"AD/MAPS/ad_e1m1.bsp", Map("Tears")}}));
    kr::test::WriteBytes(downloads / "hos.zip", kr::test::Pk3Bytes({{"hos.bsp", Map("The Hall of Souls")}}));
    kr::test::WriteBytes(downloads / "evil.zip", kr::test::Pk3Bytes({{"maps/a.bsp", Map("A")}, {"../../x.cfg", "x"}}));
    kr::SetText(Main().Parameters, "-heapsize 64000");  // an unsaved edit goes with the new configuration, as for Copy

    prompts.ExpectOpenFile((downloads / "AD.zip").string());
    prompts.ExpectMessage("Installed AD.zip into " + (gameDir / "ad").string() +
                          " (3 files). The configuration \"ad\" plays it from the map start.");
    Main().InstallPackItem->trigger();
    ASSERT_TRUE(prompts.Done());
    EXPECT_EQ(kr::Text(Main().ConfigSelect), "ad");
    EXPECT_EQ(kr::Text(Main().PatchPath), "ad");
    EXPECT_EQ(Maps(), "start");
    EXPECT_NE(kr::State().CommandLine.find(" -game ad "), std::string::npos) << kr::State().CommandLine;
    EXPECT_NE(kr::State().CommandLine.find(" +map start -heapsize 64000"), std::string::npos);
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kr::ConfigurationKeyPath("ad"), "PatchSubPath"), "ad");
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kr::ConfigurationKeyPath("ad"), "AdditionalParameters"),
              "-heapsize 64000");
    EXPECT_TRUE(fs::exists(gameDir / "ad/maps/ad_e1m1.bsp"));

    prompts.ExpectMessage("Installed hos.zip into " + (gameDir / "hos").string() +
                          " (1 file). The configuration \"The Hall of Souls (hos)\" plays it from the map hos.");
    EXPECT_FALSE(DropFile(&Main(), downloads / "readme.txt"));  // not a pack: the window does not take it
    EXPECT_TRUE(DropFile(&Main(), downloads / "hos.zip"));
    ASSERT_TRUE(prompts.Done());
    EXPECT_EQ(kr::Text(Main().ConfigSelect), "The Hall of Souls (hos)");
    EXPECT_EQ(Maps(), "hos");

    std::set<std::string> before;
    for (const auto& entry : fs::directory_iterator(gameDir)) before.insert(entry.path().filename().string());
    prompts.ExpectError("climbs out");
    EXPECT_TRUE(DropFile(&Main(), downloads / "evil.zip"));
    std::set<std::string> after;
    for (const auto& entry : fs::directory_iterator(gameDir)) after.insert(entry.path().filename().string());
    EXPECT_EQ(after, before);
    EXPECT_EQ(ConfigurationsShown(Main().ConfigSelect),
              std::vector<std::string>({"ad", "Default settings", "The Hall of Souls (hos)"}));  // the store's order

    // The menu offers the uninstall for a pack's configuration only.
    Main().ConfigSelectMenu->popup({0, 0});
    EXPECT_TRUE(Main().UninstallPackItem->isEnabled());
    Main().ConfigSelectMenu->hide();
    kr::test::Pick(Main().ConfigSelect, 0);
    prompts.ExpectMessage("Uninstall the pack ad of configuration \"ad\"? The files Kestrune installed are removed, "
                          "and the configuration is deleted.",
                          kr::mrYes);
    prompts.ExpectMessage("Removed 3 files installed by Kestrune from ad. The configuration \"ad\" is deleted.");
    Main().UninstallPackItem->trigger();
    ASSERT_TRUE(prompts.Done());
    EXPECT_FALSE(fs::exists(gameDir / "ad"));
    EXPECT_EQ(ConfigurationsShown(Main().ConfigSelect),
              std::vector<std::string>({"Default settings", "The Hall of Souls (hos)"}));
    EXPECT_EQ(kr::Text(Main().ConfigSelect), "Default settings");
    Main().ConfigSelectMenu->popup({0, 0});
    EXPECT_FALSE(Main().UninstallPackItem->isEnabled());
    Main().ConfigSelectMenu->hide();
}

// The demo chooser lists id1's and the patch's demos with their maps; Play
// launches the chosen one in place of the map, Record records the next
// launch of the configuration's map; each for one launch only.
TEST_F(PatchToolsTest, DemoChooserPlaysADemoAndRecordsTheNextLaunch) {
    using kr::test::DemoBytes;
    kr::test::WriteBytes(gameDir / "id1/pak0.pak",
                         PakBytes({{"demo1.dem", DemoBytes(15, "Introduction", "start")},
                                   {"demo2.dem", DemoBytes(666, "the Slipgate Complex", "e1m1")}}));
    kr::test::WriteBytes(gameDir / "hipnotic/run.dem", DemoBytes(999, "The Pumping Station", "hip1m1"));
    kr::test::WriteBytes(gameDir / "hipnotic/notes.dem", "not a demo");
    SetPatch("hipnotic");
    const auto rows = [](QTreeWidget* box) {
        QStringList list;
        for (int i = 0; i < box->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = box->topLevelItem(i);
            list << item->text(0) + " | " + item->text(1) + " | " + item->text(2) + " | " + item->text(3);
        }
        return list;
    };
    prompts.ExpectModal("DemoChoose", [&rows](QDialog& dialog) {
        auto& demos = dynamic_cast<TDemoChoose&>(dialog);
        EXPECT_EQ(rows(demos.DemosBox), QStringList({"demo1 | start | Introduction | id1: pak0.pak",
                                                     "demo2 | e1m1 | the Slipgate Complex | id1: pak0.pak",
                                                     "run | hip1m1 | The Pumping Station | hipnotic: run.dem"}));
        EXPECT_FALSE(demos.PlayButton->isEnabled());  // nothing chosen yet
        demos.DemosBox->setCurrentItem(demos.DemosBox->topLevelItem(2));
        demos.PlayButton->click();
        return demos.result();
    });
    // The fixture's maps are in upper case: the first launch makes the view of lower-case names and says so.
    const std::string view = kr::platform::LowerCaseViewFolder(gameDir.string());
    prompts.ExpectMessage(kr::platform::LowerCaseViewMessage(gameDir.string(), view));
    Main().SpeedButton11->click();
    ASSERT_FALSE(outside.starts.empty());
    const std::string played = outside.starts.back().text;
    EXPECT_NE(played.find("+exec kr.cfg +playdemo run"), std::string::npos) << played;
    EXPECT_EQ(played.find("+map"), std::string::npos) << played;
    EXPECT_NE(kr::State().CommandLine.find("+map start"), std::string::npos);  // the next launch as before

    prompts.ExpectModal("DemoChoose", [](QDialog& dialog) {
        auto& demos = dynamic_cast<TDemoChoose&>(dialog);
        EXPECT_FALSE(demos.RecordButton->isEnabled());
        kr::test::Type(demos.RecordName, "my run");  // no demo name: one word of the console
        EXPECT_FALSE(demos.RecordButton->isEnabled());
        demos.RecordName->clear();
        kr::test::Type(demos.RecordName, "run_2");
        EXPECT_TRUE(demos.RecordButton->isEnabled());
        demos.RecordButton->click();
        return demos.result();
    });
    Main().SpeedButton11->click();
    EXPECT_NE(kr::State().CommandLine.find("+exec kr.cfg +record run_2 start"), std::string::npos)
        << kr::State().CommandLine;
    Main().Launch->click();
    EXPECT_NE(outside.starts.back().text.find("+record run_2 start"), std::string::npos);
    EXPECT_NE(kr::State().CommandLine.find("+map start"), std::string::npos);

    // Without a map of its own the launch cannot be recorded.
    kr::SetText(Main().LevelEdit, "", [this] { Main().PatchPathChange(); });
    prompts.ExpectModal("DemoChoose", [](QDialog& dialog) {
        auto& demos = dynamic_cast<TDemoChoose&>(dialog);
        kr::test::Type(demos.RecordName, "run_3");
        EXPECT_FALSE(demos.RecordButton->isEnabled());
        EXPECT_FALSE(demos.RecordName->isEnabled());
        demos.CancelButton->click();
        return demos.result();
    });
    Main().SpeedButton11->click();

    // A demo whose name would run a command of its own is not played.
    kr::test::WriteBytes(gameDir / "hipnotic/x;quit.dem", DemoBytes(15, "Trap", "start"));
    const std::size_t starts = outside.starts.size();
    prompts
        .ExpectModal("DemoChoose",
                     [](QDialog& dialog) {
                         auto& demos = dynamic_cast<TDemoChoose&>(dialog);
                         const auto found = demos.DemosBox->findItems("x;quit", Qt::MatchExactly, 0);
                         EXPECT_EQ(found.size(), 1);
                         if (!found.isEmpty()) demos.DemosBox->setCurrentItem(found.front());
                         demos.PlayButton->click();
                         return demos.result();
                     })
        .ExpectError("The demo \"x;quit\" holds a ';'");
    Main().SpeedButton11->click();
    EXPECT_TRUE(prompts.Done());
    EXPECT_EQ(outside.starts.size(), starts);
    EXPECT_TRUE(kr::State().PlayDemo.empty());
}
