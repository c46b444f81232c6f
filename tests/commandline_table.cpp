// SPDX-License-Identifier: GPL-3.0-or-later
// Which arguments make a program of ours a command, and which are Qt's own
// window options that leave the window to open.
#include "ProgramArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool Command(std::vector<const char*> args) {
    args.insert(args.begin(), "kestrune");
    return kr::WantsCommandMode(static_cast<int>(args.size()), args.data());
}

}  // namespace

TEST(ProgramArguments, QtsWindowOptionsOpenTheWindowAnythingElseIsACommand) {
    const struct {
        std::vector<const char*> args;
        bool command;
    } cases[] = {
        {{}, false},
        {{"-style", "fusion"}, false},
        {{"-style=fusion"}, false},
        {{"--style", "fusion"}, false},
        {{"-platform", "xcb", "-reverse"}, false},
        {{"-platform", "wayland", "-stylesheet", "my.qss", "-qwindowtitle", "--list"},
         false},  // a title that looks like ours
        {{"-display", ":1", "-geometry", "640x480+0+0", "-session", "abc", "-widgetcount"}, false},
        {{"--list"}, true},
        {{"--launch", "Default settings"}, true},
        {{"--launch=Default settings"}, true},
        {{"-style", "fusion", "--list"}, true},
        {{"--help"}, true},
        {{"-h"}, true},
        {{"-?"}, true},
        {{"--help-all"}, true},
        {{"-v"}, true},
        {{"--frobnicate"}, true},
        {{"Default settings"}, true},
        {{"-"}, true},
        {{"-style"}, true},      // its value missing: the parser says what is wrong
        {{"-reverse=1"}, true},  // no value for a switch
        {{"-stylish=fusion"}, true},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const char* arg : c.args) shown += std::string(arg) + " ";
        EXPECT_EQ(Command(c.args), c.command) << shown;
    }
}

// The file that "Open with Kestrune" hands over opens the window, which
// installs it; anything else beside it stays a command.
TEST(ProgramArguments, APackFromTheDesktopOpensTheWindow) {
    const struct {
        std::vector<const char*> args;
        std::string pack;
    } cases[] = {
        {{"/home/me/Downloads/AD_v1.ZIP"}, "/home/me/Downloads/AD_v1.ZIP"},
        {{"-style", "fusion", "hall.bsp"}, "hall.bsp"},
        {{"mod.pk3"}, "mod.pk3"},
        {{"x.PAK"}, "x.PAK"},
        {{"readme.txt"}, ""},
        {{".zip"}, ""},
        {{"a.zip", "b.zip"}, ""},
        {{"--install", "a.zip"}, ""},  // the command
        {{"--list", "a.zip"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        std::vector<const char*> args = c.args;
        args.insert(args.begin(), "kestrune");
        EXPECT_EQ(kr::PackFileArgument(static_cast<int>(args.size()), args.data()), c.pack)
            << (c.args.empty() ? "" : c.args.back());
    }
}
