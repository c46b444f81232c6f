// SPDX-License-Identifier: GPL-3.0-or-later
// The four game-mode dialogs, the "configure gametype" step and the game's
// start-up script id1/kr.cfg.
#include "ClientConfig.h"
#include "Composer.h"
#include "GameExecFile.h"
#include "ControlRules.h"
#include "Factories.h"
#include "Guard.h"
#include "TextConversion.h"
#include "Globals.h"
#include "MainFormular.h"
#include "NormalGameConfig.h"
#include "PlayerSetup.h"
#include "ServerDialog.h"
#include "regunit.h"
#include "text.h"

#include "RecordingOutside.h"
#include "ScriptedPrompts.h"
#include "TempHome.h"
#include "FileHelpers.h"
#include "platform/lowercase.h"
#include "test_store_raw.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

using kr::test::ReadBytes;
using kr::test::WriteBytes;

namespace fs = std::filesystem;
using kr::test::ScriptedPrompts;

namespace {

// Counts the entries of /proc/self/fd, which Linux keeps per open descriptor. The iterator's own
// descriptor on that folder is counted too, but equally in each call, so two counts can be
// compared with each other; a single count means little by itself.
std::size_t OpenFileCount() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Clicks a button of a dialog shown through the prompts and returns the result.
std::function<int(QDialog&)> Press(const char* button) {
    // The button is looked up by object name when the dialog is shown, not when Press is called.
    // The name must belong to a button of that dialog, because findChild returns null otherwise
    // and the result is used unchecked. The lambda keeps only the pointer, so callers pass string
    // literals.
    return [button](QDialog& dialog) {
        dialog.findChild<QPushButton*>(button)->click();
        return dialog.result();
    };
}

// Stands for the window's close box, since Qt routes closing a dialog to reject(). No button
// handler runs, which is how the tests tell it apart from a click on Cancel.
int CloseBox(QDialog& dialog) {
    dialog.reject();
    return dialog.result();
}

// Builds the main window and the four dialogs over one temporary home, with scripted prompts and
// recorded outside calls in place of real ones. Members are constructed in the order declared and
// destroyed in reverse, so home, prompts and outside must stay above the forms that are given
// them, and player above server, client and normal. SetUp then publishes the forms through
// kr::Forms() and TearDown withdraws them before they are destroyed.
class GameDialogs : public ::testing::Test {
protected:
    kr::test::TempHome home;
    ScriptedPrompts prompts;
    kr::test::RecordingOutside outside;
    TMainForm main{prompts, outside};
    TPlayer player{prompts, outside, main, kr::State()};
    TServerConfig server{prompts, player};
    kr::FormSlot<TServerBrowser> browser;
    TClientForm client{prompts, player, browser};
    TNormalGame normal{prompts, player, kr::State()};
    fs::path game;
    // The settings key every helper below reads and writes. SetUp puts the same path in the state,
    // so the forms and the tests look at the same values.
    std::string key = kr::RootKeyPath + "\\Default settings";

    void SetUp() override {
        // The state is global and would carry values from one test to the next. It is assigned in
        // place because player and normal were already handed kr::State() when the members were
        // built. The folder and key have to be filled in after this reset, or it would wipe them.
        kr::State() = kr::LauncherState{};
        game = home.Dir("Quake");
        // id1 exists from the start but holds no kr.cfg; tests of a missing folder remove it
        // themselves.
        fs::create_directories(game / "id1");
        kr::State().GameDir = game.string();
        kr::State().ConfigKeyPath = key;
        kr::Forms() = kr::LauncherForms{};
        kr::Forms().Player = &player;
        kr::Forms().ServerConfig = &server;
        kr::Forms().ClientForm = &client;
        kr::Forms().NormalGame = &normal;
        kr::Forms().MainForm = &main;
    }
    void TearDown() override {
        // A prompt that was announced but never shown fails the test here, so a test need not
        // check Done() itself unless the moment matters.
        EXPECT_TRUE(prompts.Done()) << prompts.Pending() << " expected prompts did not come";
        // Clears the global pointers while the dialogs still exist; the fixture's members are
        // destroyed only after TearDown, and the pointers would dangle from then on.
        kr::Forms() = kr::LauncherForms{};
    }

    // "configure gametype" with this item of GameType selected (none outside the items).
    void RunGameTypeDialog(int gameTypeIndex) {
        // The selection is made first because PropertiesClick picks the dialog by it. Any dialog
        // runs inside that call, so its expectations must be queued before this helper is used.
        kr::SetItemIndex(main.GameType, gameTypeIndex);
        main.PropertiesClick();
    }

    fs::path ScriptPath() const { return game / "id1" / "kr.cfg"; }
    std::string Script() const { return ReadBytes(ScriptPath()); }
    // Reads the store rather than the widgets, so a check with it shows what was really saved.
    std::string Stored(const std::string& value) const { return ReadRegString(HKEY_LOCAL_MACHINE, key, value); }

    // Changes the widgets only and stores nothing. A colour index of -1 leaves the combo box
    // without a selection.
    void SetPlayer(const std::string& name, int color1, int color2, bool mlook) {
        player.Playername->setText(QString::fromStdString(name));
        player.PlayerColor1->setCurrentIndex(color1);
        player.PlayerColor2->setCurrentIndex(color2);
        player.MLook->setChecked(mlook);
    }
    // The counterpart of SetPlayer: it writes the store and leaves the widgets alone. All values
    // are text, so that a test can also store an index out of range or a flag in another spelling.
    void StorePlayer(const std::string& name, const std::string& c1, const std::string& c2, const std::string& mlook) {
        WriteRegString(HKEY_LOCAL_MACHINE, key, "PlayerName", name);
        WriteRegString(HKEY_LOCAL_MACHINE, key, "PlayerColor1", c1);
        WriteRegString(HKEY_LOCAL_MACHINE, key, "PlayerColor2", c2);
        WriteRegString(HKEY_LOCAL_MACHINE, key, "MLook", mlook);
    }
};

}  // namespace

// The swatch is always painted; the background only when the item is neither
// exactly selected alone nor exactly focused alone.
TEST(ColourItems, BackgroundDecisionAndSwatch) {
    // The four pairs amount to selected == focused: the background is painted when both flags
    // agree and left out when just one is set.
    EXPECT_TRUE(kr::PaintsItemBackground(false, false));
    EXPECT_FALSE(kr::PaintsItemBackground(true, false));
    EXPECT_FALSE(kr::PaintsItemBackground(false, true));
    EXPECT_TRUE(kr::PaintsItemBackground(true, true));

    ScriptedPrompts prompts;
    kr::test::RecordingOutside outside;
    TMainForm main(prompts, outside);
    TPlayer player(prompts, outside, main, kr::State());
    // A colour that marks pixels nobody painted; whatever still has it after the draw call was
    // left alone.
    const QColor untouched(1, 2, 3);
    struct Case {
        bool selected, focused, background;
    };
    for (const Case c :
         {Case{false, false, true}, Case{true, false, false}, Case{false, true, false}, Case{true, true, true}}) {
        // The image has the size of the item's rectangle, so its valid pixels run from 0 to 119
        // across and from 0 to 12 down.
        QImage image(120, 13, QImage::Format_RGB32);
        image.fill(untouched);
        {
            // The inner block ends the painter before the pixels are read; its destructor finishes
            // the painting on the image.
            QPainter painter(&image);
            player.PlayerColor1DrawItem(painter, player.PlayerColor1, 4, QRect(0, 0, 120, 13), c.selected, c.focused);
        }
        // With Left and Top at 0 the swatch covers x 1 to 29 and y 1 to 11. The checks take its
        // middle, both opposite corners, and then x 30 and y 12, the first column and row outside
        // it.
        EXPECT_EQ(image.pixelColor(15, 6), QColor(112, 0, 0)) << "swatch of \"Red\"";
        EXPECT_EQ(image.pixelColor(1, 1), QColor(112, 0, 0)) << "swatch starts at Left + 1, Top + 1";
        EXPECT_EQ(image.pixelColor(29, 11), QColor(112, 0, 0)) << "swatch ends before Left + 30, Bottom - 1";
        EXPECT_NE(image.pixelColor(30, 6), QColor(112, 0, 0));
        EXPECT_NE(image.pixelColor(15, 12), QColor(112, 0, 0));
        // Pixel (0, 0) lies just outside the swatch and (110, 6) far to its right, so both change
        // only if the background was painted, and over the whole width.
        const QColor corner = image.pixelColor(0, 0);
        EXPECT_EQ(corner != untouched, c.background) << c.selected << c.focused;
        EXPECT_EQ(image.pixelColor(110, 6) != untouched, c.background) << c.selected << c.focused;
    }
}

// ---- the windows as built -------------------------------------------------

TEST_F(GameDialogs, WindowsCaptionsSizesAndTabOrder) {
    // What one window is expected to look like. The tabs are object names in the order the Tab key
    // should visit them, and the first one is where the walk below begins.
    struct Case {
        QDialog* dialog;
        const char* name;
        const char* caption;
        QSize size;
        std::vector<const char*> tabs;
    };
    const Case cases[] = {
        {&player,
         "Player",
         "Player Properities",
         {298, 185},
         {"Playername", "PlayerColor1", "PlayerColor2", "MLook", "Button1", "Button2", "Button3"}},
        {&server,
         "ServerConfig",
         "Server Setup",
         {153, 179},
         {"ServerType", "NumOfPlayers", "Button1", "Button2", "Servername", "Button3"}},
        {&client,
         "ClientForm",
         "Setup Client Game",
         {264, 152},
         {"Button1", "Button2", "IpEdit", "Button4", "Button3"}},
        {&normal, "NormalGame", "Setup Normal game", {184, 104}, {"Button1", "Button2", "Button3"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.dialog->objectName(), c.name);
        EXPECT_EQ(c.dialog->windowTitle(), c.caption);
        EXPECT_EQ(c.dialog->size(), c.size);
        std::vector<std::string> chain;
        QWidget* first = c.dialog->findChild<QWidget*>(c.tabs.front());
        // An ASSERT, because the walk below dereferences the widget at once.
        ASSERT_NE(first, nullptr) << c.name;
        QWidget* w = first;
        // Qt's focus chain is a ring that also runs through widgets Tab never stops at, such as
        // labels and the dialog itself. Those are passed over by their focus policy, and the walk
        // ends when it is back at the first widget. The limit of 20 names stops it should the ring
        // never lead back there.
        do {
            if (w->focusPolicy() & Qt::TabFocus) chain.push_back(w->objectName().toStdString());
            w = w->nextInFocusChain();
        } while (w != first && chain.size() < 20);
        // The expected names are turned into std::string first; comparing the char pointers would
        // compare addresses instead of text.
        EXPECT_EQ(chain, std::vector<std::string>(c.tabs.begin(), c.tabs.end())) << c.name;
        for (QPushButton* button : c.dialog->findChildren<QPushButton*>()) {
            // Qt makes push buttons in a dialog autoDefault unless told otherwise, and Enter in an
            // edit field would then click one of them.
            EXPECT_FALSE(button->autoDefault()) << c.name << " " << button->objectName().toStdString();
            EXPECT_FALSE(button->isDefault());
            QRect inside(QPoint(0, 0), c.size);
            EXPECT_TRUE(inside.contains(button->geometry())) << c.name << " " << button->objectName().toStdString();
        }
    }
    // Fourteen colours give the indices 0 to 13, the highest that the script tests use.
    EXPECT_EQ(player.PlayerColor1->count(), 14);
    EXPECT_EQ(player.PlayerColor2->itemText(8), "Light Purple");
    // The list of player counts begins at 2, so the index is the count less two: index 14 shows
    // "16" and index 6 shows "8". The store keeps the index, not the count.
    EXPECT_EQ(server.NumOfPlayers->count(), 15);
    EXPECT_EQ(server.NumOfPlayers->itemText(14), "16");
    EXPECT_EQ(server.ServerType->itemText(1), "listen");
    EXPECT_EQ(player.Button3->text(), "Extra .CFG settings");
    EXPECT_EQ(server.Button3->text(), "PlayerProperities");
    EXPECT_EQ(normal.Button1->text(), "Player Properities");
}

// ---- player, server and client values in the registry ---------------------

TEST_F(GameDialogs, SettingsRoundTripThroughTheRegistry) {
    // The second colour has no selection on purpose: -1 must survive the trip to text and back
    // just as a real index does.
    SetPlayer("Ranger", 4, -1, true);
    server.Servername->setText("Frag Hall");
    server.ServerType->setCurrentIndex(0);
    server.NumOfPlayers->setCurrentIndex(14);
    client.IpEdit->setText("quake.example.org:26001");
    main.SaveSettings(kr::Holder::Player);
    main.SaveSettings(kr::Holder::Server);
    main.SaveSettings(kr::Holder::Client);
    EXPECT_EQ(Stored("PlayerName"), "Ranger");
    EXPECT_EQ(Stored("PlayerColor1"), "4");
    EXPECT_EQ(Stored("PlayerColor2"), "-1");
    EXPECT_EQ(Stored("MLook"), "True");
    EXPECT_EQ(Stored("ServerType"), "0");
    EXPECT_EQ(Stored("NumOfPlayers"), "14");
    EXPECT_EQ(Stored("ServerName"), "Frag Hall");
    EXPECT_EQ(Stored("ServerIPAdress"), "quake.example.org:26001");

    // Every widget is moved away from the saved value before loading; otherwise a load that did
    // nothing would pass too.
    SetPlayer("", 0, 0, false);
    server.Servername->clear();
    server.ServerType->setCurrentIndex(1);
    server.NumOfPlayers->setCurrentIndex(0);
    client.IpEdit->clear();
    main.LoadSettings(kr::Holder::Player);
    main.LoadSettings(kr::Holder::Server);
    main.LoadSettings(kr::Holder::Client);
    EXPECT_EQ(player.Playername->text(), "Ranger");
    EXPECT_EQ(player.PlayerColor1->currentIndex(), 4);
    EXPECT_EQ(player.PlayerColor2->currentIndex(), -1);
    EXPECT_TRUE(player.MLook->isChecked());
    EXPECT_EQ(server.ServerType->currentIndex(), 0);
    EXPECT_EQ(server.NumOfPlayers->currentText(), "16");
    EXPECT_EQ(server.Servername->text(), "Frag Hall");
    EXPECT_EQ(client.IpEdit->text(), "quake.example.org:26001");
}

// Shows the two ways a bad index is handled. An index that is a number but outside the list clears
// the selection and loading goes on; one that cannot be read as a number throws, and the values
// that come after it are not loaded.
TEST_F(GameDialogs, LoadingStopsAtAnIndexThatIsNoNumber) {
    // out of range: no selection, and the load goes on
    StorePlayer("Ranger", "99", "3", "true");
    // The box is checked beforehand, so finding it unchecked afterwards proves that the load
    // reached MLook and turned "true" down.
    SetPlayer("", 0, 0, true);
    main.LoadSettings(kr::Holder::Player);
    EXPECT_EQ(player.PlayerColor1->currentIndex(), -1);
    EXPECT_EQ(player.PlayerColor1->currentText(), "");
    EXPECT_EQ(player.PlayerColor2->currentIndex(), 3);
    EXPECT_FALSE(player.MLook->isChecked()) << "only \"True\" checks the box";

    // missing or not a number: the load stops there
    WriteRegString(HKEY_LOCAL_MACHINE, key, "PlayerColor2", "");
    // The box is unchecked from the load before, and the store now says "True". If it stays
    // unchecked, the load ended at PlayerColor2 and never came to MLook.
    WriteRegString(HKEY_LOCAL_MACHINE, key, "MLook", "True");
    EXPECT_THROW(main.LoadSettings(kr::Holder::Player), kr::Error);
    EXPECT_FALSE(player.MLook->isChecked());

    // The same rule for the server: the type is read before the name, so the stored "Frag Hall"
    // must not reach the edit.
    WriteRegString(HKEY_LOCAL_MACHINE, key, "ServerType", "x1");
    WriteRegString(HKEY_LOCAL_MACHINE, key, "ServerName", "Frag Hall");
    EXPECT_THROW(main.LoadSettings(kr::Holder::Server), kr::Error);
    EXPECT_EQ(server.Servername->text(), "");
}

// ---- the player dialog ----------------------------------------------------

TEST_F(GameDialogs, PlayerOkWritesTheScriptThenStoresAndCloses) {
    struct Case {
        std::string name;
        int color1, color2;
        bool mlook;
        std::string script;
    };
    // The script uses the combo box indices as they are, -1 included, ends each line in CR LF and
    // has a +MLook line only when the box is checked. The name is written without quotes, even
    // with spaces in it or when it is empty.
    const Case cases[] = {
        {"Ranger the Brave", 4, 13, true, "name Ranger the Brave\r\ncolor 4 13\r\n+MLook\r\n"},
        {"", -1, 0, false, "name \r\ncolor -1 0\r\n"},
    };
    for (const auto& c : cases) {
        // An old script stands there first to show that it is replaced whole. The second case
        // writes 19 bytes where 42 stood, so any old tail left behind would show up in the
        // comparison.
        WriteBytes(ScriptPath(), "old line\r\nand another one that is longer\r\n");
        player.show();
        SetPlayer(c.name, c.color1, c.color2, c.mlook);
        player.Button1->click();
        EXPECT_EQ(Script(), c.script);
        EXPECT_FALSE(player.isVisible());
        EXPECT_EQ(player.result(), kr::mrOk);
        EXPECT_EQ(Stored("PlayerName"), c.name);
        EXPECT_EQ(Stored("PlayerColor1"), kr::IntToStr(c.color1));
        EXPECT_EQ(Stored("MLook"), c.mlook ? "True" : "False");
    }
}

// Another program holds the store's write lock longer than a save waits:
// every OK that stores (the player's, the server's, the client's) says at
// that action what was not kept, each time, and the store keeps what it had;
// the player dialog stays open to try again. Once the lock is gone, OK stores.
TEST_F(GameDialogs, OkUnderALockSaysEachTimeWhatWasNotKept) {
    // These are the values that must outlast every refused Ok below. The script further down is
    // made from the same ones, so store and script agree at the start.
    StorePlayer("Quaker", "1", "2", "False");
    WriteRegString(HKEY_LOCAL_MACHINE, key, "ServerName", "Old Hall");
    WriteRegString(HKEY_LOCAL_MACHINE, key, "ServerIPAdress", "10.0.0.1");
    // The script of the values kept: an Ok whose values the store refuses
    // leaves it so, and none is made where there was none.
    const std::string script = "name Quaker\r\ncolor 1 2\r\n";
    WriteBytes(ScriptPath(), script);
    // The wait is shortened so that each refused save gives up soon; it is a global setting and is
    // raised again after the lock is gone.
    kr::SetStoreWait(200);
    {
        kr::test::RawStore other(home.StoreFile().string());
        // SQLite takes the write lock at once with BEGIN IMMEDIATE, even though nothing is
        // written. Reading stays possible, which is why Stored() can be used further down while
        // the lock is held.
        other.Exec("BEGIN IMMEDIATE");
        // Two rounds with different names, because the message has to come at every attempt and
        // not just at the first.
        for (const char* name : {"Fragger", "Gibber"}) {
            SCOPED_TRACE(name);
            player.show();
            SetPlayer(name, 3, 4, true);
            prompts.ExpectError("The player's settings of configuration");
            player.Button1->click();
            // An ASSERT, because errors.back() on the next line needs an error to have been
            // recorded.
            ASSERT_TRUE(prompts.Done());
            EXPECT_NE(prompts.errors.back().find("another program holds it locked"), std::string::npos)
                << prompts.errors.back();
            EXPECT_TRUE(player.isVisible());
            // A refused save must not leave a script with the new name beside a store with the old
            // one.
            EXPECT_EQ(Script(), script);
        }
        // Types a text into one edit of the dialog and then presses its Ok. The inner lambda
        // copies both pointers, since it runs later, when the dialog is shown.
        const auto typeAndOk = [](const char* edit, const char* text) {
            return [=](QDialog& d) {
                d.findChild<QLineEdit*>(edit)->setText(text);
                return Press("Button1")(d);
            };
        };
        prompts.ExpectModal("ServerConfig", typeAndOk("Servername", "New Hall"))
            .ExpectError("The server's settings of configuration");
        // Item 2 opens the server dialog and item 1, further down, the client dialog. Both run
        // inside click(), so the dialog and the error that follows it are queued beforehand.
        kr::SetItemIndex(main.GameType, 2);
        main.Properties->click();
        prompts.ExpectModal("ClientForm", typeAndOk("IpEdit", "10.0.0.2")).ExpectError("The client's settings");
        kr::SetItemIndex(main.GameType, 1);
        main.Properties->click();
        EXPECT_TRUE(prompts.Done());
        // Two errors from the player's rounds, one from the server and one from the client.
        EXPECT_EQ(prompts.errors.size(), 4u);
        EXPECT_EQ(Stored("PlayerName"), "Quaker");
        EXPECT_EQ(Stored("MLook"), "False");
        EXPECT_EQ(Stored("ServerName"), "Old Hall");
        EXPECT_EQ(Stored("ServerIPAdress"), "10.0.0.1");
        EXPECT_EQ(Script(), script) << "the server's Ok put the script back";
        // With no script to put back, the refused Ok has to end with none at all. The dialog is
        // still open with the values of the second round, so they are not typed again.
        fs::remove(ScriptPath());
        player.show();
        prompts.ExpectError("The player's settings of configuration");
        player.Button1->click();
        EXPECT_FALSE(fs::exists(ScriptPath())) << "the script made for values not kept is removed";
        // Closing this way keeps the edits in the widgets, and the Ok after the lock is released
        // depends on that.
        player.reject();
        other.Exec("ROLLBACK");
    }
    kr::SetStoreWait(30000);
    // Nothing is typed before this click: the widgets still hold "Gibber" from the last round, so
    // that is the name that gets stored.
    player.Button1->click();
    EXPECT_FALSE(player.isVisible());
    EXPECT_EQ(Stored("PlayerName"), "Gibber");
}

// The script is written before the values are stored, so when the script fails the store stays as
// it was. The missing id1 is reported and not created.
TEST_F(GameDialogs, PlayerOkWithoutId1ReportsAndStoresNothing) {
    fs::remove_all(game / "id1");
    SetPlayer("Ranger", 1, 2, false);
    player.show();
    prompts.ExpectError("kr.cfg");
    player.Button1->click();
    EXPECT_TRUE(player.isVisible()) << "the dialog stays open";
    EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE, key, "PlayerName"));
    EXPECT_FALSE(fs::exists(game / "id1"));
    player.reject();  // the close box still closes it
    EXPECT_FALSE(player.isVisible());
}

// Game folders come from downloads: whatever stands at the script's name, a
// link (to a file of the player's, or to nothing), a folder or a named pipe,
// no Ok writes through it or blocks on it. Each says so, keeps no file open,
// leaves the dialog open (the player's and the normal game's) and the name as
// it was.
TEST_F(GameDialogs, EveryOkRefusesALinkOrAnythingButAFileAtTheScriptsName) {
    // Lies outside the game folder and is the target of the first link. Its text shows whether an
    // Ok wrote through that link.
    const fs::path own = home.Root() / "notes.txt";
    struct Case {
        const char* what;
        // Puts the obstacle at the script's name. It returns void because a googletest ASSERT
        // inside needs that; a failure there leaves only the lambda, not the test.
        std::function<void()> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a link to a file of the player's", [&] { fs::create_symlink(own, ScriptPath()); }, "a link"},
        {"a link to nothing", [&] { fs::create_symlink(game / "gone.cfg", ScriptPath()); }, "a link"},
        {"a folder", [&] { fs::create_directory(ScriptPath()); }, "not a regular file"},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(ScriptPath().c_str(), 0600), 0); }, "not a regular file"},
    };
    // The normal game's Ok leaves the script alone when there is no EXTRA.CFG, and would then
    // report nothing. With this file it has something to write and meets the obstacle like the
    // other two.
    WriteBytes(game / "EXTRA.CFG", "fov 110\r\n");
    SetPlayer("Ranger", 1, 2, false);
    for (const Case& c : cases) {
        for (QDialog* dialog : std::initializer_list<QDialog*>{&player, &server, &normal}) {
            SCOPED_TRACE(std::string(c.what) + ", Ok of " + dialog->objectName().toStdString());
            // Written anew in each round, so that damage done in one round is not blamed on the
            // next.
            WriteBytes(own, "my own notes\n");
            // Clears away whatever the round before left; for a link, remove_all deletes the link
            // itself and not what it points to.
            fs::remove_all(ScriptPath());
            c.make();
            // symlink_status looks at the link itself. Plain status would follow it and report the
            // type of the target, or none for the link to nothing.
            const auto before = fs::symlink_status(ScriptPath()).type();
            dialog->show();
            // Taken after show(), so that descriptors opened by showing the window are not counted
            // against the Ok.
            const std::size_t open = OpenFileCount();
            prompts.ExpectError("kr.cfg: it is " + std::string(c.reason));
            // Ok is Button1 in the player and server dialogs but Button2 in the normal game's,
            // where Button1 opens the player dialog.
            dialog->findChild<QPushButton*>(dialog == &normal ? "Button2" : "Button1")->click();
            EXPECT_TRUE(prompts.Done());
            EXPECT_EQ(OpenFileCount(), open);
            EXPECT_EQ(fs::symlink_status(ScriptPath()).type(), before);
            EXPECT_EQ(ReadBytes(own), "my own notes\n");
            // Writing through the link to nothing would have created its target here.
            EXPECT_FALSE(fs::exists(game / "gone.cfg"));
            // The one entry in id1 is the obstacle itself; a temporary file left from the attempt
            // would make it two.
            EXPECT_EQ(std::distance(fs::directory_iterator(game / "id1"), fs::directory_iterator()), 1)
                << "no new file is left beside it";
            // The server dialog is left out because its Ok closes it even after an error.
            if (dialog != &server) {
                EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
            }
            dialog->reject();
        }
    }
    EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE, key, "PlayerName")) << "the player's Ok stored nothing";
}

// Both ways of leaving end with mrCancel, so the result cannot tell them apart. The Cancel button
// loads the stored values back into the widgets, while the close box leaves the edits there.
// Neither writes the store or the script.
TEST_F(GameDialogs, PlayerCancelBringsBackTheStoredValuesAndCloseBoxKeepsTheEdits) {
    StorePlayer("Stored Name", "6", "11", "True");
    SetPlayer("Edited", 1, 2, false);
    player.show();
    player.Button2->click();
    EXPECT_FALSE(player.isVisible());
    EXPECT_EQ(player.result(), kr::mrCancel);
    EXPECT_EQ(player.Playername->text(), "Stored Name");
    EXPECT_EQ(player.PlayerColor1->currentIndex(), 6);
    EXPECT_EQ(player.PlayerColor2->currentIndex(), 11);
    EXPECT_TRUE(player.MLook->isChecked());

    SetPlayer("Edited", 1, 2, false);
    player.show();
    player.reject();  // the close box
    EXPECT_EQ(player.result(), kr::mrCancel);
    EXPECT_EQ(player.Playername->text(), "Edited");
    EXPECT_EQ(Stored("PlayerName"), "Stored Name");
    EXPECT_FALSE(fs::exists(ScriptPath()));
}

// The desktop's opener refuses a missing file: a missing EXTRA.CFG is created
// empty first, an existing one (any letter case) is opened as it is.
TEST_F(GameDialogs, ExtraCfgButtonOpensTheEditorOnTheGameDirsFile) {
    // The recorder takes down the start of the editor instead of carrying it out, so the tests can
    // look at the path it was given.
    player.Button3->click();
    // The size is asserted before the entry is read, since indexing an empty list would be
    // undefined.
    ASSERT_EQ(outside.starts.size(), 1u);
    EXPECT_EQ(outside.starts[0].what, "editor");
    EXPECT_EQ(outside.starts[0].text, (game / "extra.cfg").string());
    EXPECT_TRUE(fs::is_regular_file(game / "extra.cfg"));
    EXPECT_EQ(ReadBytes(game / "extra.cfg"), "");

    fs::remove(game / "extra.cfg");
    // The same name in another letter case: the button must find this file, hand over its real
    // spelling and leave its text alone.
    WriteBytes(game / "Extra.Cfg", "fov 100\n");
    player.Button3->click();
    ASSERT_EQ(outside.starts.size(), 2u);
    EXPECT_EQ(outside.starts[1].text, (game / "Extra.Cfg").string());
    EXPECT_EQ(ReadBytes(game / "Extra.Cfg"), "fov 100\n");
    // On a case-sensitive file system a lookup by the exact name would have made a second, empty
    // file here.
    EXPECT_FALSE(fs::exists(game / "extra.cfg"));
    EXPECT_FALSE(fs::exists(ScriptPath()));
}

// Where the file cannot be created, the error is reported and nothing opens.
TEST_F(GameDialogs, ExtraCfgThatCannotBeCreatedOpensNothing) {
    kr::State().GameDir = (game / "gone").string();  // no such folder, whoever runs the test
    prompts.ExpectError("extra.cfg");
    player.Button3->click();
    EXPECT_TRUE(prompts.Done());
    EXPECT_TRUE(outside.starts.empty());
}

// ---- the server dialog ----------------------------------------------------

TEST_F(GameDialogs, ServerOkWritesPlayerLinesAndHostname) {
    struct Case {
        bool mlook;
        std::string servername, script;
    };
    // The hostname line follows the player's lines and is there even for an empty name. A name
    // with a space is put in quotes, as "Frag Hall" is here; a single word such as Arena, in a
    // later test, is written bare.
    const Case cases[] = {
        {false, "", "name Quaker\r\ncolor 0 0\r\nhostname \r\n"},
        {true, "Frag Hall", "name Quaker\r\ncolor 0 0\r\n+MLook\r\nhostname \"Frag Hall\"\r\n"},
    };
    for (const auto& c : cases) {
        // The player's lines come from the player dialog's widgets, not from the store: nothing
        // has been stored in this test, yet the name appears in the script.
        SetPlayer("Quaker", 0, 0, c.mlook);
        server.Servername->setText(QString::fromStdString(c.servername));
        server.show();
        server.Button1->click();
        EXPECT_EQ(Script(), c.script);
        EXPECT_FALSE(server.isVisible());
        EXPECT_EQ(server.result(), kr::mrOk);
    }
    EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE, key, "PlayerName")) << "the server's OK stores no player values";
}

// Unlike the player's Ok, the server's closes with mrOk although the script could not be written,
// and the server values are saved all the same.
TEST_F(GameDialogs, ServerOkAfterAnErrorStillClosesWithOkAndSaves) {
    fs::remove_all(game / "id1");
    server.ServerType->setCurrentIndex(0);
    server.NumOfPlayers->setCurrentIndex(6);
    server.Servername->setText("Frag Hall");
    prompts
        .ExpectModal("ServerConfig",
                     [](QDialog& d) {
                         // Shown explicitly, because finding it invisible afterwards proves
                         // nothing unless it was visible before.
                         d.show();
                         const int result = Press("Button1")(d);
                         EXPECT_FALSE(d.isVisible());
                         return result;
                     })
        .ExpectError("kr.cfg");
    // Runs the whole step and not just the button, so it covers the saving that follows the
    // dialog's result. The error is queued after the dialog because it comes from the Ok pressed
    // inside it.
    RunGameTypeDialog(2);
    EXPECT_EQ(Stored("ServerType"), "0");
    EXPECT_EQ(Stored("NumOfPlayers"), "6");
    EXPECT_EQ(Stored("ServerName"), "Frag Hall");
    EXPECT_FALSE(fs::exists(game / "id1"));
}

// Cancel and the close box bring the stored count back, and the command line
// composed afterwards shows the stored count.
TEST_F(GameDialogs, ServerCancelRestoresTheStoredValues) {
    // CloseBox is a plain function, so it is wrapped to give both items the one type that a braced
    // list in a loop needs.
    for (auto act : {Press("Button2"), std::function<int(QDialog&)>(CloseBox)}) {
        WriteRegString(HKEY_LOCAL_MACHINE, key, "ServerType", "1");
        WriteRegString(HKEY_LOCAL_MACHINE, key, "NumOfPlayers", "6");
        WriteRegString(HKEY_LOCAL_MACHINE, key, "ServerName", "Frag Hall");
        // Loads the stored values into the widgets, so that each round starts from them whatever
        // the round before left.
        main.LoadSettings(kr::Holder::Server);
        prompts.ExpectModal("ServerConfig", [&](QDialog& d) {
            server.NumOfPlayers->setCurrentIndex(14);
            server.ServerType->setCurrentIndex(0);
            server.Servername->setText("Other");
            return act(d);
        });
        RunGameTypeDialog(2);
        // The stored index 6 shows as "8"; the edit to index 14 would show "16".
        EXPECT_EQ(server.NumOfPlayers->currentText(), "8");
        EXPECT_EQ(server.ServerType->currentText(), "listen");
        EXPECT_EQ(server.Servername->text(), "Frag Hall");
        EXPECT_EQ(Stored("NumOfPlayers"), "6");

        // Only the server type and the player count are taken from the dialog; the other inputs
        // are fixed. A discarded edit still sitting in a widget would thus surface in the command
        // line.
        kr::CommandInputs in;
        in.GameExeName = "QUAKE.EXE";
        in.SndQuality = "11025";
        in.ResSelect = "0640 x 480";
        in.BPPSelect = "08 bpp";
        in.GameType = 2;
        in.ServerType = kr::Text(server.ServerType);
        in.NumOfPlayers = kr::Text(server.NumOfPlayers);
        std::string line;
        kr::BuildCommandLine(in, line);
        EXPECT_NE(line.find(" -listen 8 +exec kr.cfg"), std::string::npos) << line;
    }
    EXPECT_FALSE(fs::exists(ScriptPath()));
}

// ---- the client dialog ----------------------------------------------------

TEST_F(GameDialogs, ClientOkStoresTheAddressOtherResultsRestoreIt) {
    // One way of leaving the dialog and the address that must then be in force. The edit is the
    // same in each case, so the difference comes from the button alone.
    struct Case {
        std::function<int(QDialog&)> act;
        std::string address;  // in the edit and the registry afterwards
    };
    const Case cases[] = {
        {Press("Button2"), "192.168.0.1:26000"},
        {CloseBox, "192.168.0.1:26000"},
        {Press("Button1"), "10.0.0.7:27000"},
    };
    for (const auto& c : cases) {
        // Put back each time, so that a case does not rely on what the one before it stored.
        WriteRegString(HKEY_LOCAL_MACHINE, key, "ServerIPAdress", "192.168.0.1:26000");
        main.LoadSettings(kr::Holder::Client);
        prompts.ExpectModal("ClientForm", [&](QDialog& d) {
            client.IpEdit->setText("10.0.0.7:27000");
            return c.act(d);
        });
        RunGameTypeDialog(1);
        EXPECT_EQ(kr::Text(client.IpEdit), c.address);
        EXPECT_EQ(Stored("ServerIPAdress"), c.address);
        EXPECT_EQ(kr::ClientOptions(kr::Text(client.IpEdit)), " +connect " + c.address.substr(0, c.address.find(':')) +
                                                                  " -udpport " +
                                                                  c.address.substr(c.address.find(':') + 1));
    }
    EXPECT_FALSE(fs::exists(ScriptPath()));
}

// ---- the normal-game dialog -----------------------------------------------

// The normal game's Ok writes the script such a game runs: the player's
// lines, then EXTRA.CFG's once, however often it is pressed.
TEST_F(GameDialogs, NormalOkWritesExtraCfgOnceHoweverOftenPressed) {
    // Has a hostname line, as a server's script would. Without an EXTRA.CFG that line stays; as
    // soon as there is one, the script is rebuilt from the player's lines and the hostname is
    // gone.
    const std::string before = "name Quaker\r\ncolor 0 0\r\nhostname Arena\r\n";
    WriteBytes(ScriptPath(), before);
    SetPlayer("Quaker", 0, 0, false);
    // From here to the end of the test this string hides the fixture's dialog of the same name.
    const std::string player = "name Quaker\r\ncolor 0 0\r\n";

    normal.show();
    normal.Button2->click();  // no EXTRA.CFG: untouched, closed
    EXPECT_EQ(Script(), before);
    EXPECT_FALSE(normal.isVisible());
    EXPECT_EQ(normal.result(), kr::mrOk);

    WriteBytes(game / "extra.CFG", "bind q +jump\r\n\r\nsensitivity 5\nfov 110");
    // The copy turns single line feeds into CR LF, keeps the blank line and gives the last line
    // the ending it lacked.
    const std::string copy = "bind q +jump\r\n\r\nsensitivity 5\r\nfov 110\r\n";
    // The dialog is hidden by now, but click() still runs the handler. Two presses must leave one
    // copy of the lines, not two.
    normal.Button2->click();
    normal.Button2->click();
    EXPECT_EQ(Script(), player + copy);

    // The old lines have to go, so the copy cannot simply be appended to the script that is there.
    WriteBytes(game / "extra.CFG", "fov 90\n");
    normal.Button2->click();
    EXPECT_EQ(Script(), player + "fov 90\r\n") << "an edited EXTRA.CFG replaces its old lines";

    WriteBytes(game / "extra.CFG", "");
    normal.Button2->click();
    EXPECT_EQ(Script(), player) << "an empty EXTRA.CFG adds nothing";

    fs::remove(ScriptPath());
    WriteBytes(game / "extra.CFG", "fov 90\n");
    normal.Button2->click();
    EXPECT_EQ(Script(), player + "fov 90\r\n") << "a missing script is written whole";

    normal.Button3->click();
    EXPECT_EQ(normal.result(), kr::mrCancel);
    EXPECT_EQ(ReadBytes(game / "extra.CFG"), "fov 90\n") << "EXTRA.CFG is only read";
}

TEST_F(GameDialogs, NormalOkWithoutId1ReportsAndCreatesNothing) {
    fs::remove_all(game / "id1");
    // Gives the Ok something to write; without this file it would close with no error.
    WriteBytes(game / "EXTRA.CFG", "fov 110\r\n");
    normal.show();
    // Counted after show() and compared after the failed Ok, so that a file left open on the error
    // path is noticed.
    const std::size_t open = OpenFileCount();
    prompts.ExpectError("kr.cfg");
    normal.Button2->click();
    EXPECT_FALSE(fs::exists(game / "id1"));
    EXPECT_TRUE(normal.isVisible()) << "the dialog stays open";
    EXPECT_EQ(OpenFileCount(), open);
    normal.Button3->click();
    EXPECT_FALSE(normal.isVisible());
}

// ---- opening dialogs ------------------------------------------------------

TEST_F(GameDialogs, PlayerButtonsOpenThePlayerDialog) {
    // Three buttons in three dialogs lead to the same player dialog. Its edits are still there
    // after the close box, and opening it neither writes the script nor stores a value.
    for (QPushButton* button : {server.Button3, client.Button3, normal.Button1}) {
        prompts.ExpectModal("Player", [&](QDialog& d) {
            player.Playername->setText("Edited");
            return CloseBox(d);
        });
        button->click();
        EXPECT_TRUE(prompts.Done());
        EXPECT_EQ(player.Playername->text(), "Edited");
    }
    EXPECT_FALSE(fs::exists(ScriptPath()));
    EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE, key, "PlayerName"));
}

// Maps the items: 0 is the normal game, 1 the client, 2 the server, and any other index tried here
// opens nothing. Item 1 has its own test above.
TEST_F(GameDialogs, GameTypeIndexChoosesTheDialog) {
    for (int none : {-1, 3}) RunGameTypeDialog(none);  // no prompt may come
    EXPECT_TRUE(prompts.Done());

    // Normal game: the result is not used, nothing is stored or reloaded
    prompts.ExpectModal("NormalGame", Press("Button3"));
    RunGameTypeDialog(0);
    EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE, key, "ServerIPAdress"));
    EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE, key, "ServerType"));

    // Server OK stores the server values (and writes the script)
    server.ServerType->setCurrentIndex(1);
    server.NumOfPlayers->setCurrentIndex(3);
    prompts.ExpectModal("ServerConfig", Press("Button1"));
    RunGameTypeDialog(2);
    EXPECT_EQ(Stored("ServerType"), "1");
    EXPECT_EQ(Stored("NumOfPlayers"), "3");
    EXPECT_EQ(Stored("ServerName"), "");
    // The player dialog was never filled in, so its name is empty and both colours are -1, without
    // a selection.
    EXPECT_EQ(Script(), "name \r\ncolor -1 -1\r\nhostname \r\n");
}

// ---- file names on Linux --------------------------------------------------

// A Quake port on Linux runs "+exec kr.cfg" as id1/kr.cfg: the script is
// created in lowercase. In a game folder named in upper case the engine
// starts in its view of lower-case names, and the script is the view's: the
// player's folder keeps what it held.
TEST_F(GameDialogs, ScriptIsFoundAndCreatedByTheGamesNameRules) {
    SetPlayer("Quaker", 0, 0, false);
    player.Button1->click();
    EXPECT_EQ(ReadBytes(game / "id1" / "kr.cfg"), "name Quaker\r\ncolor 0 0\r\n");

    fs::remove_all(game / "id1");
    // Now the folder and the old script exist in upper case only, which a lookup of id1/kr.cfg
    // misses on a case-sensitive file system.
    fs::create_directories(game / "ID1");
    WriteBytes(game / "ID1" / "KR.CFG", "old\r\n");
    player.Button1->click();
    const fs::path view = kr::platform::LowerCaseViewFolder(game.string());
    EXPECT_EQ(ReadBytes(view / "id1" / "kr.cfg"), "name Quaker\r\ncolor 0 0\r\n");
    EXPECT_EQ(ReadBytes(game / "ID1" / "KR.CFG"), "old\r\n");
    // One entry each: no kr.cfg was put beside KR.CFG, and no id1 beside ID1. The view therefore
    // lies outside the player's folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(game / "ID1"), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(game), fs::directory_iterator()), 1);
}

// ---------------------------------------------------------------------------
// A game folder that cannot be written, as a distribution installs the data.

namespace {

// Makes a folder one that this user cannot write to: without write
// permission, or, for root, whom permissions do not stop, immutable
// (chattr +i, where the file system has it). Undone at the end.
class LockedFolder {
public:
    // Records whether the lock took hold. As root it depends on the exit status of chattr, whose
    // error text is dropped; the path goes to the shell in single quotes and so must not contain
    // one. For other users, taking the write bits away is enough.
    explicit LockedFolder(fs::path dir) : dir_(std::move(dir)) {
        if (::geteuid() == 0) {
            applied_ = std::system(("chattr +i '" + dir_.string() + "' 2>/dev/null").c_str()) == 0;
        } else {
            fs::permissions(dir_, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
            applied_ = true;
        }
    }
    // The folder has to be writable again before the temporary home is cleaned up, so an instance
    // must end before the TempHome does. Only the owner's write bit comes back, not the group's or
    // others'. If the lock never took hold there is nothing to undo.
    ~LockedFolder() {
        if (!applied_) return;
        if (::geteuid() == 0) {
            [[maybe_unused]] const int status = std::system(("chattr -i '" + dir_.string() + "'").c_str());
        } else {
            fs::permissions(dir_, fs::perms::owner_write, fs::perm_options::add);
        }
    }
    // Has to be asked before relying on the lock: when it is false the folder can still be written
    // to, and the tests skip.
    bool Applied() const { return applied_; }

private:
    fs::path dir_;
    bool applied_ = false;
};

}  // namespace

// Walks through the choice of the script's path step by step on one set of folders. Later checks
// build on what earlier ones left, above all the script in the user's folder, so their order
// matters.
TEST(ScriptPlace, TheGameFolderUnlessLockedOrShadowed) {
    using Place = kr::GameExecFileTarget::Place;
    kr::test::TempHome home;
    const fs::path game = home.Dir("Quake"), user = home.Dir("user");
    fs::create_directories(game / "id1");
    const std::string inGame = (game / "id1/kr.cfg").string();
    const std::string inUser = (user / ".quakespasm/id1/kr.cfg").string();
    using Target = kr::GameExecFileTarget;

    // While the game folder can be written and no user script exists, it wins even for an engine
    // that has a folder of its own.
    EXPECT_EQ(kr::GameExecFileFor(game.string(), "quakespasm", user.string()), (Target{inGame, Place::GameFolder}));
    {
        // Only id1 is locked, not the game folder above it. The block ends the lock, so the checks
        // after it run on a writable folder again.
        LockedFolder locked(game / "id1");
        // GTEST_SKIP returns from the test, so the checks after this block are skipped as well.
        if (!locked.Applied()) GTEST_SKIP() << "chattr +i does not work here, and root writes every folder";
        // Given with its full path, the engine still gets .quakespasm: the folder follows from the
        // program's name, not from where it is installed.
        EXPECT_EQ(kr::GameExecFileFor(game.string(), "/usr/games/quakespasm", user.string()),
                  (Target{inUser, Place::GameFolderLocked}));
        EXPECT_EQ(kr::GameExecFileFor(game.string(), "vkquake", user.string()),
                  (Target{(user / ".vkquake/id1/kr.cfg").string(), Place::GameFolderLocked}));
        // An engine without a folder of its own, or no home: the game folder, and its error.
        EXPECT_EQ(kr::GameExecFileFor(game.string(), "quake", user.string()), (Target{inGame, Place::GameFolder}));
        EXPECT_EQ(kr::GameExecFileFor(game.string(), "quakespasm", ""), (Target{inGame, Place::GameFolder}));
    }
    // A script in the user's folder runs before the game folder's: it is the one written.
    WriteBytes(inUser, "name old\r\n");
    // The game folder is writable again, so it is the existing script that decides here and not
    // the lock. It counts for its own engine only: vkquake, on the next line, has no script in
    // .vkquake and gets the game folder.
    EXPECT_EQ(kr::GameExecFileFor(game.string(), "quakespasm", user.string()), (Target{inUser, Place::UserScript}));
    EXPECT_EQ(kr::GameExecFileFor(game.string(), "vkquake", user.string()), (Target{inGame, Place::GameFolder}));
    // No id1 at all: the game folder's path, whose writing then fails as ever.
    const fs::path bare = home.Dir("bare");
    // Only the place is compared, since there is no id1 to write into and the path is of no use.
    EXPECT_EQ(kr::GameExecFileFor(bare.string(), "vkquake", user.string()).place, Place::GameFolder);
    // Names in upper case: the view the engine starts in, after a user script
    // that runs first; a Flatpak engine starts in the game folder itself.
    const fs::path upper = home.Dir("Upper");
    fs::create_directories(upper / "ID1");
    const std::string inView = kr::platform::LowerCaseViewFolder(upper.string()) + "/id1/kr.cfg";
    EXPECT_EQ(kr::GameExecFileFor(upper.string(), "quake", user.string()), (Target{inView, Place::LowerCaseView}));
    EXPECT_EQ(kr::GameExecFileFor(upper.string(), "vkquake", user.string()), (Target{inView, Place::LowerCaseView}));
    // The user script written further up is still there, and for quakespasm it goes before the
    // view.
    EXPECT_EQ(kr::GameExecFileFor(upper.string(), "quakespasm", user.string()), (Target{inUser, Place::UserScript}));
    EXPECT_EQ(kr::GameExecFileFor(upper.string(), "flatpak run io.github.ezQuake", user.string()),
              (Target{(upper / "ID1/kr.cfg").string(), Place::GameFolder}));
}

TEST_F(GameDialogs, ALockedGameFolderSendsTheScriptToTheEnginesFolderSayingSoOnce) {
    // The engine's name decides where the script goes, so it must be set before the first Ok.
    kr::State().GameExeName = "quakespasm";
    // A local of the test, so the lock is undone before TearDown and before the fixture's home
    // goes away.
    LockedFolder locked(game / "id1");
    if (!locked.Applied()) GTEST_SKIP() << "chattr +i does not work here, and root writes every folder";
    const fs::path script = home.Root() / ".quakespasm/id1/kr.cfg";
    WriteBytes(game / "EXTRA.CFG", "bind q quit\r\n");

    // Queued once for three Oks in a row. The message names the locked folder, the new path and
    // the engine.
    prompts.ExpectMessage("The game folder " + (game / "id1").string() +
                          " cannot be written. Kestrune writes the console script to " + script.string() +
                          " instead, where quakespasm looks first.");
    player.show();
    SetPlayer("Ranger", 4, 13, false);
    player.Button1->click();
    EXPECT_FALSE(player.isVisible());
    EXPECT_EQ(ReadBytes(script), "name Ranger\r\ncolor 4 13\r\n");
    EXPECT_EQ(Stored("PlayerName"), "Ranger");

    // The server's Ok and the normal game's Ok write there too, without a second word.
    server.Servername->setText("Arena");
    server.show();
    server.Button1->click();
    EXPECT_EQ(ReadBytes(script), "name Ranger\r\ncolor 4 13\r\nhostname Arena\r\n");
    normal.show();
    normal.Button2->click();
    // Same file, written whole again: the normal game's lines replace the server's, so the
    // hostname line is gone and the one from EXTRA.CFG follows the player's.
    EXPECT_EQ(ReadBytes(script), "name Ranger\r\ncolor 4 13\r\nbind q quit\r\n");
    EXPECT_FALSE(fs::exists(ScriptPath()));

    // The game folder's own program has no such folder: the error stays.
    kr::State().GameExeName = "quake";
    prompts.ExpectError("kr.cfg");
    player.show();
    player.Button1->click();
    EXPECT_TRUE(player.isVisible());
    player.reject();
}
