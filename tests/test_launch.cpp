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

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>

using kr::test::WaitForLines;

namespace fs = std::filesystem;

namespace {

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
    kr::test::ExpectFirstStart(prompts, game.string(), kr::test::PickFirstRow());
    main.show();
    main.FirstActivation();
    ASSERT_TRUE(prompts.Done());
    fs::current_path(restore.cwd);

    // Extra parameters as typed: the blank separates words, quotes group them,
    // and nothing is handed to a shell.
    kr::test::Type(main.Parameters, "+name \"Ranger One\" ;$HOME");
    main.Launch->click();
    EXPECT_TRUE(main.isMinimized());

    const auto lines = WaitForLines(record, 17);
    const std::vector<std::string> expected = {fs::canonical(game).string(),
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

}  // namespace
