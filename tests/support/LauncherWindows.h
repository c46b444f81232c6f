// SPDX-License-Identifier: GPL-3.0-or-later
// A test of the launcher's windows on a fresh temporary home: the prompts
// script, the outside programs recorded (or, for the tests that start real
// programs, the desktop's own), the launcher's state reset. The test writes
// the store it starts from, then creates the windows; they go at the end, and
// the current directory (which the windows change) is put back.
#pragma once

#include "Application.h"
#include "DesktopPrograms.h"
#include "Globals.h"
#include "MainFormular.h"
#include "RecordingOutside.h"
#include "ScriptedPrompts.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kr::test {

class LauncherWindows : public ::testing::Test {
protected:
    TempHome home;
    ScriptedPrompts prompts;
    RecordingOutside outside;
    DesktopPrograms desktop;  // real starts, for the tests that want them
    const std::filesystem::path savedCwd = std::filesystem::current_path();

    // The windows in their order (the main window first), on a reset state.
    TMainForm& CreateWindows() { return CreateWindows(outside); }
    TMainForm& CreateWindows(OutsidePrograms& programs) {
        State() = LauncherState{};
        CreateForms(prompts, programs);
        created_ = true;
        return Main();
    }
    // The program ends without a word (no close, no save) and starts again on
    // the same store: new windows, start-up not yet run.
    TMainForm& Recreate() { return Recreate(outside); }
    TMainForm& Recreate(OutsidePrograms& programs) {
        DestroyForms();
        return CreateWindows(programs);
    }
    TMainForm& Main() { return *Forms().MainForm; }

    void TearDown() override {
        if (created_) DestroyForms();
        std::filesystem::current_path(savedCwd);
    }

private:
    bool created_ = false;
};

}  // namespace kr::test
