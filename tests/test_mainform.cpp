// SPDX-License-Identifier: GPL-3.0-or-later
// The main window end to end: first start, restart, the checks of the game
// directory and executable, the command line in the status bar, the launch
// (recorded), and the file-list dialog, all through the prompts script.
#include "About.h"
#include "Application.h"
#include "ChooseMaps.h"
#include "DirChoose.h"
#include "EditConfiguration.h"
#include "LaunchOptions.h"
#include "LauncherWindows.h"
#include "ListItems.h"
#include "NormalGameConfig.h"
#include "ProjectInfo.h"
#include "SetupButtons.h"
#include "ButtonsFile.h"
#include "ClientConfig.h"
#include "ControlRules.h"
#include "Dialog.h"
#include "Factories.h"
#include "GameOptions.h"
#include "Guard.h"
#include "TextConversion.h"
#include "Globals.h"
#include "MainFormular.h"
#include "Marquee.h"
#include "PlayerSetup.h"
#include "RecordingOutside.h"
#include "FirstStart.h"
#include "ScriptedPrompts.h"
#include "ServerDialog.h"
#include "StartupTexts.h"
#include "StoredConfiguration.h"
#include "FileHelpers.h"
#include "TempHome.h"
#include "UserInput.h"
#include "test_store_raw.h"
#include "ViewTXTFile.h"
#include "platform/files.h"
#include "regunit.h"
#include "text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>

using kr::test::Pick;
using kr::test::Type;

namespace fs = std::filesystem;
using kr::test::Items;
using kr::test::ScriptedPrompts;
using namespace kr::test;  // the start-up texts

namespace {

const RegRoot HKLM = HKEY_LOCAL_MACHINE;
const std::string Root = kr::RootKeyPath;
const std::string DefaultKey = Root + "\\Default settings";

// The person at the keyboard and mouse: an edit emptied or shortened by
// Backspace (textEdited fires), a double click below a list's entries.
void ClearByHand(QLineEdit* edit) {
    edit->selectAll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
}
void Backspace(QLineEdit* edit) {
    edit->end(false);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(edit, &press);
}
void DoubleClickBelowItems(QListWidget* list) {
    const QPointF at(10, list->viewport()->height() - 3);
    QMouseEvent click(QEvent::MouseButtonDblClick, at, list->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &click);
}

// Works the executable list as a person would: it shows (activation), the
// person clicks the entry and then Ok.
std::function<int(QDialog&)> PickExe(const std::string& name) {
    return [name](QDialog& dialog) {
        auto& view = dynamic_cast<TTXTView&>(dialog);
        view.show();
        EXPECT_EQ(view.windowTitle(), "Select Quake EXE");
        // Ok waits for a choice, except at the first start, where one is proposed for Enter.
        EXPECT_EQ(view.Button2->isEnabled(), view.ProposeFirst);
        const auto found = view.FileList->findItems(QString::fromStdString(name), Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << name;
        if (!found.isEmpty()) view.FileList->setCurrentItem(found.front());
        view.Button2->click();
        return view.result();
    };
}
std::function<int(QDialog&)> CancelList() {
    return [](QDialog& dialog) {
        auto& view = dynamic_cast<TTXTView&>(dialog);
        view.show();
        view.Button1->click();
        return view.result();
    };
}

// What a folder with the game's data but no engine is refused with.
std::string NoEngineFound(const fs::path& dir) {
    return "The folder \"" + dir.string() +
           "\" holds the game's id1 folder, but no engine found: none in the folder and none installed on the "
           "system (such as quakespasm).";
}

// Values of one key as stored, read straight from the store file.
std::map<std::string, std::string> StoredValues(const fs::path& file, const std::string& keyName) {
    std::map<std::string, std::string> values;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return values;
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT v.name, v.data FROM value v JOIN key k ON v.key = k.id WHERE k.name = ?", -1, &st,
                       nullptr);
    sqlite3_bind_text(st, 1, keyName.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(st, 1));
        std::string bytes(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
        EXPECT_EQ(bytes.size(), 255u) << reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        values[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = bytes.substr(0, bytes.find('\0'));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return values;
}

class MainFormTest : public kr::test::LauncherWindows {
protected:
    fs::path gameDir;

    void SetUp() override {
        gameDir = home.Dir("games/Quake");
        fs::create_directories(gameDir / "id1");
        MakeFile(gameDir / "quake", true);
        MakeFile(gameDir / "glquake", true);
        MakeFile(gameDir / "readme.txt", false);
        CreateWindows();
    }
    void TearDown() override {
        LauncherWindows::TearDown();
        EXPECT_TRUE(prompts.Done()) << prompts.Pending() << " expected prompts did not come";
    }

    const kr::LauncherState& S() { return kr::State(); }

    // The whole first-start dialogue with the game directory and "quake".
    void FirstStart() {
        kr::test::ExpectFirstStart(prompts, gameDir.string(), PickExe("quake"));
        Main().FirstActivation();
        ASSERT_TRUE(prompts.Done());
    }

    // The program ends and starts again on the same store.
    void Restart() {
        Recreate();
        Main().FirstActivation();
    }
};

// Each value of a configuration is bound to the control its table names, of
// the kind its type asks for, in the window that holds it, with the table's
// items; the executable's name is the global.
TEST_F(MainFormTest, EachValueIsBoundToTheControlItsTableNames) {
    FirstStart();
    const std::map<kr::Holder, const QWidget*> windows = {{kr::Holder::Main, &Main()},
                                                          {kr::Holder::Client, kr::Forms().ClientForm},
                                                          {kr::Holder::Server, kr::Forms().ServerConfig},
                                                          {kr::Holder::Player, kr::Forms().Player},
                                                          {kr::Holder::Launch, kr::Forms().LaunchOptions},
                                                          {kr::Holder::Game, kr::Forms().GameOptions}};
    for (const kr::ConfigValue& row : kr::ConfigValues) {
        SCOPED_TRACE(row.name);
        const kr::HeldControl held = Main().ControlOf(row.id);
        if (std::string(row.control).empty()) {
            EXPECT_EQ(held.global, &S().GameExeName);
            continue;
        }
        ASSERT_NE(held.control, nullptr);
        EXPECT_EQ(held.control->objectName().toStdString(), row.control);
        EXPECT_EQ(held.control->window(), windows.at(row.holder));
        switch (row.type) {
        case kr::ValueType::Index: {
            const auto* list = qobject_cast<const QComboBox*>(held.control);
            ASSERT_NE(list, nullptr);
            QStringList items;
            for (const char* item : row.items) items << item;
            QStringList shown;
            for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
            EXPECT_EQ(shown, items);
            break;
        }
        case kr::ValueType::Flag:
            EXPECT_NE(qobject_cast<const QCheckBox*>(held.control), nullptr);
            break;
        case kr::ValueType::Text:
            EXPECT_NE(qobject_cast<const QLineEdit*>(held.control), nullptr);
            break;
        }
    }
}

// The player, server and client dialogs are made when first needed: until
// then their values are kept as their controls would keep them (an index
// outside the list is no selection), saved from there, and shown by the
// dialog once it is made.
TEST_F(MainFormTest, DialogValuesAreKeptUntilTheirDialogIsMade) {
    FirstStart();
    WriteRegString(HKLM, DefaultKey, "PlayerName", "Ranger");
    WriteRegString(HKLM, DefaultKey, "PlayerColor1", "99");
    WriteRegString(HKLM, DefaultKey, "NumOfPlayers", "14");
    Restart();
    ASSERT_TRUE(S().SettingsReady);
    EXPECT_FALSE(kr::Forms().Player.Made());
    EXPECT_FALSE(kr::Forms().ServerConfig.Made());
    EXPECT_FALSE(kr::Forms().ClientForm.Made());
    EXPECT_FALSE(kr::Forms().EditButtons.Made());

    Main().SaveAllSettings();
    EXPECT_EQ(ReadRegString(HKLM, DefaultKey, "PlayerName"), "Ranger");
    EXPECT_EQ(ReadRegString(HKLM, DefaultKey, "PlayerColor1"), "-1");
    EXPECT_FALSE(kr::Forms().Player.Made());

    EXPECT_EQ(kr::Forms().Player->Playername->text(), "Ranger");
    EXPECT_EQ(kr::Forms().Player->PlayerColor1->currentIndex(), -1);
    EXPECT_EQ(kr::Text(kr::Forms().ServerConfig->NumOfPlayers), "16");
    EXPECT_EQ(kr::Text(kr::Forms().ClientForm->IpEdit), "192.168.0.1:26000");
    kr::Forms().Player->Playername->setText("Slipgate");
    Main().SaveAllSettings();
    EXPECT_EQ(ReadRegString(HKLM, DefaultKey, "PlayerName"), "Slipgate");
}

TEST_F(MainFormTest, FirstStartOnAnEmptyStoreWritesTheDefaults) {
    FirstStart();

    EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), gameDir.string());
    EXPECT_EQ(ReadRegString(HKLM, Root, "SelectedConfig"), "0");
    const std::map<std::string, std::string> expected = {
        {"ServerType", "1"},        {"NumOfPlayers", "3"},
        {"ServerName", ""},         {"ServerIPAdress", "192.168.0.1:26000"},
        {"PlayerName", "Quaker"},   {"PlayerColor1", "0"},
        {"PlayerColor2", "0"},      {"MLook", "False"},
        {"QuakeEXEFile", "quake"},  {"Resolution", "0"},
        {"BitsPerPixel", "0"},      {"GameType", "0"},
        {"PatchSubPath", ""},       {"AdditionalParameters", ""},
        {"MapsToInclude", "start"}, {"NOSound", "False"},
        {"NOCDAudio", "False"},     {"NOJoystick", "False"},
        {"SoundQuality", "1"},      {"LaunchPrefix", ""},
        {"Environment", ""},        {"Skill", "-1"},
        {"SavedGame", ""},          {"DisplayMode", "-1"}};
    EXPECT_EQ(StoredValues(home.StoreFile(), "Default settings"), expected);
    const std::map<std::string, std::string> root = {{"QuakeDir", gameDir.string()}, {"SelectedConfig", "0"}};
    EXPECT_EQ(StoredValues(home.StoreFile(), "Kestrune"), root);

    // The buttons file: five empty records.
    std::ifstream file(kr::ButtonsFilePath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string(2840, '\0'));

    // Start-up finished: the first command line (73 characters) goes to the marquee.
    EXPECT_TRUE(S().SettingsReady);
    EXPECT_EQ(S().GameDir, gameDir.string());
    EXPECT_EQ(S().ConfigKeyPath, DefaultKey);
    EXPECT_EQ(S().CommandLine, "quake -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map start");
    EXPECT_TRUE(S().Frame.MarqueeActive);
    EXPECT_EQ(Main().Exec->text(), "");
    EXPECT_EQ(Main().ConfigSelect->count(), 1);
    EXPECT_EQ(kr::Text(Main().ConfigSelect), "Default settings");
    EXPECT_EQ(kr::Text(Main().SndQuality), "11025");
    EXPECT_FALSE(Main().SpeedButton7->isEnabled());  // no patch path
}

// A file where the settings folder should be: said once, with what is in the
// way and where; the first start still runs and the launcher works for the
// run, though nothing is saved.
TEST_F(MainFormTest, FirstStartGoesOnWhenTheSettingsFolderCannotBeMade) {
    const fs::path inTheWay = fs::path(kr::DefaultRegistryFile()).parent_path();
    fs::create_directories(inTheWay.parent_path());
    std::ofstream(inTheWay) << "not a folder";
    kr::SetStoreFailureHook([this](const std::string& m) { kr::ReportError(prompts, m); });
    prompts.ExpectMessage(NoSettings)
        .ExpectError(inTheWay.string() + " is a file, not a folder")
        .ExpectMessage(AskDir)
        .ExpectBrowse(gameDir.string())
        .ExpectMessage(AskExe)
        .ExpectModal("TXTView", PickExe("quake"));
    Main().FirstActivation();
    EXPECT_TRUE(prompts.Done());
    ASSERT_EQ(prompts.errors.size(), 1u);
    EXPECT_NE(prompts.errors[0].find("cannot be saved"), std::string::npos) << prompts.errors[0];

    EXPECT_TRUE(S().SettingsReady);
    EXPECT_EQ(S().CommandLine, "quake -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map start");
    Type(Main().Parameters, "+skill 3");
    Main().Launch->click();
    ASSERT_EQ(outside.starts.size(), 1u);
    EXPECT_EQ(outside.starts[0].text, S().CommandLine);
    Main().CancelBtn->click();  // nothing more to say
    EXPECT_EQ(prompts.errors.size(), 1u);
    EXPECT_FALSE(RegValueExists(HKLM, Root, "QuakeDir"));
    std::ifstream file(inTheWay);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), "not a folder");
    kr::SetStoreFailureHook({});
}

// A store that is there but held locked by another program is no first
// start: the store says why, the window says it ends, and once the lock is
// gone the player's settings are all there, not the defaults.
TEST_F(MainFormTest, AStoreThatCannotBeReadIsNoFirstStart) {
    FirstStart();
    Type(Main().Parameters, "+skill 3");
    Main().CancelBtn->click();
    Restart();
    ASSERT_EQ(kr::Text(Main().Parameters), "+skill 3");
    kr::DestroyForms();
    kr::UseRegistryFile(home.StoreFile().string());  // the next run opens it anew
    const auto before = StoredValues(home.StoreFile(), "Default settings");

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(home.StoreFile().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other,
                           "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                           "UPDATE value SET type = type WHERE rowid = 1",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    kr::SetStoreWait(200);
    kr::SetStoreFailureHook([this](const std::string& m) { kr::ReportError(prompts, m); });
    prompts.ExpectError(home.StoreFile().string())
        .ExpectMessage("The settings cannot be read now, so Kestrune ends without changing them. Please start it "
                       "again later.");
    kr::State() = {};
    kr::CreateForms(prompts, outside);
    Main().FirstActivation();
    EXPECT_TRUE(prompts.Done());
    EXPECT_FALSE(S().SettingsReady);
    kr::DestroyForms();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    kr::SetStoreFailureHook({});
    kr::SetStoreWait(30000);

    EXPECT_EQ(StoredValues(home.StoreFile(), "Default settings"), before);
    EXPECT_EQ(before.at("AdditionalParameters"), "+skill 3");
    kr::CreateForms(prompts, outside);  // for TearDown
}

// A store with random bytes amid an index page reads, through that index,
// as settings with values missing. The window does not start on it as if it
// were whole: the store says that the file is damaged and left as it is, the
// window that it ends, and the file stays as it was.
TEST_F(MainFormTest, AStoreDamagedInsideIsNoStoreToStartOn) {
    FirstStart();
    Main().CancelBtn->click();
    {
        kr::StoreTransaction scope(kr::StoreTransaction::Writing);
        for (int i = 0; i < 30; ++i)
            for (const kr::ConfigValue& row : kr::ConfigValues)
                WriteRegString(HKLM, Root + "\\Configuration " + std::to_string(i), row.name, "0");
    }
    kr::DestroyForms();
    kr::UseRegistryFile(home.StoreFile().string());  // closes the file
    kr::test::DamageAnIndexPage(home.StoreFile());
    const std::string damaged = kr::test::FileBytes(home.StoreFile());
    kr::SetStoreFailureHook([this](const std::string& m) { kr::ReportError(prompts, m); });
    prompts.ExpectError(home.StoreFile().string() + " cannot be used: it is damaged")
        .ExpectMessage("The settings cannot be read now, so Kestrune ends without changing them. Please start it "
                       "again later.");
    kr::State() = {};
    kr::CreateForms(prompts, outside);
    Main().FirstActivation();
    EXPECT_TRUE(prompts.Done());
    EXPECT_FALSE(S().SettingsReady);
    kr::DestroyForms();
    kr::SetStoreFailureHook({});
    kr::UseRegistryFile(home.StoreFile().string());
    EXPECT_TRUE(kr::test::FileBytes(home.StoreFile()) == damaged) << "the damaged file was written";
    kr::CreateForms(prompts, outside);  // for TearDown
}

TEST_F(MainFormTest, FirstStartRefusesDirectoriesWithoutTheGameMark) {
    const fs::path noId1 = home.Dir("no-id1");
    MakeFile(noId1 / "quake", true);
    const fs::path noExe = home.Dir("no-exe");
    fs::create_directories(noExe / "ID1");
    MakeFile(noExe / "quake", false);
    prompts.ExpectMessage(NoSettings)
        .ExpectMessage(AskDir)
        .ExpectBrowse("")  // cancelled, and not quit
        .ExpectMessage(TMainForm::QuitQuestion, kr::mrNo)
        .ExpectMessage(AskDir)
        .ExpectBrowse(noId1.string())
        .ExpectMessage("The folder \"" + noId1.string() + "\" holds no id1 folder, so it is no Quake directory.")
        .ExpectMessage(AskDir)
        .ExpectBrowse(noExe.string())  // the game's data alone: the engine is offered, and declined
        .ExpectMessage(TMainForm::NoEngineQuestion, kr::mrNo)
        .ExpectMessage(NoEngineFound(noExe))
        .ExpectMessage(AskDir)
        .ExpectBrowse(gameDir.string() + "/")
        .ExpectMessage(AskExe)
        .ExpectModal("TXTView", PickExe("glquake"));
    Main().FirstActivation();

    EXPECT_EQ(S().GameDir, gameDir.string());  // no trailing '/'
    EXPECT_EQ(ReadRegString(HKLM, DefaultKey, "QuakeEXEFile"), "glquake");
}

// A player without the game's data yet can leave: Cancel in the folder
// browser asks whether to quit; Yes ends start-up and writes nothing more.
// The browser opens in the home folder while there is no game folder.
TEST_F(MainFormTest, FirstStartIsLeftThroughCancelInTheFolderBrowser) {
    prompts.ExpectMessage(NoSettings)
        .ExpectMessage(AskDir)
        .ExpectBrowse("")
        .ExpectMessage(TMainForm::QuitQuestion, kr::mrNo)  // asks for the folder again
        .ExpectMessage(AskDir)
        .ExpectBrowse("")
        .ExpectMessage(TMainForm::QuitQuestion, kr::mrYes);
    Main().FirstActivation();
    EXPECT_TRUE(prompts.Done());
    EXPECT_FALSE(S().SettingsReady);
    EXPECT_EQ(prompts.browseStarts, std::vector<std::string>(2, home.Root().string()));
    EXPECT_FALSE(RegValueExists(HKLM, Root, "QuakeDir"));
    EXPECT_FALSE(RegValueExists(HKLM, Root, "SelectedConfig"));
    EXPECT_FALSE(RegValueExists(HKLM, DefaultKey, "QuakeEXEFile"));
    Main().close();  // closing the window saves nothing either
    EXPECT_FALSE(RegValueExists(HKLM, Root, "QuakeDir"));
}

// The game's data without an engine (none in the folder, none known on the
// system): the launcher says so and offers the engine's program by its path;
// the folder and that program are kept, and later starts accept them. The
// folder browser opens in the game folder once there is one.
TEST_F(MainFormTest, GameDataWithoutAnEngineOffersTheEngineByItsPath) {
    const fs::path dataOnly = home.Dir("quake-data");
    fs::create_directories(dataOnly / "id1");
    const fs::path engine = home.Dir("apps") / "quake-engine.AppImage";
    MakeFile(engine, true);
    const fs::path notAProgram = home.Dir("apps") / "notes.txt";
    MakeFile(notAProgram, false);
    prompts.ExpectMessage(NoSettings)
        .ExpectMessage(AskDir)
        .ExpectBrowse(dataOnly.string())
        .ExpectMessage(TMainForm::NoEngineQuestion, kr::mrNo)
        .ExpectMessage(NoEngineFound(dataOnly))
        .ExpectMessage(AskDir)
        .ExpectBrowse(dataOnly.string())
        .ExpectMessage(TMainForm::NoEngineQuestion, kr::mrYes)
        .ExpectOpenFile(notAProgram.string())  // not a program: the folder is asked for again
        .ExpectMessage(NoEngineFound(dataOnly))
        .ExpectMessage(AskDir)
        .ExpectBrowse(dataOnly.string())
        .ExpectMessage(TMainForm::NoEngineQuestion, kr::mrYes)
        .ExpectOpenFile(engine.string());  // no executable list: the engine is chosen
    Main().FirstActivation();
    EXPECT_TRUE(prompts.Done());
    const std::vector<std::string> starts = {home.Root().string(), dataOnly.string(), dataOnly.string()};
    EXPECT_EQ(prompts.browseStarts, starts);
    EXPECT_TRUE(S().SettingsReady);
    EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), dataOnly.string());
    EXPECT_EQ(ReadRegString(HKLM, DefaultKey, "QuakeEXEFile"), engine.string());
    EXPECT_EQ(S().CommandLine.rfind(engine.string() + " ", 0), 0u);

    Main().CancelBtn->click();
    Restart();  // accepted as it is: no prompt
    EXPECT_TRUE(S().SettingsReady);
    EXPECT_EQ(S().GameExeName, engine.string());

    // Set Quake Path opens the browser in the game folder.
    prompts.ExpectBrowse("");
    Main().Button6->click();
    EXPECT_EQ(prompts.browseStarts.back(), dataOnly.string());
}

TEST_F(MainFormTest, CancelInTheExecutableListAsksAgain) {
    kr::test::ExpectFirstStart(prompts, gameDir.string(),
                               [](QDialog& dialog) {
                                   auto& view = dynamic_cast<TTXTView&>(dialog);
                                   view.show();
                                   // Only executables are listed.
                                   EXPECT_EQ(Items(view.FileList), QStringList({"glquake", "quake"}));
                                   view.reject();  // the close box
                                   return view.result();
                               })
        .ExpectMessage(AskExe)
        .ExpectModal("TXTView", CancelList())
        .ExpectMessage(AskExe)
        .ExpectModal("TXTView", PickExe("quake"));
    Main().FirstActivation();
    EXPECT_EQ(S().GameExeName, "quake");
    EXPECT_TRUE(S().SettingsReady);
}

TEST_F(MainFormTest, RestartLoadsWhatWasSaved) {
    FirstStart();
    Main().NOSound->click();
    Type(Main().PatchPath, "ctf");
    Pick(Main().ResSelect, 5);
    Pick(Main().BPPSelect, 1);
    Pick(Main().GameType, 2);
    ClearByHand(Main().LevelEdit);
    Type(Main().LevelEdit, "e1m1");
    Main().CancelBtn->click();  // Quit saves

    Restart();  // no prompt expected: the settings are found
    EXPECT_TRUE(S().SettingsReady);
    EXPECT_EQ(S().GameDir, gameDir.string());
    EXPECT_EQ(S().GameExeName, "quake");
    EXPECT_EQ(kr::Text(Main().ConfigSelect), "Default settings");
    EXPECT_EQ(kr::Text(Main().PatchPath), "ctf");
    EXPECT_EQ(kr::Text(Main().ResSelect), "0640 x 480");
    EXPECT_EQ(kr::Text(Main().BPPSelect), "16 bpp");
    EXPECT_EQ(Main().GameType->currentIndex(), 2);
    EXPECT_TRUE(Main().NOSound->isChecked());
    EXPECT_FALSE(Main().SndQuality->isEnabled());  // the loaded check box brought it into line
    EXPECT_EQ(kr::Text(Main().SndQuality), "11025");
    EXPECT_EQ(kr::Text(kr::Forms().Player->Playername), "Quaker");
    EXPECT_EQ(kr::Text(kr::Forms().ClientForm->IpEdit), "192.168.0.1:26000");
    EXPECT_TRUE(Main().SpeedButton7->isEnabled());
    for (QToolButton* button : Main().ProgramButtonsOnForm()) EXPECT_TRUE(button->isHidden());  // inactive records
    EXPECT_EQ(S().CommandLine,
              "quake -nosound -game ctf -width 640 -height 480 -bpp 16 -listen 5 +exec kr.cfg +map e1m1");
    // The executable list was pointed at the game directory, which became current.
    EXPECT_EQ(fs::current_path(), gameDir);
}

TEST_F(MainFormTest, LaterStartsCheckTheDirectoryAndTheExecutable) {
    FirstStart();
    Main().CancelBtn->click();
    fs::remove(gameDir / "quake");
    fs::remove(gameDir / "glquake");
    const fs::path other = home.Dir("other");
    MakeFile(other / "QuakeSpasm", true);  // no id1 needed once set up

    // A cancelled browser gives the empty text, which never passes, even
    // where the root directory holds executables.
    prompts.ExpectMessage(BadDir)
        .ExpectBrowse("")
        .ExpectMessage(TMainForm::QuitQuestion, kr::mrNo)
        .ExpectMessage(BadDir)
        .ExpectBrowse(other.string())
        .ExpectMessage(BadExe)
        .ExpectModal("TXTView", CancelList())  // the name stays, so the message comes again
        .ExpectMessage(BadExe)
        .ExpectModal("TXTView", PickExe("QuakeSpasm"));
    Restart();
    EXPECT_EQ(S().GameDir, other.string());
    EXPECT_EQ(S().GameExeName, "QuakeSpasm");
    // The new executable is not composed until the next change: start-up's
    // last step composes it.
    EXPECT_EQ(S().CommandLine.rfind("QuakeSpasm ", 0), 0u);
}

TEST_F(MainFormTest, UnreadableIndexStopsStartUp) {
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const std::vector<Case> cases = {
        {"bad SelectedConfig", [] { WriteRegString(HKLM, Root, "SelectedConfig", "x"); }},
        {"missing SelectedConfig", [] { DeleteRegValue(HKLM, Root, "SelectedConfig"); }},
        {"missing Resolution", [] { DeleteRegValue(HKLM, DefaultKey, "Resolution"); }},
    };
    FirstStart();
    Main().CancelBtn->click();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRegString(HKLM, Root, "SelectedConfig", "0");
        WriteRegString(HKLM, DefaultKey, "Resolution", "0");
        c.spoil();
        const auto before = StoredValues(home.StoreFile(), "Default settings");

        prompts.ExpectError();
        Restart();
        EXPECT_FALSE(S().SettingsReady);
        EXPECT_EQ(S().CommandLine, "");

        // The window stays usable, but a launch starts nothing, and neither
        // it nor Quit writes the unloaded controls over the stored configuration.
        Main().Launch->click();
        EXPECT_TRUE(outside.starts.empty());
        Main().CancelBtn->click();
        EXPECT_EQ(StoredValues(home.StoreFile(), "Default settings"), before);
    }
}

TEST_F(MainFormTest, StatusBarShowsLinesBelow64AndTheMarqueeTakesLongerOnes) {
    FirstStart();
    // Start-up gave the bar a fixed-pitch font in which the marquee's 63 characters fill it.
    const QFontMetrics metrics(Main().Exec->font());
    EXPECT_EQ(metrics.horizontalAdvance("i"), metrics.horizontalAdvance("W"))
        << QFontInfo(Main().Exec->font()).family().toStdString();
    const int room = Main().Exec->contentsRect().width() - 2 * Main().Exec->indent();
    EXPECT_GE(metrics.horizontalAdvance(QString(kr::MarqueeWidth, 'M')), room * 9 / 10);
    ASSERT_TRUE(S().Frame.MarqueeActive);  // 73 characters
    kr::State().Frame.MarqueePos = 5;

    ClearByHand(Main().LevelEdit);
    EXPECT_EQ(S().CommandLine, "quake -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg");
    EXPECT_FALSE(S().Frame.MarqueeActive);
    EXPECT_EQ(S().Frame.MarqueePos, 1);
    EXPECT_EQ(Main().Exec->text().toStdString(), S().CommandLine);

    Main().NOSound->click();
    Type(Main().Parameters, "abcde");
    ASSERT_EQ(S().CommandLine.size(), 63u);
    EXPECT_FALSE(S().Frame.MarqueeActive);
    EXPECT_EQ(Main().Exec->text().toStdString(), S().CommandLine);

    kr::State().Frame.MarqueePos = 9;  // a marquee that has been running
    Type(Main().Parameters, "f");
    ASSERT_EQ(S().CommandLine.size(), 64u);
    EXPECT_TRUE(S().Frame.MarqueeActive);
    EXPECT_EQ(S().Frame.MarqueePos, 9);  // kept
    EXPECT_EQ(Main().Exec->text().toStdString(), "quake -nosound -width 320 -height 200 -bpp 8 +exec kr.cfg abcde");

    Backspace(Main().Parameters);
    EXPECT_FALSE(S().Frame.MarqueeActive);
    EXPECT_EQ(S().Frame.MarqueePos, 1);
    EXPECT_EQ(Main().Exec->text().toStdString(), S().CommandLine);

    // Every control of the table recomposes.
    Main().NoCD->click();
    EXPECT_NE(S().CommandLine.find(" -nocdaudio"), std::string::npos);
    Main().NOJoy->click();
    EXPECT_NE(S().CommandLine.find(" -nojoy"), std::string::npos);
    Main().NOSound->click();
    Pick(Main().SndQuality, 3);
    EXPECT_NE(S().CommandLine.find(" -sspeed 44100"), std::string::npos);
    Pick(Main().ResSelect, 7);
    Pick(Main().BPPSelect, 2);
    EXPECT_NE(S().CommandLine.find(" -width 1024 -height 768 -bpp 24"), std::string::npos);
    Type(Main().PatchPath, "rogue");
    EXPECT_NE(S().CommandLine.find(" -game rogue"), std::string::npos);
    Pick(Main().GameType, 1);
    EXPECT_NE(S().CommandLine.find(" +connect 192.168.0.1 -udpport 26000 +exec kr.cfg"), std::string::npos);
    Type(Main().LevelEdit, "dm3");
    EXPECT_EQ(S().CommandLine.find(" +map"), std::string::npos) << "a client plays the server's map";
    Pick(Main().GameType, 0);
    EXPECT_NE(S().CommandLine.find(" +map dm3"), std::string::npos);
}

// The status bar's font: the largest fixed-pitch size in which its 63
// characters and a line fit the room; the 11-pixel font when none does.
TEST(StatusBarFont, IsTheLargestSizeThatFits) {
    const QString line(kr::MarqueeWidth, 'M');
    auto fits = [&](const QFont& font, QSize room) {
        const QFontMetricsF metrics(font);
        return metrics.horizontalAdvance(line) <= room.width() && metrics.height() <= room.height();
    };
    for (const QSize room : {QSize(508, 15), QSize(508, 40), QSize(300, 40), QSize(2000, 19), QSize(20000, 500)}) {
        SCOPED_TRACE(QString("%1 x %2").arg(room.width()).arg(room.height()).toStdString());
        const QFont font = kr::FixedPitchFontFilling(kr::MarqueeWidth, room);
        ASSERT_TRUE(fits(font, room));
        ASSERT_GE(font.pixelSize(), kr::MinFillingPixels);
        if (font.pixelSize() == kr::MaxFillingPixels) continue;
        QFont larger = font;
        larger.setPixelSize(font.pixelSize() + 1);
        EXPECT_FALSE(fits(larger, room));
    }
    EXPECT_EQ(kr::FixedPitchFontFilling(kr::MarqueeWidth, {20000, 500}).pixelSize(), kr::MaxFillingPixels);
    const QFont none = kr::FixedPitchFontFilling(kr::MarqueeWidth, {40, 3});
    EXPECT_EQ(none.pixelSize(), 11);
    EXPECT_TRUE(none.fixedPitch());
}

// Windows' choice of the family: a preferred one that is there (and
// scalable), else any scalable fixed-pitch one, never the first font there is.
TEST(StatusBarFont, FamilyIsAFixedPitchOneTheSystemHas) {
    const QStringList preferred = {"Courier New", "Consolas"};
    const QStringList bitmap = {"Courier"};
    const QStringList fixed = {"Courier", "DejaVu Sans Mono", "Nimbus Mono PS", "consolas", "Courier New"};
    auto scalable = [&](const QString& f) { return !bitmap.contains(f); };
    auto fixedPitch = [&](const QString& f) { return fixed.contains(f); };
    struct Case {
        QStringList available;
        QString family;
    };
    const Case cases[] = {
        {{"C059", "Courier New", "Consolas"}, "Courier New"},
        {{"C059", "consolas"}, "consolas"},  // any letter case, as the system names it
        {{"C059", "Courier", "DejaVu Sans", "DejaVu Sans Mono"}, "DejaVu Sans Mono"},  // not the bitmap Courier
        {{"C059", "Nimbus Mono PS", "DejaVu Sans Mono"}, "Nimbus Mono PS"},
        {{"C059", "DejaVu Sans"}, "Courier New"},  // none at all: the system's substitute
        {{}, "Courier New"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available.join(", ").toStdString());
        EXPECT_EQ(kr::FixedPitchFamily(preferred, c.available, scalable, fixedPitch), c.family);
    }
}

TEST_F(MainFormTest, ComboWithoutSelectionReportsTheErrorAndStopsTheCaller) {
    FirstStart();
    Main().CancelBtn->click();
    WriteRegString(HKLM, DefaultKey, "SoundQuality", "7");  // a number outside the items

    // Loading leaves SndQuality without selection; start-up's last step
    // composes and fails there, naming the value and its repair.
    prompts.ExpectError("The setting \"SoundQuality\" of configuration \"Default settings\" holds '7', which is "
                        "none of its choices. Tamblor can repair it: run Tamblor and choose \"Update entries\"");
    Restart();
    EXPECT_TRUE(S().SettingsReady);
    EXPECT_EQ(Main().SndQuality->currentIndex(), -1);
    EXPECT_EQ(S().CommandLine, "quake");  // what was appended before the failing step
    EXPECT_EQ(Main().Exec->text(), "");   // status bar untouched

    // A launch saves, then fails in the composer: nothing starts. The list
    // was saved without a choice, which only the window can mend.
    prompts.ExpectError("The setting \"SoundQuality\" of configuration \"Default settings\" has no choice of its "
                        "list. Choose one in Kestrune's window");
    Main().Launch->click();
    EXPECT_TRUE(outside.starts.empty());
    EXPECT_EQ(ReadRegString(HKLM, DefaultKey, "SoundQuality"), "-1");

    // "NO Sound" needs no sound quality: the line composes again.
    Main().NOSound->click();
    EXPECT_EQ(S().CommandLine.rfind("quake -nosound -width 320", 0), 0u);
}

TEST_F(MainFormTest, LaunchStartsTheCommandLineInTheGameDirectory) {
    FirstStart();
    fs::current_path(savedCwd);
    Type(Main().Parameters, "+skill 3");
    Main().show();
    Main().Launch->click();
    ASSERT_EQ(outside.starts.size(), 1u);
    EXPECT_EQ(outside.starts[0].what, "exec");
    EXPECT_EQ(outside.starts[0].text,
              "quake -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map start +skill 3");
    EXPECT_EQ(outside.starts[0].cwd, gameDir.string());
    EXPECT_TRUE(Main().isMinimized());
    EXPECT_EQ(ReadRegString(HKLM, DefaultKey, "AdditionalParameters"), "+skill 3");  // saved first
}

// Each launch writes the console script from the launched configuration's
// own values (its player, its server's name for a server game, EXTRA.CFG's
// lines once), so a fresh setup has one before the game runs. Whatever stands
// at the script's name but a file stops the launch, saying so.
TEST_F(MainFormTest, LaunchWritesTheScriptOfTheLaunchedConfiguration) {
    FirstStart();
    Main().CancelBtn->click();
    kr::test::WriteConfig("Server game", kr::test::With(kr::test::FirstStartValues(), {{"GameType", "2"},
                                                                                       {"ServerName", "Frag Hall"},
                                                                                       {"PlayerName", "Ranger"},
                                                                                       {"PlayerColor1", "4"},
                                                                                       {"PlayerColor2", "13"},
                                                                                       {"MLook", "True"}}));
    WriteBytes(gameDir / "EXTRA.CFG", "bind q +jump\n");
    Restart();
    fs::current_path(savedCwd);
    const fs::path script = gameDir / "id1/kr.cfg";
    ASSERT_FALSE(fs::exists(script));

    Main().Launch->click();
    EXPECT_EQ(outside.starts.size(), 1u);
    EXPECT_EQ(ReadBytes(script), "name Quaker\r\ncolor 0 0\r\nbind q +jump\r\n");
    Main().Launch->click();
    EXPECT_EQ(ReadBytes(script), "name Quaker\r\ncolor 0 0\r\nbind q +jump\r\n") << "EXTRA.CFG once";

    Main().showNormal();
    kr::test::Pick(Main().ConfigSelect, Main().ConfigSelect->findText("Server game"));
    Main().Launch->click();
    EXPECT_EQ(outside.starts.size(), 3u);
    EXPECT_EQ(ReadBytes(script), "name Ranger\r\ncolor 4 13\r\n+MLook\r\nhostname \"Frag Hall\"\r\nbind q +jump\r\n");

    const std::string readme = ReadBytes(gameDir / "readme.txt");
    fs::remove(script);
    fs::create_symlink(gameDir / "readme.txt", script);
    prompts.ExpectError("kr.cfg: it is a link");
    Main().Launch->click();
    EXPECT_EQ(outside.starts.size(), 3u) << "nothing is started";
    EXPECT_EQ(ReadBytes(gameDir / "readme.txt"), readme);
}

// Stored texts with bytes that are no UTF-8 (a path that another tool wrote)
// reach the game and the store byte for byte; an edited one is stored as the
// player typed it.
TEST_F(MainFormTest, TextsThatAreNoUtf8ReachTheGameAndTheStoreAsTheyWereRead) {
    FirstStart();
    Main().CancelBtn->click();
    const std::string cafe = "caf\xE9";
    WriteRegString(HKLM, DefaultKey, "PatchSubPath", cafe);
    WriteRegString(HKLM, DefaultKey, "AdditionalParameters", "+set a " + cafe);
    WriteRegString(HKLM, DefaultKey, "MapsToInclude", "e1m1");
    Restart();
    fs::current_path(savedCwd);
    EXPECT_EQ(kr::Text(Main().PatchPath), cafe);
    EXPECT_EQ(S().CommandLine, "quake -sspeed 11025 -game " + cafe +
                                   " -width 320 -height 200 -bpp 8 +exec kr.cfg "
                                   "+map e1m1 +set a " +
                                   cafe);
    Main().Launch->click();
    ASSERT_EQ(outside.starts.size(), 1u);
    EXPECT_EQ(outside.starts[0].text, S().CommandLine);

    // Setting the same bytes again changes nothing; other bytes that show the
    // same way are a change.
    int changes = 0;
    kr::SetText(Main().PatchPath, cafe, [&] { ++changes; });
    EXPECT_EQ(changes, 0);
    kr::SetText(Main().PatchPath, "caf\xE8", [&] { ++changes; });
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(kr::Text(Main().PatchPath), "caf\xE8");
    kr::SetText(Main().PatchPath, cafe);

    // The player edits one of them; the other goes back as it came.
    Type(Main().Parameters, "x");
    Main().CancelBtn->click();
    auto stored = StoredValues(home.StoreFile(), "Default settings");
    EXPECT_EQ(stored["PatchSubPath"], cafe);
    EXPECT_EQ(stored["AdditionalParameters"], "+set a caf\xEF\xBF\xBDx");  // as shown, and typed
    ClearByHand(Main().PatchPath);
    Type(Main().PatchPath, "ctf");
    Main().CancelBtn->click();
    EXPECT_EQ(StoredValues(home.StoreFile(), "Default settings")["PatchSubPath"], "ctf");
}

TEST_F(MainFormTest, LaunchWhenTheGameDirectoryHasVanishedStartsAndShowsNothing) {
    FirstStart();
    fs::current_path(savedCwd);
    fs::remove_all(gameDir);
    Main().Launch->click();  // any prompt would fail the script
    EXPECT_TRUE(outside.starts.empty());
}

TEST_F(MainFormTest, LaunchPassesAtMost254BytesAndRefusesALongerDirectory) {
    FirstStart();
    // A line of more than 254 bytes is cut, never inside a character.
    Type(Main().Parameters, QString(200, QChar(0x00E4)));  // 'ä', two bytes each
    Main().Launch->click();
    ASSERT_EQ(outside.starts.size(), 1u);
    const std::string sent = outside.starts[0].text;
    EXPECT_GT(S().CommandLine.size(), 254u);
    EXPECT_LE(sent.size(), 254u);
    EXPECT_GE(sent.size(), 253u);
    EXPECT_EQ(S().CommandLine.rfind(sent, 0), 0u);
    EXPECT_EQ(QString::fromUtf8(sent.c_str()).toUtf8().toStdString(), sent);

    // A game directory longer than 254 bytes would name another one when cut: nothing starts.
    fs::path deep = gameDir;
    while (deep.string().size() <= 254) deep /= std::string(40, 'd');
    fs::create_directories(deep);
    kr::State().GameDir = deep.string();
    Main().Launch->click();
    EXPECT_EQ(outside.starts.size(), 1u);
}

TEST_F(MainFormTest, SetQuakeExeAndSetQuakePath) {
    FirstStart();
    prompts.ExpectModal("TXTView", PickExe("glquake"));
    Main().Config->click();
    EXPECT_EQ(S().GameExeName, "glquake");
    EXPECT_EQ(S().CommandLine.rfind("glquake -sspeed", 0), 0u);
    EXPECT_EQ(ReadRegString(HKLM, DefaultKey, "QuakeEXEFile"), "quake");  // nothing saved here

    // A cancelled browser changes nothing and runs neither check.
    prompts.ExpectBrowse("");
    Main().Button6->click();
    EXPECT_EQ(S().GameDir, gameDir.string());

    // Another directory: it passes the directory check, then the executable is asked for.
    const fs::path empty = home.Dir("empty");
    const fs::path other = home.Dir("other");
    MakeFile(other / "darkplaces", true);
    prompts.ExpectBrowse(empty.string())
        .ExpectMessage(BadDir)
        .ExpectBrowse(other.string())
        .ExpectMessage(BadExe)
        .ExpectModal("TXTView", PickExe("darkplaces"));
    Main().Button6->click();
    EXPECT_EQ(S().GameDir, other.string());
    EXPECT_EQ(S().GameExeName, "darkplaces");
    EXPECT_EQ(S().CommandLine.rfind("glquake", 0), 0u);  // not recomposed here
}

TEST_F(MainFormTest, NoSoundAndPatchPathSetTheirDependentControls) {
    FirstStart();
    const QPalette standard = QApplication::palette();
    Main().NOSound->click();
    EXPECT_FALSE(Main().SndQuality->isEnabled());
    EXPECT_EQ(Main().SndQuality->palette().color(QPalette::Base), standard.color(QPalette::Button));
    Main().NOSound->click();
    EXPECT_TRUE(Main().SndQuality->isEnabled());
    EXPECT_EQ(Main().SndQuality->palette().color(QPalette::Base), standard.color(QPalette::Base));

    Type(Main().PatchPath, "x");
    for (QToolButton* b : {Main().SpeedButton7, Main().SpeedButton8, Main().SpeedButton9, Main().SpeedButton10})
        EXPECT_TRUE(b->isEnabled());
    ClearByHand(Main().PatchPath);
    for (QToolButton* b : {Main().SpeedButton7, Main().SpeedButton8, Main().SpeedButton9, Main().SpeedButton10})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(Main().SpeedButton6->isEnabled());
}

TEST_F(MainFormTest, PropertiesOpensTheDialogOfTheGameTypeAndRecomposes) {
    FirstStart();
    Pick(Main().GameType, 1);
    prompts.ExpectModal("ClientForm", [](QDialog& dialog) {
        kr::SetText(kr::Forms().ClientForm->IpEdit, "10.0.0.7:27500");
        dialog.done(kr::mrOk);
        return dialog.result();
    });
    Main().Properties->click();
    EXPECT_EQ(ReadRegString(HKLM, DefaultKey, "ServerIPAdress"), "10.0.0.7:27500");
    EXPECT_NE(S().CommandLine.find(" +connect 10.0.0.7 -udpport 27500 +exec"), std::string::npos);

    Pick(Main().GameType, 2);
    prompts.ExpectModal("ServerConfig", [](QDialog&) {
        kr::SetItemIndex(kr::Forms().ServerConfig->ServerType, 0);
        return int(kr::mrCancel);  // Cancel brings the stored values back
    });
    Main().Properties->click();
    EXPECT_NE(S().CommandLine.find(" -listen 5 +exec"), std::string::npos);
}

TEST_F(MainFormTest, QuitSavesWithoutClosingAndClosingSavesAndStopsTheTimer) {
    FirstStart();
    EXPECT_TRUE(Main().FrameTimer->isActive());
    EXPECT_EQ(Main().FrameTimer->interval(), 60);

    Type(Main().Parameters, "-quit");
    Main().CancelBtn->click();
    EXPECT_EQ(ReadRegString(HKLM, DefaultKey, "AdditionalParameters"), "-quit");
    EXPECT_TRUE(Main().FrameTimer->isActive());  // FormClose did not run

    Type(Main().Parameters, " -close");
    Main().show();
    Main().close();
    EXPECT_EQ(ReadRegString(HKLM, DefaultKey, "AdditionalParameters"), "-quit -close");
    EXPECT_FALSE(Main().FrameTimer->isActive());
}

TEST_F(MainFormTest, AboutShowsTheAboutBoxModally) {
    FirstStart();
    prompts.ExpectModal("AboutForm", [](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "About Kestrune ...");
        return int(kr::mrCancel);
    });
    Main().Button4->click();
}

TEST_F(MainFormTest, StartUpRunsOnceOnTheFirstShowing) {
    kr::test::ExpectFirstStart(prompts, gameDir.string(), PickExe("quake"));
    Main().show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_TRUE(S().SettingsReady);
    Main().hide();
    Main().show();
    Main().activateWindow();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();  // no second start-up
}

// ---------------------------------------------------------------------------
// The windows and the control table

TEST_F(MainFormTest, WindowsHaveTheirNamesCaptionsAndSizesAndEachDialogIsMadeOnceWhenAskedFor) {
    const kr::LauncherForms& f = kr::Forms();
    // The start makes the main window alone: no dialog exists before it is asked for.
    const auto dialogs = [&f] { return f.MainForm->findChildren<QDialog*>(Qt::FindDirectChildrenOnly); };
    EXPECT_TRUE(dialogs().isEmpty());
    struct Window {
        QWidget* widget;
        const char* name;
        const char* caption;
        QSize client;
    };
    const std::vector<Window> windows = {
        {f.MainForm, "MainForm", "Kestrune, Version " KR_KESTRUNE_VERSION, {512, 338}},
        {f.ChooseDir, "ChooseDir", TChooseDir::WindowTitle, {299, 255}},
        {f.AboutForm, "AboutForm", "About Kestrune ...", {378, 298}},
        {f.ServerConfig, "ServerConfig", "Server Setup", {153, 179}},
        {f.ClientForm, "ClientForm", "Setup Client Game", {264, 152}},
        {f.MapChoose, "MapChoose", "Select Maps:", {385, 284}},  // grown for the titles
        {f.TXTView, "TXTView", "View a Patch file ...", {212, 188}},
        {f.EditButtons, "EditButtons", "Setup Buttons ...", {367, 288}},
        {f.Player, "Player", "Player Properities", {298, 185}},
        {f.EditConfig, "EditConfig", nullptr, {248, 76}},
        {f.NormalGame, "NormalGame", "Setup Normal game", {184, 104}},
    };
    for (const Window& w : windows) {
        ASSERT_NE(w.widget, nullptr) << w.name;
        EXPECT_EQ(w.widget->objectName(), w.name);
        if (w.caption) {
            EXPECT_EQ(w.widget->windowTitle(), w.caption) << w.name;
        }
        EXPECT_EQ(w.widget->size(), w.client) << w.name;
        EXPECT_TRUE(w.widget->isWindow()) << w.name;
        // The dialogs belong to the main window and go with it.
        if (w.widget != f.MainForm) {
            EXPECT_EQ(w.widget->parent(), f.MainForm) << w.name;
        }
    }
    // Asked for again, each is the same window: ten dialogs, made once.
    EXPECT_EQ(dialogs().size(), 10);
    const std::vector<QWidget*> again = {f.ChooseDir, f.AboutForm,   f.ServerConfig, f.ClientForm, f.MapChoose,
                                         f.TXTView,   f.EditButtons, f.Player,       f.EditConfig, f.NormalGame};
    for (std::size_t k = 0; k < again.size(); ++k) EXPECT_EQ(again[k], windows[k + 1].widget) << windows[k + 1].name;
    EXPECT_EQ(dialogs().size(), 10);
    EXPECT_EQ(f.MainForm->minimumSize(), f.MainForm->maximumSize());
    EXPECT_TRUE(f.MainForm->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f.MainForm->windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(MainFormTest, EveryControlOfTheTableIsInItsPlace) {
    struct Control {
        const char* name;
        const char* parent;  // "" for the window itself
        QRect place;         // width or height 0: not fixed by the table
        const char* text;    // caption, hint or nullptr
    };
    const std::vector<Control> table = {
        {"ViewImage", "", {432, 4, 72, 80}, nullptr},
        {"Bevel1", "", {431, 3, 74, 82}, nullptr},
        {"GroupBox1", "", {2, 4, 257, 81}, "Maps to include"},
        {"LevelEdit", "GroupBox1", {4, 20, 245, 21}, nullptr},
        {"Label1",
         "GroupBox1",
         {4, 44, 196, 26},
         "Type in the Map(s) you want to use (e.g.: DM1 for Deathmatch Arena 1)"},
        {"SpeedButton5", "GroupBox1", {224, 48, 25, 25}, "Select maps to include"},
        {"SpeedButton11", "GroupBox1", {200, 49, 23, 23}, "Play or record a demo"},
        {"GroupBox2", "", {2, 88, 257, 69}, "Directory of Patch to include"},
        {"PatchPath", "GroupBox2", {4, 16, 245, 21}, nullptr},
        {"SpeedButton8", "GroupBox2", {4, 40, 0, 0}, "Edit/Create autoexec.cfg file of Patch"},
        {"SpeedButton9", "GroupBox2", {28, 40, 0, 0}, "Edit/Create config.cfg file of Patch"},
        {"SpeedButton10", "GroupBox2", {52, 40, 0, 0}, "Launch Windows Explorer for this Path"},
        {"SpeedButton7", "GroupBox2", {76, 40, 0, 0}, "View Documents of Patch Path"},
        {"SpeedButton6", "GroupBox2", {224, 40, 0, 0}, "Choose Path of Patch to include"},
        {"GroupBox3", "", {264, 4, 161, 81}, "Type of Game"},
        {"GameType", "GroupBox3", {8, 20, 145, 0}, nullptr},
        {"Properties", "GroupBox3", {8, 44, 145, 25}, "configure gametype"},
        {"GroupBox4", "", {2, 160, 257, 61}, "Additional Parameters"},
        {"Label2", "GroupBox4", {8, 16, 0, 0}, "Use this space to tell Quake extra parameters:"},
        {"Parameters", "GroupBox4", {4, 32, 145, 21}, nullptr},
        {"Button7", "GroupBox4", {152, 30, 97, 25}, "Game options ..."},
        {"GroupBox5", "", {264, 160, 245, 61}, "Display Properities"},
        {"Label3", "GroupBox5", {8, 16, 0, 0}, "Resolution:"},
        {"Label4", "GroupBox5", {152, 16, 0, 0}, "Bits per Pixel:"},
        {"ResSelect", "GroupBox5", {8, 32, 133, 0}, nullptr},
        {"BPPSelect", "GroupBox5", {152, 32, 77, 0}, nullptr},
        {"GroupBox6", "", {264, 88, 245, 69}, "Additional programs"},
        {"Prg1", "GroupBox6", {8, 26, 25, 25}, nullptr},
        {"Prg2", "GroupBox6", {32, 26, 25, 25}, nullptr},
        {"Prg3", "GroupBox6", {56, 26, 25, 25}, nullptr},
        {"Prg4", "GroupBox6", {80, 26, 25, 25}, nullptr},
        {"Prg5", "GroupBox6", {104, 26, 25, 25}, nullptr},
        {"Button5", "GroupBox6", {136, 26, 101, 25}, "Setup Buttons"},
        {"GroupBox7", "", {2, 224, 257, 65}, "Configuration"},
        {"ConfigSelect", "GroupBox7", {8, 14, 245, 0}, nullptr},
        {"SpeedButton4", "GroupBox7", {156, 36, 0, 0}, "Copy"},
        {"SpeedButton3", "GroupBox7", {180, 36, 0, 0}, "New"},
        {"SpeedButton2", "GroupBox7", {204, 36, 0, 0}, "Rename"},
        {"SpeedButton1", "GroupBox7", {228, 36, 0, 0}, "Delete"},
        {"GroupBox8", "", {264, 224, 245, 65}, "Special"},
        {"NoCD", "GroupBox8", {8, 20, 0, 0}, "NO CD Audio"},
        {"NOJoy", "GroupBox8", {8, 40, 0, 0}, "NO Joystick"},
        {"NOSound", "GroupBox8", {104, 20, 0, 0}, "NO Sound"},
        {"Bevel2", "GroupBox8", {96, 8, 9, 53}, nullptr},
        {"Label5", "GroupBox8", {104, 40, 0, 0}, "Sound Quality:"},
        {"SndQuality", "GroupBox8", {176, 36, 65, 0}, nullptr},
        {"CancelBtn", "", {2, 292, 98, 25}, "Quit"},
        {"Button4", "", {104, 292, 98, 25}, "About"},
        {"Config", "", {206, 292, 98, 25}, "Set Quake Exe"},
        {"Button6", "", {308, 292, 98, 25}, "Set Quake Path"},
        {"Launch", "", {410, 292, 98, 25}, "Launch Quake!!!"},
        {"Exec", "", {0, 319, 512, 19}, nullptr},
    };
    for (const Control& c : table) {
        SCOPED_TRACE(c.name);
        auto* w = Main().findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr);
        const QString parent = c.parent[0] ? QString(c.parent) : QString("MainForm");
        EXPECT_EQ(w->parentWidget()->objectName(), parent);
        EXPECT_EQ(w->pos(), c.place.topLeft());
        if (c.place.width()) {
            EXPECT_EQ(w->width(), c.place.width());
        }
        if (c.place.height()) {
            EXPECT_EQ(w->height(), c.place.height());
        }
        if (!c.text) continue;
        QString shown;
        if (auto* b = qobject_cast<QToolButton*>(w)) shown = b->toolTip();
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) shown = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w)) shown = g->title();
        else if (auto* l = qobject_cast<QLabel*>(w)) shown = l->text();
        EXPECT_EQ(shown, c.text);
    }
    const std::vector<std::pair<QComboBox*, QStringList>> lists = {
        {Main().GameType, {"Normal Game", "Client in a Network", "Server in a Network"}},
        // The first items at their old places, so that a stored position keeps
        // its meaning; today's after them, each at its own place.
        {Main().ResSelect,
         {"0320 x 200", "0320 x 400", "0360 x 400", "0512 x 384", "0640 x 400", "0640 x 480", "0800 x 600",
          "1024 x 768", "1280 x 720", "1366 x 768", "1600 x 900", "1920 x 1080", "1920 x 1200", "2560 x 1440",
          "3440 x 1440", "3840 x 2160", "Desktop size"}},
        {Main().BPPSelect, {"08 bpp", "16 bpp", "24 bpp", "32 bpp"}},
        {Main().SndQuality, {"08000", "11025", "22050", "44100", "48000"}},
        {Main().ConfigSelect, {}},
    };
    for (const auto& [box, items] : lists) {
        QStringList shown;
        for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
        EXPECT_EQ(shown, items) << box->objectName().toStdString();
        EXPECT_FALSE(box->isEditable());
    }
    for (QToolButton* b : Main().findChildren<QToolButton*>()) {
        if (b->window() != &Main()) continue;  // the dialogs' own
        EXPECT_TRUE(b->autoRaise()) << b->objectName().toStdString();
    }
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Main().ProgramButtonsOnForm()[k]->property("Tag").toInt(), k);
    EXPECT_FALSE(Main().Bevel1->toolTip().isEmpty());
}

// ---------------------------------------------------------------------------
// The file-list dialog

TEST_F(MainFormTest, DocumentListOpensTheEditorAndStaysOpen) {
    const fs::path patch = home.Dir("games/Quake/ctf");
    for (const char* name : {"readme.TXT", "file_id.diz", "notes.doc", "ctf.cfg"}) MakeFile(patch / name, false);
    TTXTView& view = *kr::Forms().TXTView;
    view.ViewMode = true;
    view.ApplyFilePath(patch.string());
    EXPECT_EQ(fs::current_path(), patch);  // the listed directory becomes current
    view.show();
    EXPECT_EQ(view.windowTitle(), "View a Patch file");
    EXPECT_EQ(view.Button2->text(), "View");
    EXPECT_EQ(view.Button1->text(), "Exit");
    EXPECT_EQ(Items(view.FileList), QStringList({"file_id.diz", "notes.doc", "readme.TXT"}));
    EXPECT_FALSE(view.Button2->isEnabled());

    view.FileList->setCurrentRow(2);  // a click on an entry
    EXPECT_TRUE(view.Button2->isEnabled());
    view.Button2->click();
    ASSERT_EQ(outside.starts.size(), 1u);
    EXPECT_EQ(outside.starts[0].what, "editor");
    EXPECT_EQ(outside.starts[0].text, (patch / "readme.TXT").string());
    EXPECT_TRUE(view.isVisible());

    // A double-click on no entry asks the editor for no file; the dialog stays.
    view.FileList->clearSelection();
    DoubleClickBelowItems(view.FileList);
    ASSERT_EQ(outside.starts.size(), 2u);
    EXPECT_EQ(outside.starts[1].text, "");
    EXPECT_TRUE(view.isVisible());

    view.Button1->click();
    EXPECT_EQ(view.result(), kr::mrCancel);
    EXPECT_FALSE(view.isVisible());

    // An empty list: "View" stays disabled.
    view.ApplyFilePath(home.Dir("nothing").string());
    view.show();
    EXPECT_EQ(view.FileList->count(), 0);
    EXPECT_FALSE(view.Button2->isEnabled());
    view.reject();
    EXPECT_EQ(view.result(), kr::mrCancel);
}

TEST_F(MainFormTest, ExecutableListClosesWithOkOnADoubleClickEvenWithoutSelection) {
    TTXTView& view = *kr::Forms().TXTView;
    view.ViewMode = true;  // the mode is read at every showing
    view.show();
    view.hide();
    view.ViewMode = false;
    view.ApplyFilePath(gameDir.string());
    view.show();
    EXPECT_EQ(view.windowTitle(), "Select Quake EXE");
    EXPECT_EQ(Items(view.FileList), QStringList({"glquake", "quake"}));
    DoubleClickBelowItems(view.FileList);
    EXPECT_EQ(view.result(), kr::mrOk);
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(view.GetSelectedName(), "");
    EXPECT_TRUE(outside.starts.empty());
}

// ---------------------------------------------------------------------------
// The control rules that the sequences rely on

TEST(ControlRules, CodeChangesRunHandlersOnlyAsTheRulesSay) {
    QLineEdit edit;
    QCheckBox check;
    QComboBox box;
    box.addItems({"a", "b", "c"});
    int userSignals = 0;
    QObject::connect(&edit, &QLineEdit::textEdited, [&] { ++userSignals; });
    QObject::connect(&check, &QCheckBox::clicked, [&] { ++userSignals; });
    QObject::connect(&box, &QComboBox::activated, [&] { ++userSignals; });
    int handler = 0;
    const auto count = [&] { ++handler; };

    // An edit: the change handler only for a real change.
    kr::SetText(&edit, "abc", count);
    kr::SetText(&edit, "abc", count);
    EXPECT_EQ(handler, 1);
    EXPECT_EQ(edit.text(), "abc");

    // A check box: the click handler only when the state changes.
    handler = 0;
    kr::SetChecked(&check, false, count);
    EXPECT_EQ(handler, 0);
    kr::SetChecked(&check, true, count);
    kr::SetChecked(&check, true, count);
    EXPECT_EQ(handler, 1);
    EXPECT_TRUE(check.isChecked());

    // A combo box: nothing runs; outside the items no selection and no text.
    kr::SetItemIndex(&box, 1);
    EXPECT_EQ(kr::Text(&box), "b");
    for (int outside : {3, -1, -7}) {
        kr::SetItemIndex(&box, 1);
        kr::SetItemIndex(&box, outside);
        EXPECT_EQ(box.currentIndex(), -1) << outside;
        EXPECT_EQ(kr::Text(&box), "") << outside;
    }
    EXPECT_EQ(userSignals, 0);  // no user-only signal fired for code changes
}

}  // namespace
