// SPDX-License-Identifier: GPL-3.0-or-later
// Named configurations: the name dialog; switching, new, rename and delete in
// the main window; the selection across a restart. The checks of a name and
// the lookups without windows are in configurations_table.cpp.
#include "Application.h"
#include "ClientConfig.h"
#include "ConfigNames.h"
#include "ControlRules.h"
#include "EditConfiguration.h"
#include "LaunchOptions.h"
#include "GameOptions.h"
#include "Globals.h"
#include "MainFormular.h"
#include "PlayerSetup.h"
#include "ServerDialog.h"
#include "regunit.h"

#include "LauncherWindows.h"
#include "RecordingOutside.h"
#include "ScriptedPrompts.h"
#include "TempHome.h"
#include "UserInput.h"
#include "test_store_raw.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using kr::test::Pick;
using namespace kr;
using kr::test::ScriptedPrompts;
using kr::test::TempHome;

namespace {

const std::string kExists = "The name of this configutation already exists. Please change it.";

// Creates configuration keys the way the launcher does: a value under each.
void SeedConfigs(const std::vector<std::string>& names) {
    for (const auto& name : names) WriteRegString(HKEY_LOCAL_MACHINE, RootKeyPath + "\\" + name, "PlayerName", name);
}

std::vector<std::string> SubKeys() {
    std::vector<std::string> names;
    for (int i = 0;; ++i) {
        std::string name = GetSubKeyName(HKEY_LOCAL_MACHINE, RootKeyPath, i);
        if (name.empty()) return names;
        names.push_back(name);
    }
}

void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &press);
}

}  // namespace

// ---- the dialog ------------------------------------------------------------

class EditConfigDialog : public ::testing::Test {
protected:
    TempHome home;
    ScriptedPrompts prompts;
    TEditConfig dialog{prompts};

    void SetUp() override { SeedConfigs({"Default settings", "Alpha"}); }
    void Open(const std::string& name) {
        dialog.Accepted = false;
        dialog.ConfigName->setText(QString::fromStdString(name));
        dialog.show();
    }
};

TEST_F(EditConfigDialog, HasTheDescribedControls) {
    EXPECT_EQ(dialog.objectName(), "EditConfig");
    EXPECT_EQ(dialog.size(), QSize(248, 76));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.Label1->text(), "Please type in the name of the configuration:");
    EXPECT_EQ(dialog.Button1->text(), "Ok");
    EXPECT_EQ(dialog.Button2->text(), "Cancel");
    EXPECT_FALSE(dialog.Button1->autoDefault() || dialog.Button1->isDefault());
    EXPECT_FALSE(dialog.Button2->autoDefault() || dialog.Button2->isDefault());
    EXPECT_EQ(dialog.ConfigName->nextInFocusChain(), dialog.Button1);
    EXPECT_EQ(dialog.Button1->nextInFocusChain(), dialog.Button2);
    EXPECT_FALSE(dialog.Accepted);
    for (QWidget* w : std::initializer_list<QWidget*>{dialog.Label1, dialog.ConfigName, dialog.Button1, dialog.Button2})
        EXPECT_TRUE(QRect(0, 0, 248, 76).contains(w->geometry())) << w->objectName().toStdString();
}

TEST_F(EditConfigDialog, OkWithANewNameAcceptsAndCloses) {
    Open("  Alpha 2 ");
    dialog.Button1->click();
    EXPECT_TRUE(dialog.Accepted);
    EXPECT_EQ(dialog.result(), mrOk);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(SubKeys().size(), 2u);  // the dialog itself creates nothing
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(EditConfigDialog, ExistingNameInAnyLetterCaseIsRefusedAndTheDialogStays) {
    for (const char* name : {"Alpha", "ALPHA", "default settings"}) {
        prompts.ExpectMessage(kExists);
        Open(name);
        dialog.Button1->click();
        EXPECT_FALSE(dialog.Accepted) << name;
        EXPECT_TRUE(dialog.isVisible()) << name;
    }
    // Changing the name then gets through.
    dialog.ConfigName->setText("Alpha!");
    dialog.Button1->click();
    EXPECT_TRUE(dialog.Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(prompts.Done());
}

TEST_F(EditConfigDialog, NamesThatBreakTheTreeAreRefusedWithOneMessage) {
    const std::string tooLong(254 - RootKeyPath.size(), 'n');
    for (const std::string& name : {std::string(), std::string("Alpha\\Sub"), tooLong}) {
        prompts.ExpectMessage(NameProblem(name));
        Open(name);
        dialog.Button1->click();
        EXPECT_EQ(prompts.messages.size(), 1u) << name;
        prompts.messages.clear();
        EXPECT_FALSE(dialog.Accepted);
        EXPECT_TRUE(dialog.isVisible());
    }
    EXPECT_TRUE(prompts.Done());
    EXPECT_EQ(SubKeys().size(), 2u);
}

TEST_F(EditConfigDialog, EnterInTheNameActsAsOkWhateverTheShiftState) {
    const std::pair<int, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_Return, Qt::NoModifier},
        {Qt::Key_Return, Qt::ShiftModifier},
        {Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier},
        {Qt::Key_Enter, Qt::KeypadModifier},
    };
    for (const auto& [key, modifiers] : keys) {
        Open("Beta");
        PressKey(dialog.ConfigName, key, modifiers);
        EXPECT_TRUE(dialog.Accepted);
        EXPECT_EQ(dialog.result(), mrOk);
        EXPECT_FALSE(dialog.isVisible());
    }
    // An existing name through Enter: the same refusal as OK.
    prompts.ExpectMessage(kExists);
    Open("alpha");
    PressKey(dialog.ConfigName, Qt::Key_Return);
    EXPECT_FALSE(dialog.Accepted);
    EXPECT_TRUE(dialog.isVisible());
    // Other keys still type.
    PressKey(dialog.ConfigName, Qt::Key_A);
    EXPECT_FALSE(dialog.Accepted);
    EXPECT_TRUE(prompts.Done());
}

TEST_F(EditConfigDialog, CancelAndTheCloseBoxLeaveAcceptedFalse) {
    Open("Beta");
    dialog.Button1->click();
    ASSERT_TRUE(dialog.Accepted);

    dialog.show();  // shown again without the caller clearing it
    dialog.Button2->click();
    EXPECT_FALSE(dialog.Accepted);
    EXPECT_EQ(dialog.result(), mrCancel);
    EXPECT_FALSE(dialog.isVisible());

    dialog.Accepted = true;
    dialog.show();
    dialog.close();  // the close box
    EXPECT_FALSE(dialog.Accepted);
    EXPECT_EQ(dialog.result(), mrCancel);

    dialog.Accepted = true;
    dialog.show();
    PressKey(dialog.ConfigName, Qt::Key_Escape);  // as Cancel
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.Accepted);
    EXPECT_EQ(dialog.result(), mrCancel);
    EXPECT_EQ(SubKeys().size(), 2u);
}

// ---- the main window's configurations ---------------------------------------

namespace {

using Values = std::map<std::string, std::string>;

std::string Key(const std::string& name) { return RootKeyPath + "\\" + name; }

// A complete configuration whose every text carries its name.
Values Config(const std::string& name, int n) {
    const std::string i = std::to_string(n);
    return {{"ServerType", "0"},
            {"NumOfPlayers", i},
            {"ServerName", name + " host"},
            {"ServerIPAdress", "10.0.0." + i + ":2600" + i},
            {"PlayerName", name + " player"},
            {"PlayerColor1", i},
            {"PlayerColor2", "1"},
            {"MLook", n % 2 ? "True" : "False"},
            {"QuakeEXEFile", "quake"},
            {"Resolution", i},
            {"BitsPerPixel", "1"},
            {"GameType", "0"},
            {"PatchSubPath", name + "-patch"},
            {"AdditionalParameters", "-" + name},
            {"MapsToInclude", "e1m" + i},
            {"NOSound", "False"},
            {"NOCDAudio", n % 2 ? "True" : "False"},
            {"NOJoystick", "False"},
            {"SoundQuality", "2"},
            {"LaunchPrefix", n % 2 ? "gamemoderun" : ""},
            {"Environment", "KR_CONFIG=" + name},
            {"Skill", std::to_string(n % 4)},
            {"SavedGame", n % 2 ? name + "-save" : ""},
            {"DisplayMode", std::to_string(n % 3)}};
}

void WriteConfig(const std::string& name, const Values& values) {
    for (const auto& [value, text] : values) WriteRegString(HKEY_LOCAL_MACHINE, Key(name), value, text);
}

Values ReadConfig(const std::string& name) {
    Values values;
    for (const kr::ConfigValue& row : kr::ConfigValues)
        if (RegValueExists(HKEY_LOCAL_MACHINE, Key(name), row.name))
            values[row.name] = ReadRegString(HKEY_LOCAL_MACHINE, Key(name), row.name);
    return values;
}

// Every configuration in the store with its values.
std::map<std::string, Values> Tree() {
    std::map<std::string, Values> tree;
    for (const auto& name : SubKeys()) tree[name] = ReadConfig(name);
    return tree;
}

std::string Root(const std::string& value) { return ReadRegString(HKEY_LOCAL_MACHINE, RootKeyPath, value); }

std::vector<std::string> Items(const QComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
    return items;
}

// The user picks an entry of a drop-down list.
// Works the name dialog: checks what the caller set, types a name and presses a key or button.
enum class Press { Ok, Enter, Cancel, CloseBox };
std::function<int(QDialog&)> NameDialog(const std::string& caption, const std::string& proposed,
                                        const std::string& typed, Press press) {
    return [=](QDialog& d) {
        auto& dialog = static_cast<TEditConfig&>(d);
        EXPECT_EQ(dialog.windowTitle().toStdString(), caption);
        EXPECT_EQ(dialog.ConfigName->text().toStdString(), proposed);
        EXPECT_FALSE(dialog.Accepted);
        dialog.show();
        dialog.ConfigName->setText(QString::fromStdString(typed));
        switch (press) {
        case Press::Ok:
            dialog.Button1->click();
            break;
        case Press::Enter:
            PressKey(dialog.ConfigName, Qt::Key_Return);
            break;
        case Press::Cancel:
            dialog.Button2->click();
            break;
        case Press::CloseBox:
            dialog.close();
            break;
        }
        dialog.hide();  // a refused name keeps it open; the next test step closes it
        return dialog.result();
    };
}

// Works the name dialog through a refusal: the name is refused, then Cancel.
std::function<int(QDialog&)> RefusedName(const std::string& typed) {
    return [=](QDialog& d) {
        auto& dialog = static_cast<TEditConfig&>(d);
        dialog.show();
        dialog.ConfigName->setText(QString::fromStdString(typed));
        dialog.Button1->click();
        EXPECT_TRUE(dialog.isVisible()) << typed;
        EXPECT_FALSE(dialog.Accepted) << typed;
        dialog.Button2->click();
        return dialog.result();
    };
}

}  // namespace

class Configurations : public kr::test::LauncherWindows {
protected:
    std::string gameDir;

    // A game directory and a stored tree: the named configurations, the given one selected.
    void Seed(const std::vector<std::string>& names, int selected) {
        gameDir = home.Dir("quake").string();
        home.Dir("quake/id1");
        const std::string exe = gameDir + "/quake";
        std::ofstream(exe) << "#!/bin/sh\n";
        std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
        WriteRegString(HKEY_LOCAL_MACHINE, RootKeyPath, "QuakeDir", gameDir);
        WriteRegString(HKEY_LOCAL_MACHINE, RootKeyPath, "SelectedConfig", std::to_string(selected));
        int n = 1;
        for (const auto& name : names) WriteConfig(name, Config(name, n++));
    }

    // Program start: the windows and then start-up, which must not ask anything.
    TMainForm& Start() {
        CreateWindows();
        Form().FirstActivation();
        EXPECT_TRUE(State().SettingsReady);
        EXPECT_TRUE(prompts.errors.empty());
        return Form();
    }
    // A restart: the program ends through the close box and starts again.
    TMainForm& Restart() {
        Form().close();
        Recreate();
        Form().FirstActivation();
        EXPECT_TRUE(State().SettingsReady);
        EXPECT_TRUE(prompts.errors.empty());
        return Form();
    }

    TMainForm& Form() { return Main(); }
    std::string Selected() { return Text(Form().ConfigSelect); }

    // What the controls show, in the stored form.
    Values Shown() {
        TMainForm& f = Form();
        TPlayer& player = *Forms().Player;
        TServerConfig& server = *Forms().ServerConfig;
        auto index = [](const QComboBox* box) { return std::to_string(box->currentIndex()); };
        auto flag = [](const QCheckBox* box) { return std::string(box->isChecked() ? "True" : "False"); };
        return {{"ServerType", index(server.ServerType)},
                {"NumOfPlayers", index(server.NumOfPlayers)},
                {"ServerName", Text(server.Servername)},
                {"ServerIPAdress", Text(Forms().ClientForm->IpEdit)},
                {"PlayerName", Text(player.Playername)},
                {"PlayerColor1", index(player.PlayerColor1)},
                {"PlayerColor2", index(player.PlayerColor2)},
                {"MLook", flag(player.MLook)},
                {"QuakeEXEFile", State().GameExeName},
                {"Resolution", index(f.ResSelect)},
                {"BitsPerPixel", index(f.BPPSelect)},
                {"GameType", index(f.GameType)},
                {"PatchSubPath", Text(f.PatchPath)},
                {"AdditionalParameters", Text(f.Parameters)},
                {"MapsToInclude", Text(f.LevelEdit)},
                {"NOSound", flag(f.NOSound)},
                {"NOCDAudio", flag(f.NoCD)},
                {"NOJoystick", flag(f.NOJoy)},
                {"SoundQuality", index(f.SndQuality)},
                {"LaunchPrefix", Text(Forms().LaunchOptions->PrefixEdit)},
                {"Environment", Text(Forms().LaunchOptions->EnvironmentEdit)},
                {"Skill", index(Forms().GameOptions->Skill)},
                {"SavedGame", Text(Forms().GameOptions->SavedGame)},
                {"DisplayMode", index(Forms().GameOptions->DisplayMode)}};
    }

    // Edits made in the windows and not saved anywhere yet.
    void EditEverything() {
        TMainForm& f = Form();
        f.PatchPath->setText("edited-patch");
        f.Parameters->setText("-edited");
        f.LevelEdit->setText("dm6");
        SetItemIndex(f.ResSelect, 7);
        f.NOJoy->setChecked(true);
        Forms().Player->Playername->setText("edited player");
        Forms().ServerConfig->Servername->setText("edited host");
        SetItemIndex(Forms().GameOptions->Skill, 3);
        Forms().GameOptions->SavedGame->setText("edited-save");
    }
};

TEST_F(Configurations, SwitchingSavesTheMainValuesAndLoadsTheOtherConfiguration) {
    Seed({"Alpha", "Beta"}, 0);
    TMainForm& form = Start();
    ASSERT_EQ(Selected(), "Alpha");
    EXPECT_EQ(Shown(), Config("Alpha", 1));
    EditEverything();

    Pick(form.ConfigSelect, 1);

    EXPECT_EQ(State().ConfigKeyPath, Key("Beta"));
    EXPECT_EQ(Shown(), Config("Beta", 2));  // the dialogs' values came with the load
    Values alpha = Config("Alpha", 1);
    alpha["PatchSubPath"] = "edited-patch";
    alpha["AdditionalParameters"] = "-edited";
    alpha["MapsToInclude"] = "dm6";
    alpha["Resolution"] = "7";
    alpha["NOJoystick"] = "True";  // main values saved; the dialogs' edits are not
    EXPECT_EQ(ReadConfig("Alpha"), alpha);
    EXPECT_EQ(ReadConfig("Beta"), Config("Beta", 2));
    EXPECT_EQ(Root("SelectedConfig"), "1");
    EXPECT_EQ(Root("QuakeDir"), gameDir);

    Pick(form.ConfigSelect, 0);
    EXPECT_EQ(Shown(), alpha);
}

TEST_F(Configurations, NewTakesOverWhatTheDefaultsLeaveAndListsTheEntrySelectedInTheStoresOrder) {
    Seed({"Beta", "Gamma"}, 1);
    TMainForm& form = Start();
    ASSERT_EQ(Selected(), "Gamma");
    EditEverything();
    form.NoCD->setChecked(true);
    const auto before = Tree();

    prompts.ExpectModal("EditConfig", NameDialog("Create new configuration", "new configuration", "Alpha", Press::Ok));
    form.SpeedButton3->click();
    ASSERT_TRUE(prompts.Done());

    // The list shows the one order of the store and of "kestrune --list".
    EXPECT_EQ(Items(form.ConfigSelect), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(Items(form.ConfigSelect), SubKeys());
    EXPECT_EQ(form.ConfigSelect->currentIndex(), 0);
    EXPECT_EQ(State().ConfigKeyPath, Key("Alpha"));
    const Values expected = {{"ServerType", "1"},
                             {"NumOfPlayers", "3"},
                             {"ServerName", "edited host"},
                             {"ServerIPAdress", "192.168.0.1:26000"},
                             {"PlayerName", "Quaker"},
                             {"PlayerColor1", "0"},
                             {"PlayerColor2", "0"},
                             {"MLook", "False"},
                             {"QuakeEXEFile", "quake"},
                             {"Resolution", "0"},
                             {"BitsPerPixel", "0"},
                             {"GameType", "0"},
                             {"PatchSubPath", "edited-patch"},
                             {"AdditionalParameters", "-edited"},
                             {"MapsToInclude", "start"},
                             {"NOSound", "False"},
                             {"NOCDAudio", "True"},
                             {"NOJoystick", "True"},
                             {"SoundQuality", "1"},
                             {"LaunchPrefix", ""},
                             {"Environment", "KR_CONFIG=Gamma"},  // the launch options are the shown one's
                             {"Skill", "-1"},
                             {"SavedGame", ""},
                             {"DisplayMode", "-1"}};
    EXPECT_EQ(ReadConfig("Alpha"), expected);
    EXPECT_EQ(Shown(), expected);  // the controls were not reloaded from anywhere
    // The configuration shown before was not saved: its edits went into the new one.
    EXPECT_EQ(ReadConfig("Gamma"), before.at("Gamma"));
    EXPECT_EQ(ReadConfig("Beta"), before.at("Beta"));
    EXPECT_EQ(Root("SelectedConfig"), "0");
}

TEST_F(Configurations, RenameStoresTheControlsUnderTheNewNameInTheStoresOrder) {
    Seed({"Alpha", "Beta", "Gamma"}, 1);
    TMainForm& form = Start();
    EditEverything();
    const Values shown = Shown();

    prompts.ExpectModal("EditConfig", NameDialog("Rename configuration", "Beta", "Zeta", Press::Ok));
    form.SpeedButton2->click();
    ASSERT_TRUE(prompts.Done());

    EXPECT_EQ(Items(form.ConfigSelect), (std::vector<std::string>{"Alpha", "Gamma", "Zeta"}));
    EXPECT_EQ(form.ConfigSelect->currentIndex(), 2);
    EXPECT_EQ(State().ConfigKeyPath, Key("Zeta"));
    EXPECT_EQ(SubKeys(), (std::vector<std::string>{"Alpha", "Gamma", "Zeta"}));
    EXPECT_EQ(ReadConfig("Zeta"), shown);  // unsaved edits included, the dialogs' too
    EXPECT_EQ(ReadConfig("Alpha"), Config("Alpha", 1));
    EXPECT_EQ(ReadConfig("Gamma"), Config("Gamma", 3));
    EXPECT_EQ(Root("SelectedConfig"), "2");  // Zeta's place in the registry's order
}

// A Rename killed (SIGKILL) anywhere in its writes, slowed so that the kill
// lands among them: the store then holds the configurations and the
// selection as before the Rename or as after it, never both names, nor one
// name with the other's selection. KR_RENAME_TRIALS sets how many kills
// (20 unless set); the figures go to the test's output.
TEST_F(Configurations, RenameKilledAnywhereLeavesTheConfigurationsBeforeOrAfter) {
    Seed({"Alpha", "Beta", "Gamma"}, 1);
    struct Stored {
        std::map<std::string, Values> tree;
        std::string selected;
        bool operator==(const Stored&) const = default;
    };
    const auto stored = [] {
        kr::UseRegistryFile(kr::DefaultRegistryFile());  // the file as the killed program left it
        Stored now{Tree(), Root("SelectedConfig")};
        kr::UseRegistryFile(kr::DefaultRegistryFile());  // closed again for the next trial
        return now;
    };
    const Stored before = stored();
    const fs::path file = home.StoreFile();
    const std::string seeded = kr::test::FileBytes(file);
    constexpr int kDelayMs = 3;  // before each write to the journal
    struct Trial {
        pid_t pid = -1;
        int out = -1;
    };
    const auto start = [&] {
        for (const char* journal : {"-wal", "-shm"}) fs::remove(file.string() + journal);
        kr::test::PutFileBytes(file, seeded);
        int fds[2];
        if (pipe(fds) != 0) return Trial{};
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            execl(KR_RENAME_TRIAL, "rename_trial", "Zeta", std::to_string(kDelayMs).c_str(), nullptr);
            _exit(127);
        }
        close(fds[1]);
        return Trial{pid, fds[0]};
    };
    const auto word = [](const Trial& trial) {
        std::string line;
        char c;
        while (read(trial.out, &c, 1) == 1 && c != '\n') line += c;
        return line;
    };
    const auto end = [](const Trial& trial, bool kill9) {
        if (kill9) kill(trial.pid, SIGKILL);
        int status = 0;
        waitpid(trial.pid, &status, 0);
        close(trial.out);
        return status;
    };

    // Once to its end: what "after" is, and how long the Rename takes.
    const Trial whole = start();
    ASSERT_GT(whole.pid, 0);
    ASSERT_EQ(word(whole), "start");
    const auto began = std::chrono::steady_clock::now();
    ASSERT_EQ(word(whole), "done");
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
    ASSERT_EQ(end(whole, false), 0);
    const Stored after = stored();
    ASSERT_EQ(after.tree.count("Zeta"), 1u);
    ASSERT_EQ(after.tree.count("Beta"), 0u);
    ASSERT_NE(after.selected, before.selected);

    const char* asked = std::getenv("KR_RENAME_TRIALS");
    const int trials = asked ? std::atoi(asked) : 20;
    std::mt19937 random(35);
    // Up to a little after the Rename's end: both outcomes come up.
    std::uniform_int_distribution<long long> when(0, took.count() * 5 / 4);
    int asBefore = 0, asAfter = 0, mixed = 0;
    for (int i = 0; i < trials; ++i) {
        const Trial trial = start();
        ASSERT_GT(trial.pid, 0);
        ASSERT_EQ(word(trial), "start");
        std::this_thread::sleep_for(std::chrono::microseconds(when(random)));
        end(trial, true);
        const Stored now = stored();
        if (now == before) {
            ++asBefore;
        } else if (now == after) {
            ++asAfter;
        } else {
            ++mixed;
            std::string names;
            for (const auto& [name, values] : now.tree) names += " " + name;
            ADD_FAILURE() << "trial " << i << " left" << names << ", selected " << now.selected;
        }
    }
    std::cout << "Rename of " << took.count() / 1000.0 << " ms, killed " << trials << " times: " << asBefore
              << " as before, " << asAfter << " as after, " << mixed << " mixed\n";
}

TEST_F(Configurations, RenameThatFailsHalfwayKeepsTheOldConfiguration) {
    Seed({"Alpha", "Beta"}, 1);
    TMainForm& form = Start();
    // The buttons file cannot be written: a directory stands in its place.
    std::filesystem::create_directories(std::filesystem::path(kr::DefaultRegistryFile()).parent_path() / "KR.CFG");
    EditEverything();
    const auto before = Tree();

    prompts.ExpectModal("EditConfig", NameDialog("Rename configuration", "Beta", "Zeta", Press::Ok)).ExpectError();
    form.SpeedButton2->click();
    ASSERT_TRUE(prompts.Done());

    EXPECT_EQ(Tree(), before);  // no half-written copy, the old one whole
    EXPECT_EQ(Items(form.ConfigSelect), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(State().ConfigKeyPath, Key("Beta"));
}

TEST_F(Configurations, DeleteWithTheOnlyConfigurationOnlyInforms) {
    Seed({"Alpha"}, 0);
    TMainForm& form = Start();
    const auto before = Tree();
    prompts.ExpectMessage("You cannot delete this configuration. It is the only one you have.");
    form.SpeedButton1->click();
    EXPECT_TRUE(prompts.Done());
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(Items(form.ConfigSelect), std::vector<std::string>{"Alpha"});
}

TEST_F(Configurations, DeletingTheFirstEntrySelectsAndLoadsTheFormerSecond) {
    Seed({"Alpha", "Beta", "Gamma"}, 0);
    TMainForm& form = Start();
    EditEverything();  // the deleted configuration's values go nowhere

    // No keeps everything.
    prompts.ExpectMessage("Do you really want to delete configuration \"Alpha\" ?", mrNo);
    form.SpeedButton1->click();
    EXPECT_EQ(SubKeys().size(), 3u);
    EXPECT_EQ(Selected(), "Alpha");

    prompts.ExpectMessage("Do you really want to delete configuration \"Alpha\" ?", mrYes);
    form.SpeedButton1->click();
    ASSERT_TRUE(prompts.Done());

    EXPECT_EQ(Items(form.ConfigSelect), (std::vector<std::string>{"Beta", "Gamma"}));
    EXPECT_EQ(form.ConfigSelect->currentIndex(), 0);
    EXPECT_EQ(State().ConfigKeyPath, Key("Beta"));
    EXPECT_EQ(Shown(), Config("Beta", 2));
    const std::map<std::string, Values> rest = {{"Beta", Config("Beta", 2)}, {"Gamma", Config("Gamma", 3)}};
    EXPECT_EQ(Tree(), rest);
    EXPECT_EQ(Root("SelectedConfig"), "0");
    EXPECT_EQ(Root("QuakeDir"), gameDir);
}

// A Delete that the store does not keep (another program holds its write
// lock longer than a save waits) says so and leaves the entry in the list,
// selected and shown as before: the next start lists it too.
TEST_F(Configurations, ADeleteThatIsNotKeptLeavesTheEntry) {
    Seed({"Alpha", "Beta"}, 0);
    TMainForm& form = Start();
    const auto before = Tree();
    kr::SetStoreWait(200);
    {
        kr::test::RawStore other(home.StoreFile().string());
        other.Exec("BEGIN IMMEDIATE");
        prompts.ExpectMessage("Do you really want to delete configuration \"Alpha\" ?", mrYes)
            .ExpectError("The deletion of configuration \"Alpha\" could not be saved");
        form.SpeedButton1->click();
        ASSERT_TRUE(prompts.Done());
        other.Exec("ROLLBACK");
    }
    kr::SetStoreWait(30000);
    EXPECT_EQ(Items(form.ConfigSelect), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(Selected(), "Alpha");
    EXPECT_EQ(State().ConfigKeyPath, Key("Alpha"));
    EXPECT_EQ(Shown(), before.at("Alpha"));
    EXPECT_EQ(Tree(), before);
    prompts.errors.clear();
    Restart();
    EXPECT_EQ(Items(Form().ConfigSelect), (std::vector<std::string>{"Alpha", "Beta"}));
}

TEST_F(Configurations, DeletingAnotherEntryStoresWhereTheFirstEntryStandsInTheRegistry) {
    Seed({"Beta", "Gamma"}, 1);
    TMainForm& form = Start();
    prompts.ExpectModal("EditConfig", NameDialog("Create new configuration", "new configuration", "Alpha", Press::Ok));
    form.SpeedButton3->click();  // list and registry: Alpha, Beta, Gamma
    Pick(form.ConfigSelect, 2);
    prompts.ExpectMessage("Do you really want to delete configuration \"Gamma\" ?", mrYes);
    form.SpeedButton1->click();
    ASSERT_TRUE(prompts.Done());

    EXPECT_EQ(Items(form.ConfigSelect), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(Selected(), "Alpha");
    EXPECT_EQ(Root("SelectedConfig"), "0");
    Restart();
    EXPECT_EQ(Selected(), "Alpha");
    EXPECT_EQ(Shown()["PlayerName"], "Quaker");  // the new configuration's
}

// The store takes a name in another case, any letter's, for the same key: a
// New "éclair" would write into "Éclair", and a Rename of "Été" to "été"
// would save into its own key and then delete it.
TEST_F(Configurations, ExistingNamesAreRefusedForNewAndRenameInAnyLetterCase) {
    Seed({"Alpha", "new configuration",
          "\xc3\x89"
          "clair",
          "\xc3\x89t\xc3\xa9"},
         3);  // Éclair, Été
    TMainForm& form = Start();
    ASSERT_EQ(Selected(), "\xc3\x89t\xc3\xa9");
    const auto before = Tree();
    const std::string exists = kExists;
    // New with the proposed name, which exists, and names in another letter
    // case; Rename with the name unchanged and in another case.
    for (const char* typed : {"new configuration", "aLPHA",
                              "\xc3\xa9"
                              "clair",
                              "\xc3\xa9T\xc3\x89"}) {
        prompts.ExpectModal("EditConfig", RefusedName(typed)).ExpectMessage(exists);
        form.SpeedButton3->click();
    }
    for (const char* typed : {"Alpha", "NEW CONFIGURATION", "\xc3\xa9t\xc3\xa9", "\xc3\x89t\xc3\xa9"}) {
        prompts.ExpectModal("EditConfig", RefusedName(typed)).ExpectMessage(exists);
        form.SpeedButton2->click();
    }
    EXPECT_TRUE(prompts.Done());
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(Items(form.ConfigSelect), (std::vector<std::string>{"Alpha", "new configuration",
                                                                  "\xc3\x89"
                                                                  "clair",
                                                                  "\xc3\x89t\xc3\xa9"}));
}

TEST_F(Configurations, EnterActsAsOkAndCancelOrTheCloseBoxCreateNothing) {
    Seed({"Alpha"}, 0);
    TMainForm& form = Start();

    prompts.ExpectModal("EditConfig",
                        NameDialog("Create new configuration", "new configuration", "Beta", Press::Enter));
    form.SpeedButton3->click();
    ASSERT_TRUE(prompts.Done());
    EXPECT_EQ(Items(form.ConfigSelect), (std::vector<std::string>{"Alpha", "Beta"}));
    const auto before = Tree();

    // After that successful OK: Cancel and the close box, for New and Rename.
    const std::pair<QToolButton*, std::string> buttons[] = {{form.SpeedButton3, "Create new configuration"},
                                                            {form.SpeedButton2, "Rename configuration"}};
    for (const auto& [button, caption] : buttons) {
        const std::string proposed = button == form.SpeedButton3 ? "new configuration" : "Beta";
        for (Press press : {Press::Cancel, Press::CloseBox}) {
            prompts.ExpectModal("EditConfig", NameDialog(caption, proposed, "Gamma", press));
            button->click();
            ASSERT_TRUE(prompts.Done()) << caption;
            EXPECT_FALSE(Forms().EditConfig->Accepted);
        }
    }
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(Items(form.ConfigSelect), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(State().ConfigKeyPath, Key("Beta"));
}

TEST_F(Configurations, NamesThatBreakTheTreeCreateNothing) {
    Seed({"Alpha"}, 0);
    TMainForm& form = Start();
    const auto before = Tree();
    const std::string tooLong(254 - RootKeyPath.size(), 'x');
    for (const std::string& name : {std::string(), std::string("Alpha\\Sub"), tooLong}) {
        prompts.ExpectModal("EditConfig", RefusedName(name)).ExpectMessage(NameProblem(name));
        form.SpeedButton3->click();
        prompts.ExpectModal("EditConfig", RefusedName(name)).ExpectMessage(NameProblem(name));
        form.SpeedButton2->click();
    }
    EXPECT_TRUE(prompts.Done());
    EXPECT_EQ(Tree(), before);
    EXPECT_TRUE(GetSubKeyName(HKEY_LOCAL_MACHINE, Key("Alpha"), 0).empty());  // no nested key

    // Blanks are a name like any other.
    prompts.ExpectModal("EditConfig", NameDialog("Create new configuration", "new configuration", " ", Press::Ok));
    form.SpeedButton3->click();
    EXPECT_EQ(Items(form.ConfigSelect), (std::vector<std::string>{" ", "Alpha"}));
    EXPECT_EQ(ReadConfig(" ").size(), kr::ConfigValues.size());
}

// The selection is stored as a place in the registry's order, so a restart
// selects the same configuration after New, Rename and switching.
TEST_F(Configurations, TheSelectionAndTheValuesSurviveARestart) {
    Seed({"Default settings"}, 0);
    TMainForm& form = Start();

    // New "Alpha": first in the list, as in the registry.
    prompts.ExpectModal("EditConfig", NameDialog("Create new configuration", "new configuration", "Alpha", Press::Ok));
    form.SpeedButton3->click();
    form.PatchPath->setText("alpha-patch");
    Values alpha = Shown();
    {
        TMainForm& again = Restart();
        EXPECT_EQ(Items(again.ConfigSelect), (std::vector<std::string>{"Alpha", "Default settings"}));
        EXPECT_EQ(Selected(), "Alpha");
        EXPECT_EQ(Shown(), alpha);
    }

    // New "Beta", then rename it to "0 first": in the list as in the registry
    // it moves to the front.
    prompts.ExpectModal("EditConfig", NameDialog("Create new configuration", "new configuration", "Beta", Press::Ok));
    Form().SpeedButton3->click();
    Forms().Player->Playername->setText("beta player");
    prompts.ExpectModal("EditConfig", NameDialog("Rename configuration", "Beta", "0 first", Press::Ok));
    Form().SpeedButton2->click();
    EXPECT_EQ(Items(Form().ConfigSelect), (std::vector<std::string>{"0 first", "Alpha", "Default settings"}));
    const Values renamed = Shown();
    EXPECT_EQ(renamed.at("PlayerName"), "beta player");
    {
        TMainForm& again = Restart();
        EXPECT_EQ(Items(again.ConfigSelect), (std::vector<std::string>{"0 first", "Alpha", "Default settings"}));
        EXPECT_EQ(Selected(), "0 first");
        EXPECT_EQ(Shown(), renamed);
        EXPECT_EQ(SubKeys().size(), 3u);  // Beta is gone
    }

    // Switch to the last one and quit.
    Pick(Form().ConfigSelect, 2);
    Form().NOSound->setChecked(true);
    const Values defaults = Shown();
    Restart();
    EXPECT_EQ(Selected(), "Default settings");
    EXPECT_EQ(Shown(), defaults);
    EXPECT_TRUE(prompts.Done());
}

// A start-up that stopped at an unreadable value loaded only part of the
// configuration; switching away must not write that part over it.
TEST_F(Configurations, SwitchingAfterAFailedStartUpKeepsTheUnreadableConfiguration) {
    Seed({"Alpha", "Beta"}, 0);
    WriteRegString(HKEY_LOCAL_MACHINE, Key("Alpha"), "Resolution", "high");
    const Values alpha = ReadConfig("Alpha");
    CreateWindows();
    prompts.ExpectError("high");
    Form().FirstActivation();
    ASSERT_TRUE(prompts.Done());
    ASSERT_FALSE(State().SettingsReady);

    Pick(Form().ConfigSelect, 1);
    EXPECT_EQ(ReadConfig("Alpha"), alpha);
    EXPECT_EQ(Shown(), Config("Beta", 2));
}

// A New that fails partway leaves nothing behind: no half-written key, the
// list and its selection as before, the controls showing the configuration
// the list selects, and later saves reaching it.
TEST_F(Configurations, NewThatFailsPartwayIsUndone) {
    const fs::path buttonsFile = fs::path(kr::DefaultRegistryFile()).parent_path() / "KR.CFG";
    struct Case {
        const char* what;
        std::function<void(TempHome&)> breakIt, mendIt;
    };
    const Case cases[] = {
        {"the buttons file cannot be written",
         [&](TempHome&) { fs::create_directories(buttonsFile); },  // a directory in its place
         [&](TempHome&) { fs::remove_all(buttonsFile); }},
        {"the store refuses one value of the new key",
         [](TempHome& h) {
             kr::test::RawStore(h.StoreFile().string())
                 .Exec("CREATE TRIGGER refuse BEFORE INSERT ON value WHEN NEW.name = 'MapsToInclude' AND NEW.key IN "
                       "(SELECT id FROM key WHERE name = 'Alpha') BEGIN SELECT RAISE(ABORT, 'refused'); END");
         },
         [](TempHome& h) { kr::test::RawStore(h.StoreFile().string()).Exec("DROP TRIGGER refuse"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Seed({"Beta", "Gamma"}, 1);
        TMainForm& form = Start();
        const auto before = Tree();
        c.breakIt(home);

        prompts
            .ExpectModal("EditConfig", NameDialog("Create new configuration", "new configuration", "Alpha", Press::Ok))
            .ExpectError();
        form.SpeedButton3->click();
        ASSERT_TRUE(prompts.Done());
        c.mendIt(home);

        EXPECT_EQ(Tree(), before);  // no half-written "Alpha"
        EXPECT_EQ(Items(form.ConfigSelect), (std::vector<std::string>{"Beta", "Gamma"}));
        EXPECT_EQ(Selected(), "Gamma");
        EXPECT_EQ(State().ConfigKeyPath, Key("Gamma"));
        EXPECT_EQ(Shown(), before.at("Gamma"));  // not the defaults the New had put in

        kr::test::Type(form.PatchPath, "-later");
        Pick(form.ConfigSelect, 0);
        EXPECT_EQ(ReadConfig("Gamma").at("PatchSubPath"), "Gamma-patch-later");
        prompts.errors.clear();
        TMainForm& again = Restart();
        EXPECT_EQ(Items(again.ConfigSelect), (std::vector<std::string>{"Beta", "Gamma"}));
        EXPECT_EQ(Selected(), "Beta");
        DestroyForms();
        DeleteRegKey(HKEY_LOCAL_MACHINE, RootKeyPath);
    }
}

// A bad "SelectedConfig" stops start-up with no entry selected; picking one
// then loads it whole and finishes the start-up: the command line is
// composed, launching works, and the next quit stores a good selection.
TEST_F(Configurations, ABadSelectionStopsStartUpUntilAConfigurationIsPicked) {
    Seed({"Alpha", "Beta"}, 0);
    WriteRegString(HKEY_LOCAL_MACHINE, RootKeyPath, "SelectedConfig", "first");
    State() = LauncherState{};
    CreateForms(prompts, outside);
    prompts.ExpectError("SelectedConfig");
    Form().FirstActivation();
    ASSERT_TRUE(prompts.Done());
    ASSERT_FALSE(State().SettingsReady);
    EXPECT_EQ(Form().ConfigSelect->currentIndex(), -1);
    EXPECT_EQ(Form().ConfigSelect->currentText(), "");
    Form().Launch->click();
    EXPECT_TRUE(outside.starts.empty());

    Pick(Form().ConfigSelect, 1);
    EXPECT_TRUE(State().SettingsReady);
    EXPECT_EQ(Shown(), Config("Beta", 2));
    EXPECT_NE(State().CommandLine.find("+map e1m2"), std::string::npos) << State().CommandLine;
    Form().Launch->click();
    EXPECT_EQ(outside.starts.size(), 1u);

    prompts.errors.clear();
    Restart();  // the close box stored the selection
    EXPECT_EQ(Root("SelectedConfig"), "1");
    EXPECT_EQ(Selected(), "Beta");
}

// After a start-up that stopped at a bad value, a switch that fails as well
// finishes nothing; one that loads a configuration whole does.
TEST_F(Configurations, OnlyASwitchThatLoadsWholeFinishesAStoppedStartUp) {
    Seed({"Alpha", "Beta"}, 0);
    WriteRegString(HKEY_LOCAL_MACHINE, Key("Alpha"), "Resolution", "high");
    State() = LauncherState{};
    CreateForms(prompts, outside);
    prompts.ExpectError("high");
    Form().FirstActivation();
    prompts.ExpectError("high");
    Pick(Form().ConfigSelect, 0);
    ASSERT_TRUE(prompts.Done());
    EXPECT_FALSE(State().SettingsReady);
    EXPECT_TRUE(State().CommandLine.empty());

    Pick(Form().ConfigSelect, 1);
    EXPECT_TRUE(State().SettingsReady);
    EXPECT_FALSE(State().CommandLine.empty());
    Form().close();
    EXPECT_EQ(ReadConfig("Beta"), Config("Beta", 2));
    EXPECT_EQ(Root("SelectedConfig"), "1");
}

// Copy: every value the shown configuration holds (the dialogs' and the
// unsaved edits too) goes under the new name, which is selected; the one
// copied keeps what is stored for it, and the copy is selected after a restart.
TEST_F(Configurations, CopyHoldsEveryValueOfTheShownOneAndIsSelected) {
    Seed({"Alpha", "Beta"}, 1);
    TMainForm& form = Start();
    const auto before = Tree();
    EditEverything();
    SetItemIndex(Forms().Player->PlayerColor2, 9);
    const Values shown = Shown();

    prompts.ExpectModal("EditConfig", NameDialog("Copy configuration", "Beta (copy)", "Beta (copy)", Press::Ok));
    form.SpeedButton4->click();
    ASSERT_TRUE(prompts.Done());

    EXPECT_EQ(Items(form.ConfigSelect), (std::vector<std::string>{"Alpha", "Beta", "Beta (copy)"}));
    EXPECT_EQ(form.ConfigSelect->currentIndex(), 2);
    EXPECT_EQ(State().ConfigKeyPath, Key("Beta (copy)"));
    const Values copy = ReadConfig("Beta (copy)");
    for (const kr::ConfigValue& row : kr::ConfigValues) {
        ASSERT_TRUE(copy.count(row.name)) << row.name;
        EXPECT_EQ(copy.at(row.name), shown.at(row.name)) << row.name;
    }
    EXPECT_EQ(ReadConfig("Beta"), before.at("Beta"));
    EXPECT_EQ(ReadConfig("Alpha"), before.at("Alpha"));

    Restart();
    EXPECT_EQ(Selected(), "Beta (copy)");
    EXPECT_EQ(Shown(), shown);
}

// A copy's name follows New's rules: an existing one in any letter case and a
// name that breaks the tree are refused, and nothing is written.
TEST_F(Configurations, CopyRefusesTheNamesNewRefuses) {
    Seed({"Alpha", "Alpha (copy)", "Beta"}, 0);
    TMainForm& form = Start();
    const auto before = Tree();
    for (const char* typed : {"Alpha (copy)", "bETA"}) {  // the proposed name exists
        prompts.ExpectModal("EditConfig", RefusedName(typed)).ExpectMessage(kExists);
        form.SpeedButton4->click();
    }
    const std::string tooLong(254 - RootKeyPath.size(), 'x');
    for (const std::string& name : {std::string(), std::string("Alpha\\Sub"), tooLong}) {
        prompts.ExpectModal("EditConfig", RefusedName(name)).ExpectMessage(NameProblem(name));
        form.SpeedButton4->click();
    }
    EXPECT_TRUE(prompts.Done());
    EXPECT_EQ(Tree(), before);
    EXPECT_EQ(Items(form.ConfigSelect), (std::vector<std::string>{"Alpha", "Alpha (copy)", "Beta"}));
    EXPECT_EQ(State().ConfigKeyPath, Key("Alpha"));
}
