// SPDX-License-Identifier: GPL-3.0-or-later
// A real launch: Kestrune's first start picks a recorder standing in for the
// game, and "Launch Quake!!!" starts it in the game directory with the
// composed command line.
#include "Application.h"
#include "DesktopPrograms.h"
#include "Globals.h"
#include "MainFormular.h"
#include "ProcessState.h"
#include "FirstStart.h"
#include "ScriptedPrompts.h"
#include "TempHome.h"
#include "UserInput.h"
#include "FileHelpers.h"
#include "ViewTXTFile.h"
#include "platform/lowercase.h"

#include <QDialog>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>
#include <sys/wait.h>

using kr::test::WaitForLines;

namespace fs = std::filesystem;

namespace {

// The window's first start on the game folder, answered as a person would:
// its executable the first of the list. The start-up's program list leaves
// the game folder as the current folder; the test's own comes back.
void FirstStartOn(const fs::path& game, kr::test::ScriptedPrompts& prompts, const fs::path& cwd) {
    kr::test::ExpectFirstStart(prompts, game.string(), kr::test::PickFirstRow());
    kr::Forms().MainForm->show();
    kr::Forms().MainForm->FirstActivation();
    ASSERT_TRUE(prompts.Done());
    fs::current_path(cwd);
}

TEST(Launch, StartsTheGameInItsDirectoryWithTheComposedLine) {
    kr::test::TempHome home;
    kr::State() = {};
    kr::test::ProcessState restore;
    const fs::path game = home.Dir("My Games/Quake");
    fs::create_directories(game / "ID1");
    fs::copy_file(KR_RECORDER, game / "quake");
    const fs::path record = home.Root() / "record.txt";
    setenv("KR_RECORD", record.c_str(), 1);

    kr::test::ScriptedPrompts prompts;
    kr::DesktopPrograms outside;
    kr::CreateForms(prompts, outside);
    TMainForm& main = *kr::Forms().MainForm;
    // ID1 in upper case: the game starts in the folder's view of lower-case
    // names, which the player is told of at the first launch.
    const std::string view = kr::platform::LowerCaseViewFolder(game.string());
    ASSERT_NO_FATAL_FAILURE(FirstStartOn(game, prompts, restore.cwd));

    // Extra parameters as typed: the blank separates words, quotes group them,
    // and nothing is handed to a shell.
    kr::test::Type(main.Parameters, "+name \"Ranger One\" ;$HOME");
    prompts.ExpectMessage(kr::platform::LowerCaseViewMessage(game.string(), view));  // once, at the first launch
    main.Launch->click();
    ASSERT_TRUE(prompts.Done());
    EXPECT_TRUE(main.isMinimized());

    const auto lines = WaitForLines(record, 17);
    const std::vector<std::string> expected = {fs::canonical(view).string(),
                                               "quake",
                                               "-sspeed",
                                               "11025",
                                               "-width",
                                               "320",
                                               "-height",
                                               "200",
                                               "-bpp",
                                               "8",
                                               "+exec",
                                               "kr.cfg",
                                               "+map",
                                               "start",
                                               "+name",
                                               "Ranger One",
                                               ";$HOME"};
    EXPECT_EQ(lines, expected);

    // Never waited for, and no zombie left behind.
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);

    kr::DestroyForms();
}

// "Game options ...", "Advanced ...": the game starts through the wrapper (a recorder on PATH)
// with its words, the engine by its path and the options, in the game folder,
// with the variables set; the status bar shows the launch as a shell reads it;
// a wrapper that is not installed is said, and nothing starts.
TEST(Launch, AdvancedOptionsStartTheGameThroughAWrapper) {
    kr::test::TempHome home;
    kr::State() = {};
    kr::test::ProcessState restore;
    const fs::path game = home.Dir("Quake");
    fs::create_directories(game / "id1");
    fs::copy_file(KR_RECORDER, game / "quake");
    const fs::path bin = home.Dir("bin");
    fs::copy_file(KR_RECORDER, bin / "krwrap");
    setenv("PATH", (bin.string() + ":" + restore.path).c_str(), 1);
    const fs::path record = home.Root() / "record.txt";
    setenv("KR_RECORD", record.c_str(), 1);
    setenv("KR_RECORD_ENV", "KR_ONE,KR_TWO", 1);

    kr::test::ScriptedPrompts prompts;
    kr::DesktopPrograms outside;
    kr::CreateForms(prompts, outside);
    TMainForm& main = *kr::Forms().MainForm;
    ASSERT_NO_FATAL_FAILURE(FirstStartOn(game, prompts, restore.cwd));

    const auto options = [&](const char* prefix) {
        prompts.ExpectModal("GameOptions", [](QDialog& d) {
            d.findChild<QPushButton*>("Button5")->click();  // "Advanced ..."
            d.findChild<QPushButton*>("Button2")->click();  // Cancel keeps what Advanced stored
            return d.result();
        });
        prompts.ExpectModal("LaunchOptions", [prefix](QDialog& d) {
            for (const auto& [edit, text] :
                 {std::pair{"PrefixEdit", prefix}, std::pair{"EnvironmentEdit", "KR_ONE=1 \"KR_TWO=a b\""}}) {
                d.findChild<QLineEdit*>(edit)->clear();
                kr::test::Type(d.findChild<QLineEdit*>(edit), text);
            }
            d.findChild<QPushButton*>("Button1")->click();
            return d.result();
        });
        main.Button7->click();
        ASSERT_TRUE(prompts.Done());
    };
    options("krwrap --fps");
    EXPECT_EQ(kr::ShownCommandLine(), "KR_ONE=1 KR_TWO='a b' krwrap --fps " + kr::State().CommandLine);
    main.Launch->click();
    const std::vector<std::string> expected = {fs::canonical(game).string(),
                                               "krwrap",
                                               "--fps",
                                               (fs::canonical(game) / "quake").string(),
                                               "-sspeed",
                                               "11025",
                                               "-width",
                                               "320",
                                               "-height",
                                               "200",
                                               "-bpp",
                                               "8",
                                               "+exec",
                                               "kr.cfg",
                                               "+map",
                                               "start",
                                               "KR_ONE=1",
                                               "KR_TWO=a b"};
    EXPECT_EQ(WaitForLines(record, expected.size()), expected);
    fs::remove(record);

    main.showNormal();
    options("no-such-wrapper");
    prompts.ExpectError("\"no-such-wrapper\"");
    main.Launch->click();
    EXPECT_TRUE(prompts.Done());
    EXPECT_FALSE(fs::exists(record));

    kr::DestroyForms();
}

// A game that ends at once with a failure brings the window back and says so,
// with its last lines and its log; one that cannot be started at all is said
// at the launch, and the window stays.
TEST(Launch, AGameThatFailsAtOnceBringsTheWindowBackAndSaysSo) {
    kr::test::TempHome home;
    kr::State() = {};
    kr::test::ProcessState restore;
    const fs::path game = home.Dir("Quake");
    fs::create_directories(game / "id1");
    kr::test::WriteBytes(game / "quake",
                         "#!/bin/sh\necho 'Host_Init'\necho 'QUAKE ERROR: couldn'\\''t load gfx.wad'\nexit 1\n");
    fs::permissions(game / "quake", fs::perms::owner_all);

    kr::test::ScriptedPrompts prompts;
    kr::DesktopPrograms outside;
    kr::CreateForms(prompts, outside);
    TMainForm& main = *kr::Forms().MainForm;
    ASSERT_NO_FATAL_FAILURE(FirstStartOn(game, prompts, restore.cwd));

    const std::string log = (home.Root() / "state/kestrune/game.log").string();
    prompts.ExpectMessage("The game \"" + (fs::canonical(game) / "quake").string() +
                          "\" ended within its first seconds, with exit status 1. Its last lines of output:\n\n"
                          "Host_Init\nQUAKE ERROR: couldn't load gfx.wad\n\nIts output is kept in " +
                          log + ".");
    main.Launch->click();
    EXPECT_TRUE(main.isMinimized());
    for (int i = 0; i < 500 && !prompts.Done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(prompts.Done()) << "the failure was not said";
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.isMinimized());

    // A program the system refuses to run (its interpreter is missing).
    kr::test::WriteBytes(game / "quake", "#!/no/such/interpreter\n");
    prompts.ExpectError("The game could not be started: quake ");
    main.Launch->click();
    EXPECT_TRUE(prompts.Done());
    EXPECT_FALSE(main.isMinimized());

    kr::DestroyForms();
}

}  // namespace
