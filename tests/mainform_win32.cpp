// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on Windows, through the prompts script: the first start
// keeps its settings in the registry, with the game folder as Windows writes
// it; the launch starts the game of that folder (a stand-in that records its
// directory and arguments) there; a restart reads it all back; Tamblor's
// window finds that tree healthy and repairs it in the registry.
#include "FileHelpers.h"
#include "FirstStart.h"
#include "LauncherWindows.h"
#include "MainForm.h"
#include "MainFormular.h"
#include "StartupTexts.h"
#include "UserInput.h"
#include "ControlRules.h"
#include "SettingsNames.h"
#include "regunit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <windows.h>

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

const std::string Root = kr::RootKeyPath;

class MainFormOnWindows : public kr::test::LauncherWindows {
protected:
    fs::path gameDir = home.Dir("Games\\Quake");
    fs::path record = home.Root() / "record.txt";

    void SetUp() override {
        fs::create_directories(gameDir / "id1");
        fs::copy_file(KR_RECORDER, gameDir / "QUAKE.EXE");
        kr::test::WriteBytes(gameDir / "readme.txt", "");
        _putenv_s("KR_RECORD", record.string().c_str());
    }
    void TearDown() override {
        LauncherWindows::TearDown();
        _putenv_s("KR_RECORD", "");
        EXPECT_TRUE(prompts.Done()) << prompts.Pending() << " expected prompts did not come";
    }

    void FirstStart(kr::OutsidePrograms& programs) {
        CreateWindows(programs);
        kr::test::ExpectFirstStart(prompts, gameDir.string(), kr::test::PickFirstRow());
        Main().FirstActivation();
        ASSERT_TRUE(prompts.Done());
    }

    // A text value of the store's key path (below the test's branch), read
    // from the registry itself.
    std::string RegistryText(const std::string& keyPath, const std::string& name) const {
        const std::wstring key = home.Branch() + L"\\" + std::wstring(keyPath.begin(), keyPath.end());
        char data[512] = {};
        DWORD size = sizeof data;
        if (RegGetValueA(HKEY_CURRENT_USER, std::string(key.begin(), key.end()).c_str(), name.c_str(), RRF_RT_ANY,
                         nullptr, data, &size) != ERROR_SUCCESS)
            return "(none)";
        return std::string(data, size).substr(0, std::string(data, size).find('\0'));
    }
};

}  // namespace

TEST_F(MainFormOnWindows, FirstStartKeepsItsSettingsInTheRegistry) {
    FirstStart(outside);
    EXPECT_EQ(gameDir.string().find('/'), std::string::npos) << gameDir.string();
    EXPECT_EQ(RegistryText(Root, "QuakeDir"), gameDir.string());
    EXPECT_EQ(RegistryText(Root, "SelectedConfig"), "0");
    EXPECT_EQ(RegistryText(Root + "\\Default settings", "QuakeEXEFile"), "QUAKE.EXE");
    EXPECT_EQ(RegistryText(Root + "\\Default settings", "MapsToInclude"), "start");
    EXPECT_EQ(kr::State().CommandLine, "QUAKE.EXE -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map start");

    // A later start reads them back: no first start again.
    Recreate();
    Main().FirstActivation();
    EXPECT_EQ(kr::State().GameDir, gameDir.string());
    EXPECT_EQ(kr::Text(Main().ConfigSelect), "Default settings");
}

TEST_F(MainFormOnWindows, LaunchStartsTheGameInItsFolderWithTheCommandLine) {
    FirstStart(desktop);
    kr::test::Type(Main().Parameters, "+skill 3");
    Main().show();
    Main().Launch->click();
    const Lines expected = {gameDir.string(), "QUAKE.EXE", "-sspeed", "11025",  "-width", "320",   "-height", "200",
                            "-bpp",           "8",         "+exec",   "kr.cfg", "+map",   "start", "+skill",  "3"};
    EXPECT_EQ(kr::test::WaitForLines(record, expected.size()), expected);
    EXPECT_EQ(RegistryText(Root + "\\Default settings", "AdditionalParameters"), "+skill 3");
}

TEST_F(MainFormOnWindows, TamblorFindsTheFirstStartsTreeHealthyAndRepairsItInTheRegistry) {
    FirstStart(outside);
    const auto settle = [](THauptForm& form) {
        while (form.Working()) {
            QApplication::processEvents();
            QThread::msleep(1);
        }
        QApplication::processEvents();
    };
    {
        kr::test::ScriptedPrompts tamblorPrompts;
        THauptForm form(tamblorPrompts);
        form.show();
        settle(form);
        EXPECT_EQ(form.StatusBar->currentMessage(), "No errors found in registry. Please run Kestrune.");
        EXPECT_FALSE(form.Button2->isEnabled());
    }
    DeleteRegValue(HKEY_LOCAL_MACHINE, Root + "\\Default settings", "GameType");
    EXPECT_EQ(RegistryText(Root + "\\Default settings", "GameType"), "(none)");
    kr::test::ScriptedPrompts tamblorPrompts;
    THauptForm form(tamblorPrompts);
    form.show();
    settle(form);
    ASSERT_TRUE(form.Button2->isEnabled());
    form.Button2->click();  // "Update entries"
    settle(form);
    EXPECT_EQ(RegistryText(Root + "\\Default settings", "GameType"), "0");
    EXPECT_EQ(RegistryText(Root, "QuakeDir"), gameDir.string());  // kept
}
