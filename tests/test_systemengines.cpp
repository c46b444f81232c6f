// SPDX-License-Identifier: GPL-3.0-or-later
// The main window with a game folder that holds only the data and engines
// installed on the system; the stored game directory in another letter case;
// a game executable whose name has a blank. All through the prompts script,
// with the starts recorded.
#include "Application.h"
#include "ChooseGameFolder.h"
#include "Globals.h"
#include "LauncherWindows.h"
#include "ListItems.h"
#include "MainFormular.h"
#include "RecordingOutside.h"
#include "FirstStart.h"
#include "ScriptedPrompts.h"
#include "StartupTexts.h"
#include "SteamTree.h"
#include "UserInput.h"
#include "FileHelpers.h"
#include "TempHome.h"
#include "ViewTXTFile.h"
#include "platform/engines.h"
#include "platform/lowercase.h"
#include "regunit.h"

#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using kr::test::Items;
using kr::test::ScriptedPrompts;
using namespace kr::test;  // the start-up texts

namespace {

const RegRoot HKLM = HKEY_LOCAL_MACHINE;
const std::string Root = kr::RootKeyPath;
const std::string DefaultKey = Root + "\\Default settings";

// Shows the executable list, checks what it lists, picks the entry with this text, Ok.
std::function<int(QDialog&)> PickFromList(QStringList expected, QString pick) {
    return [expected = std::move(expected), pick = std::move(pick)](QDialog& dialog) {
        auto& view = dynamic_cast<TTXTView&>(dialog);
        view.show();
        EXPECT_EQ(Items(view.FileList), expected);
        const auto found = view.FileList->findItems(pick, Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << pick.toStdString();
        if (!found.isEmpty()) view.FileList->setCurrentItem(found.front());
        view.Button2->click();
        return view.result();
    };
}

class SystemEngineTest : public kr::test::LauncherWindows {
protected:
    fs::path data;     // id1 only: the game data without an engine
    fs::path withExe;  // id1 and executables of its own
    fs::path bin;      // the system's engines

    void SetUp() override {
        data = home.Dir("Quake Data");
        MakeFile(data / "Id1" / "pak0.pak", false);
        MakeFile(data / "readme.txt", false);
        withExe = home.Dir("quake");
        fs::create_directories(withExe / "id1");
        MakeFile(withExe / "quake", true);
        bin = home.Dir("bin");
        MakeFile(bin / "vkquake", true);
        MakeFile(bin / "quakespasm", true);
        MakeFile(bin / "quake-tools", true);  // not an engine we know
        kr::platform::UseEngineDirectories(std::vector<std::string>{bin.string(), "/nowhere/bin"});
        CreateWindows();
    }
    void TearDown() override {
        LauncherWindows::TearDown();
        EXPECT_TRUE(prompts.Done()) << prompts.Pending() << " expected prompts did not come";
    }

    const kr::LauncherState& S() { return kr::State(); }
    QString Engine(const std::string& name) { return QString::fromStdString(name + "  (" + bin.string() + ")"); }

    void Restart() {
        Recreate();
        Main().FirstActivation();
    }
};

TEST_F(SystemEngineTest, FirstStartWithADataFolderPicksAnEngineOfTheSystem) {
    kr::test::ExpectFirstStart(prompts, data.string(), [this](QDialog& dialog) {
        auto& view = dynamic_cast<TTXTView&>(dialog);
        view.show();
        // No executable of the folder; the engines under their caption,
        // which cannot be picked.
        EXPECT_EQ(Items(view.FileList), QStringList({TTXTView::EnginesCaption, Engine("quakespasm"), Engine("vkquake"),
                                                     TTXTView::OtherEngineEntry}));
        EXPECT_FALSE(view.FileList->item(0)->flags() & Qt::ItemIsSelectable);
        view.FileList->setCurrentRow(2);
        view.Button2->click();
        return view.result();
    });
    Main().FirstActivation();
    ASSERT_TRUE(prompts.Done());

    EXPECT_EQ(S().GameExeName, "vkquake");  // the bare command name
    EXPECT_EQ(ReadRegString(HKLM, DefaultKey, "QuakeEXEFile"), "vkquake");
    EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), data.string());
    EXPECT_EQ(S().CommandLine.rfind("vkquake -sspeed 11025 ", 0), 0u);

    // Its Id1 is no id1 for the engine: the launch starts it in the folder's
    // view of lower-case names, saying so the first time.
    fs::current_path(savedCwd);
    const std::string view = kr::platform::LowerCaseViewFolder(data.string());
    prompts.ExpectMessage(kr::platform::LowerCaseViewMessage(data.string(), view));
    Main().Launch->click();
    ASSERT_EQ(outside.starts.size(), 1u);
    EXPECT_EQ(outside.starts[0].cwd, view);
    EXPECT_EQ(fs::read_symlink(fs::path(view) / "id1/pak0.pak"), data / "Id1/pak0.pak");
    EXPECT_EQ(outside.starts[0].text.rfind("vkquake -sspeed", 0), 0u);

    // The next start takes the stored engine without a question.
    Main().CancelBtn->click();
    Restart();
    EXPECT_TRUE(S().SettingsReady);
    EXPECT_EQ(S().GameExeName, "vkquake");
}

TEST_F(SystemEngineTest, WithoutAnEngineTheDataFolderIsRefusedAtFirstStart) {
    kr::platform::UseEngineDirectories(std::vector<std::string>{"/nowhere/bin"});
    prompts.ExpectMessage(NoSettings)
        .ExpectMessage(AskDir)
        .ExpectBrowse(data.string())
        .ExpectMessage(TMainForm::NoEngineQuestion, kr::mrNo)  // no engine picked by its path either
        .ExpectMessage("The folder \"" + data.string() +
                       "\" holds the game's id1 folder, but no engine found: none in the folder and none installed "
                       "on the system (such as quakespasm).")
        .ExpectMessage(AskDir)
        .ExpectBrowse(withExe.string())
        .ExpectMessage(AskExe)
        .ExpectModal("TXTView", PickFromList({"quake"}, "quake"));
    Main().FirstActivation();
    EXPECT_EQ(S().GameDir, withExe.string());
}

// The folder's own executables come first, then the engines set apart; either
// kind can be picked with "Set Quake Exe".
TEST_F(SystemEngineTest, SetQuakeExeListsTheFolderThenTheEngines) {
    kr::test::ExpectFirstStart(prompts, withExe.string(),
                               PickFromList({"quake", TTXTView::EnginesCaption, Engine("quakespasm"), Engine("vkquake"),
                                             TTXTView::OtherEngineEntry},
                                            "quake"));
    Main().FirstActivation();
    EXPECT_EQ(S().GameExeName, "quake");

    prompts.ExpectModal("TXTView", PickFromList({"quake", TTXTView::EnginesCaption, Engine("quakespasm"),
                                                 Engine("vkquake"), TTXTView::OtherEngineEntry},
                                                Engine("quakespasm")));
    Main().Config->click();
    EXPECT_EQ(S().GameExeName, "quakespasm");
    EXPECT_EQ(S().CommandLine.rfind("quakespasm -sspeed", 0), 0u);

    // The document list of a patch shows no engines.
    TTXTView& list = *kr::Forms().TXTView;
    list.ViewMode = true;
    list.ApplyFilePath(data.string());
    list.show();
    EXPECT_EQ(Items(list.FileList), QStringList({"readme.txt"}));
    list.hide();
}

// An engine that is gone at the next start gets the usual questions; with no
// engine left, a data folder no longer passes.
TEST_F(SystemEngineTest, AnEngineThatIsGoneIsAskedForAgain) {
    kr::test::ExpectFirstStart(prompts, data.string(),
                               PickFromList({TTXTView::EnginesCaption, Engine("quakespasm"), Engine("vkquake"),
                                             TTXTView::OtherEngineEntry},
                                            Engine("vkquake")));
    Main().FirstActivation();
    Main().CancelBtn->click();

    fs::remove(bin / "vkquake");
    prompts.ExpectMessage(BadExe).ExpectModal("TXTView", PickFromList({TTXTView::EnginesCaption, Engine("quakespasm"),
                                                                       TTXTView::OtherEngineEntry},
                                                                      Engine("quakespasm")));
    Restart();
    EXPECT_EQ(S().GameExeName, "quakespasm");
    Main().CancelBtn->click();

    fs::remove(bin / "quakespasm");
    prompts.ExpectMessage(BadDir)
        .ExpectBrowse(withExe.string())
        .ExpectMessage(BadExe)
        .ExpectModal("TXTView", PickFromList({"quake"}, "quake"));
    Restart();
    EXPECT_EQ(S().GameDir, withExe.string());
    EXPECT_EQ(S().GameExeName, "quake");
}

// Another engine by its full path: "Other engine ..." asks for the file (a
// cancelled question keeps the list open); the path is stored and checked.
TEST_F(SystemEngineTest, AnotherEngineByItsFullPath) {
    const QStringList listed = {"quake", TTXTView::EnginesCaption, Engine("quakespasm"), Engine("vkquake"),
                                TTXTView::OtherEngineEntry};
    kr::test::ExpectFirstStart(prompts, withExe.string(), PickFromList(listed, "quake"));
    Main().FirstActivation();

    const fs::path other = home.Dir("opt/My Engine");
    MakeFile(other / "qengine", true);
    MakeFile(other / "notes", false);
    const std::string engine = (other / "qengine").string();
    prompts
        .ExpectModal("TXTView",
                     [](QDialog& dialog) {
                         auto& view = dynamic_cast<TTXTView&>(dialog);
                         view.show();
                         view.FileList->setCurrentRow(view.FileList->count() - 1);
                         view.Button2->click();  // the file question is cancelled
                         EXPECT_TRUE(view.isVisible());
                         EXPECT_EQ(view.GetSelectedName(), "");
                         view.Button2->click();
                         return view.result();
                     })
        .ExpectOpenFile("")
        .ExpectOpenFile(engine);
    Main().Config->click();
    EXPECT_EQ(S().GameExeName, engine);
    fs::current_path(savedCwd);
    Main().Launch->click();
    ASSERT_EQ(outside.starts.size(), 1u);
    EXPECT_EQ(outside.starts[0].text.rfind(engine + " -sspeed", 0), 0u);
    EXPECT_EQ(ReadRegString(HKLM, DefaultKey, "QuakeEXEFile"), engine);

    Restart();  // the stored path passes the check: no question
    EXPECT_EQ(S().GameExeName, engine);
    Main().CancelBtn->click();

    WriteRegString(HKLM, DefaultKey, "QuakeEXEFile", (other / "notes").string());  // cannot run
    prompts.ExpectMessage(BadExe).ExpectModal("TXTView", PickFromList(listed, "quake"));
    Restart();
    EXPECT_EQ(S().GameExeName, "quake");
}

// The store holds the game directory in another letter case: every use takes
// the directory on disk, and the store keeps its text.
TEST_F(SystemEngineTest, StoredGameDirInAnotherCaseIsUsedAsTheDiskSpellsIt) {
    kr::platform::UseEngineDirectories(std::vector<std::string>{});
    const fs::path game = home.Dir("Games/Quake");
    fs::create_directories(game / "ID1");
    MakeFile(game / "My Quake", true);
    kr::test::ExpectFirstStart(prompts, game.string(), PickFromList({"My Quake"}, "My Quake"));
    Main().FirstActivation();
    Main().CancelBtn->click();

    std::string shouted = game.string();
    const std::size_t tail = shouted.size() - std::string("Games/Quake").size();
    std::transform(shouted.begin() + tail, shouted.end(), shouted.begin() + tail, ::toupper);  // ".../GAMES/QUAKE"
    WriteRegString(HKLM, Root, "QuakeDir", shouted);
    Restart();  // passes both checks, as before
    EXPECT_EQ(S().GameDir, game.string());
    EXPECT_EQ(fs::current_path(), game);  // the executable list was pointed at it

    fs::current_path(savedCwd);
    const std::string view = kr::platform::LowerCaseViewFolder(game.string());
    prompts.ExpectMessage(kr::platform::LowerCaseViewMessage(game.string(), view));  // its ID1
    Main().Launch->click();
    ASSERT_EQ(outside.starts.size(), 1u);
    EXPECT_EQ(outside.starts[0].cwd, view);
    EXPECT_EQ(outside.starts[0].text.rfind("My Quake -sspeed", 0), 0u);
    EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), shouted);  // the launch saved; the text stays

    // A directory chosen anew is stored as chosen.
    prompts.ExpectBrowse(game.string());
    Main().Button6->click();
    Main().CancelBtn->click();
    EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), shouted);  // the same directory: still the stored text
    const fs::path other = home.Dir("other");
    fs::create_directories(other / "id1");
    MakeFile(other / "My Quake", true);
    prompts.ExpectBrowse(other.string());
    Main().Button6->click();
    Main().CancelBtn->click();
    EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), other.string());
}

}  // namespace

namespace {

// Quake from Steam (a second library, the original in upper case, the
// re-release beside it): the first start proposes both, and Enter at every
// question ends with the original and an engine of the system; the launch
// starts there, in its view of lower-case names. "Set Quake Path" offers the
// same list with the folder in use selected, and "Other folder ..." the browser.
TEST_F(SystemEngineTest, TheFirstStartProposesTheInstallationsFoundAndEnterTakesThem) {
    const kr::test::SteamTree steam = kr::test::MakeSteamTree(home.Root());
    const QStringList found = {QString::fromStdString("Steam: Quake  (" + steam.original.string() + ")"),
                               QString::fromStdString("Steam: Quake, 2021 re-release  (" + steam.rerelease.string() +
                                                      ")"),
                               TChooseGameFolder::OtherFolderEntry};
    const auto chooser = [] { return kr::Forms().ChooseGameFolder.get(); };
    prompts.ExpectMessage(NoSettings)
        .ExpectMessage(AskDir)
        .ExpectModal("ChooseGameFolder",
                     [&](QDialog& dialog) {
                         EXPECT_EQ(Items(chooser()->FolderList), found);
                         return kr::test::PressEnter(dialog, chooser()->FolderList);
                     })
        .ExpectMessage(AskExe)
        .ExpectModal("TXTView",
                     [](QDialog& dialog) { return kr::test::PressEnter(dialog, kr::Forms().TXTView->FileList); });
    Main().FirstActivation();
    ASSERT_TRUE(prompts.Done());
    EXPECT_EQ(S().GameDir, steam.original.string());
    EXPECT_EQ(S().GameExeName, "quakespasm");  // the first engine of the system

    fs::current_path(savedCwd);
    const std::string view = kr::platform::LowerCaseViewFolder(steam.original.string());
    prompts.ExpectMessage(kr::platform::LowerCaseViewMessage(steam.original.string(), view));
    Main().Launch->click();
    ASSERT_EQ(outside.starts.size(), 1u);
    EXPECT_EQ(outside.starts[0].cwd, view);
    EXPECT_EQ(fs::read_symlink(fs::path(view) / "id1/gfx.wad"), steam.original / "ID1/GFX.WAD");

    prompts.ExpectModal("ChooseGameFolder", [&](QDialog& dialog) {
        EXPECT_EQ(chooser()->FolderList->currentRow(), 0);  // the folder in use
        chooser()->FolderList->setCurrentRow(1);
        return kr::test::PressEnter(dialog, chooser()->FolderList);
    });
    Main().Button6->click();
    EXPECT_EQ(S().GameDir, steam.rerelease.string());

    prompts
        .ExpectModal("ChooseGameFolder",
                     [&](QDialog& dialog) {
                         EXPECT_EQ(chooser()->FolderList->currentRow(), 1);
                         chooser()->FolderList->setCurrentRow(2);
                         return kr::test::PressEnter(dialog, chooser()->FolderList);
                     })
        .ExpectBrowse(withExe.string());
    Main().Button6->click();
    EXPECT_EQ(S().GameDir, withExe.string());
    ASSERT_TRUE(prompts.Done());
}

}  // namespace
