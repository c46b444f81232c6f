// SPDX-License-Identifier: GPL-3.0-or-later
// The game options dialog: the skill, the saved game and fullscreen or a
// window, Ok storing them and
// Cancel bringing the stored ones back, and the command line they give.
#include "Application.h"
#include "Configuration.h"
#include "ControlRules.h"
#include "FileHelpers.h"
#include "GameOptions.h"
#include "Globals.h"
#include "LauncherWindows.h"
#include "MainFormular.h"
#include "ScriptedPrompts.h"
#include "regunit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

const std::string Key = kr::RootKeyPath + "\\Alpha";

std::string SaveFile(const std::string& comment, const std::string& skill, const std::string& map) {
    std::string text = "5\n" + comment + "\n";
    for (int i = 0; i < 16; ++i) text += "0.000000\n";
    return text + skill + "\n" + map + "\n0.000000\n";
}

class GameOptions : public kr::test::LauncherWindows {
protected:
    // A game with two saves in id1 and one in the patch "mod", and the
    // configuration Alpha without game options.
    TMainForm& Start() {
        const auto game = home.Dir("quake");
        kr::test::MakeFile(game / "quake", true);
        kr::test::WriteBytes(game / "id1" / "s0.sav", SaveFile("The_Necropolis_________kills:__3/_35", "1", "e1m3"));
        kr::test::WriteBytes(game / "id1" / "bad.sav", "garbage");
        kr::test::WriteBytes(game / "mod" / "m1.sav", SaveFile("Mod", "0", "mod1"));
        WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "QuakeDir", game.string());
        WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "SelectedConfig", "0");
        kr::Configuration values = kr::WithNewDefaults({});
        values.SetText(kr::Value::QuakeEXEFile, "quake");
        for (kr::Holder holder : kr::HolderLoadOrder)
            if (holder != kr::Holder::Game) kr::WriteConfiguration(Key, holder, values);
        CreateWindows();
        Main().FirstActivation();
        EXPECT_TRUE(kr::State().SettingsReady);
        EXPECT_TRUE(prompts.errors.empty());
        return Main();
    }
    std::string Stored(const char* value) { return ReadRegString(HKEY_LOCAL_MACHINE, Key, value); }
};

// The saves listed with their level, skill and time; a damaged one cannot be
// chosen. A save clicked and a skill picked, then Ok: both are stored and
// the command line loads the save instead of the map.
TEST_F(GameOptions, OkStoresTheSkillAndTheSaveAndTheLineLoadsIt) {
    TMainForm& form = Start();
    EXPECT_NE(kr::State().CommandLine.find("+map start"), std::string::npos);
    prompts.ExpectModal("GameOptions", [](QDialog& d) {
        auto& dialog = static_cast<TGameOptions&>(d);
        EXPECT_EQ(dialog.Skill->currentIndex(), -1);
        EXPECT_EQ(dialog.SavedGame->text(), "");
        EXPECT_EQ(dialog.SaveList->count(), 2);
        EXPECT_TRUE(dialog.SaveList->item(0)->text().startsWith("bad  (cannot be loaded: "));
        EXPECT_FALSE(dialog.SaveList->item(0)->flags() & Qt::ItemIsEnabled);
        const QString line = dialog.SaveList->item(1)->text();
        EXPECT_TRUE(line.startsWith("s0  The Necropolis (e1m3), Normal, 20")) << line.toStdString();
        dialog.SaveList->setCurrentRow(1);
        dialog.SaveListClick();
        kr::SetItemIndex(dialog.Skill, 2);
        dialog.Button1->click();
        return dialog.result();
    });
    form.Button7->click();
    ASSERT_TRUE(prompts.Done());
    EXPECT_EQ(Stored("Skill"), "2");
    EXPECT_EQ(Stored("SavedGame"), "s0");
    EXPECT_EQ(kr::State().CommandLine,
              "quake -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +skill 2 +load s0");
}

// Cancel brings the stored values back; "No skill" and "No saved game" clear
// them. With a patch directory its saves are offered, as the engine loads
// from there.
TEST_F(GameOptions, CancelBringsTheStoredValuesBackAndThePatchOffersItsSaves) {
    TMainForm& form = Start();
    WriteRegString(HKEY_LOCAL_MACHINE, Key, "Skill", "3");
    WriteRegString(HKEY_LOCAL_MACHINE, Key, "SavedGame", "s0");
    form.LoadSettings(kr::Holder::Game);
    prompts.ExpectModal("GameOptions", [](QDialog& d) {
        auto& dialog = static_cast<TGameOptions&>(d);
        EXPECT_EQ(dialog.Skill->currentIndex(), 3);
        dialog.Button3->click();
        dialog.Button4->click();
        EXPECT_EQ(dialog.Skill->currentIndex(), -1);
        EXPECT_EQ(dialog.SavedGame->text(), "");
        dialog.Button2->click();
        return dialog.result();
    });
    form.Button7->click();
    ASSERT_TRUE(prompts.Done());
    EXPECT_EQ(kr::Forms().GameOptions->Skill->currentIndex(), 3);
    EXPECT_EQ(kr::Forms().GameOptions->SavedGame->text(), "s0");
    EXPECT_EQ(Stored("Skill"), "3");

    form.PatchPath->setText("mod");
    prompts.ExpectModal("GameOptions", [](QDialog& d) {
        auto& dialog = static_cast<TGameOptions&>(d);
        EXPECT_EQ(dialog.SaveList->count(), 1);
        EXPECT_TRUE(dialog.SaveList->item(0)->text().startsWith("m1  Mod (mod1), Easy, "));
        dialog.Button3->click();
        dialog.Button4->click();
        dialog.Button1->click();
        return dialog.result();
    });
    form.Button7->click();
    ASSERT_TRUE(prompts.Done());
    EXPECT_EQ(Stored("Skill"), "-1");
    EXPECT_EQ(Stored("SavedGame"), "");
    EXPECT_NE(kr::State().CommandLine.find("+exec kr.cfg +map start"), std::string::npos) << kr::State().CommandLine;
}

// A configuration that never chose shows the engine's choice and adds no
// option; Fullscreen and Window give the engines' options, Ok stores the
// choice, and the engine's choice taken again adds nothing.
TEST_F(GameOptions, FullscreenOrAWindowIsStoredAndReachesTheLine) {
    TMainForm& form = Start();
    const std::string plain = "quake -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map start";
    EXPECT_EQ(kr::State().CommandLine, plain);
    const std::pair<int, const char*> choices[] = {{1, " -fullscreen"}, {2, " -window"}, {0, ""}};
    for (const auto& [choice, option] : choices) {
        prompts.ExpectModal("GameOptions", [choice = choice](QDialog& d) {
            auto& dialog = static_cast<TGameOptions&>(d);
            if (choice == 1) {
                EXPECT_EQ(dialog.DisplayMode->currentIndex(), -1);
                EXPECT_EQ(dialog.DisplayMode->placeholderText(), "Engine's choice");
            }
            kr::SetItemIndex(dialog.DisplayMode, choice);
            dialog.Button1->click();
            return dialog.result();
        });
        form.Button7->click();
        ASSERT_TRUE(prompts.Done());
        EXPECT_EQ(Stored("DisplayMode"), std::to_string(choice));
        EXPECT_EQ(kr::State().CommandLine, "quake -sspeed 11025 -width 320 -height 200 -bpp 8" + std::string(option) +
                                               " +exec kr.cfg +map start");
    }
}

}  // namespace
