// SPDX-License-Identifier: GPL-3.0-or-later
// Kestrune and Tamblor as commands: the real programs, run by the test on a
// settings tree the test writes, without a display; the recorder stands in
// for the game. And the main window's two context menus.
#include "Application.h"
#include "ControlRules.h"
#include "DesktopEntry.h"
#include "Globals.h"
#include "MainFormular.h"
#include "ProjectInfo.h"
#include "Repair.h"
#include "regunit.h"

#include "FileHelpers.h"
#include "GameData.h"
#include "ProcessState.h"
#include "RecordingOutside.h"
#include "ScriptedPrompts.h"
#include "StoredConfiguration.h"
#include "TempHome.h"
#include "UserInput.h"
#include "test_store_raw.h"
#include "platform/lowercase.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using kr::test::ReadBytes;
using kr::test::WaitForLines;

namespace {

// The status stays -1 when the program could not be started, ran past the time limit or crashed,
// so it cannot be mistaken for an exit code the tests expect.
struct Result {
    int status = -1;
    std::string out, err;
};

// Runs a program as a terminal would, with no display at all. The arguments
// reach it byte for byte, as a shell passes them (also bytes that are not
// UTF-8); a program still running after a minute is killed.
Result RunProgram(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM") environment.push_back(entry);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    Result result;
    if (!out || !err) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fileno(out), 1);
        dup2(fileno(err), 2);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    for (int waited = 0; pid > 0 && waitpid(pid, &status, WNOHANG) == 0; waited += 10) {
        if (waited >= 60000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(10 * 1000);
    }
    if (pid > 0 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    const auto contents = [](FILE* file) {
        std::string text;
        std::rewind(file);
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
        std::fclose(file);
        return text;
    };
    result.out = contents(out);
    result.err = contents(err);
    return result;
}

Result RunProgram(const QString& program, const std::vector<std::string>& args) {
    return RunProgram(program.toStdString(), args);
}

Result Kestrune(const std::vector<std::string>& args) { return RunProgram(std::string(KR_KESTRUNE), args); }
Result Tamblor(const std::vector<std::string>& args) { return RunProgram(std::string(KR_TAMBLOR), args); }

using kr::test::FirstStartValues;
using kr::test::With;
using kr::test::WriteConfig;

// The quotes, the percent sign and the blanks each have a meaning in the Exec line of a desktop
// entry, so this name tests the escaping as well as the lookup.
const std::string kDeathmatch = "Deathmatch \"Pro\" 100%";
const std::string kOddName = "Server \xc3\x9cn\xc3\xaf $HOME 'x' (a;b)";

// What the Deathmatch configuration composes to, and the words the game gets:
// a client game reaches its server by its whole name and starts no map.
const std::string kDeathmatchLine =
    "quake -nocdaudio -nosound -game ctf -width 1024 -height 768 -bpp 16 +connect de.quakeservers-united.org "
    "-udpport 26001 +exec kr.cfg -heapsize 32000 +skill \"3\"";
const std::vector<std::string> kDeathmatchWords = {"quake",
                                                   "-nocdaudio",
                                                   "-nosound",
                                                   "-game",
                                                   "ctf",
                                                   "-width",
                                                   "1024",
                                                   "-height",
                                                   "768",
                                                   "-bpp",
                                                   "16",
                                                   "+connect",
                                                   "de.quakeservers-united.org",
                                                   "-udpport",
                                                   "26001",
                                                   "+exec",
                                                   "kr.cfg",
                                                   "-heapsize",
                                                   "32000",
                                                   "+skill",
                                                   "3"};

class Commands : public ::testing::Test {
public:
    // The window's program list makes the game folder the current folder (as
    // the file list of Windows does), and the folder goes with the temporary
    // home: each test gets back the current folder it began in.
    fs::path cwd = fs::current_path();
    kr::test::TempHome home;
    fs::path game, record, applications;

    void SetUp() override {
        game = home.Dir("My Games/Quake");
        fs::create_directories(game / "id1");
        fs::copy_file(KR_RECORDER, game / "quake");
        record = home.Root() / "record.txt";
        setenv("KR_RECORD", record.c_str(), 1);
        setenv("XDG_DATA_HOME", (home.Root() / "data").c_str(), 1);
        applications = home.Root() / "data/applications";
    }
    void TearDown() override {
        kr::DestroyForms();
        unsetenv("XDG_DATA_HOME");
        unsetenv("KR_RECORD");
        unsetenv("KR_RECORD_ENV");  // the variables a test asked the recorder to write
        fs::current_path(cwd);
    }

    // The programs see the tree only once this process lets go of the file.
    void CloseStore() { kr::UseRegistryFile(kr::DefaultRegistryFile()); }

    // A tree with configurations of every kind; the second one selected.
    void SeedVaried() {
        WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "QuakeDir", game.string());
        WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "SelectedConfig", "1");
        WriteConfig("Default settings", FirstStartValues());
        WriteConfig(kDeathmatch, With(FirstStartValues(), {{"GameType", "1"},
                                                           {"ServerIPAdress", "de.quakeservers-united.org:26001"},
                                                           {"NOSound", "True"},
                                                           {"NOCDAudio", "True"},
                                                           {"PatchSubPath", "ctf"},
                                                           {"AdditionalParameters", "-heapsize 32000 +skill \"3\""},
                                                           {"MapsToInclude", "dm4"},
                                                           {"Resolution", "7"},
                                                           {"BitsPerPixel", "1"}}));
        WriteConfig(kOddName, With(FirstStartValues(), {{"GameType", "2"},
                                                        {"ServerType", "0"},
                                                        {"NumOfPlayers", "14"},
                                                        {"NOJoystick", "True"},
                                                        {"SoundQuality", "3"},
                                                        {"Resolution", "5"},
                                                        {"BitsPerPixel", "2"},
                                                        {"MapsToInclude", ""}}));
        WriteConfig("client without dot", With(FirstStartValues(), {{"GameType", "1"},
                                                                    {"ServerIPAdress", "server:2600123"},
                                                                    {"SoundQuality", "0"},
                                                                    {"PatchSubPath", "my mod"}}));
        // Indexes outside their lists: no game type; a server without its type and count.
        WriteConfig("odd indexes", With(FirstStartValues(), {{"GameType", "7"}, {"ServerType", "9"}}));
        WriteConfig("server odd",
                    With(FirstStartValues(), {{"GameType", "2"}, {"ServerType", "9"}, {"NumOfPlayers", "-1"}}));
    }

    // Walks the subkeys by index until an empty name marks the end, which gives the names in the
    // store's own order.
    std::vector<std::string> StoredNames() {
        std::vector<std::string> names;
        for (int i = 0;; ++i) {
            std::string name = GetSubKeyName(HKEY_LOCAL_MACHINE, kr::RootKeyPath, i);
            if (name.empty()) return names;
            names.push_back(name);
        }
    }

    // The main window after a start-up that asks nothing.
    TMainForm& StartWindow(kr::test::ScriptedPrompts& prompts, kr::test::RecordingOutside& outside) {
        // The state is global to the process, so whatever an earlier test left in it has to be
        // cleared before the forms are made.
        kr::State() = {};
        kr::CreateForms(prompts, outside);
        TMainForm& form = *kr::Forms().MainForm;
        form.FirstActivation();
        // If the start-up had stopped early, for instance over the game directory, the checks that
        // follow would be looking at a window without settings.
        EXPECT_TRUE(kr::State().SettingsReady);
        EXPECT_TRUE(prompts.errors.empty());
        return form;
    }
};

TEST_F(Commands, ListShowsTheNamesInTheStoresOrderAndMarksTheSelected) {
    SeedVaried();
    CloseStore();
    const Result r = Kestrune({"--list"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Subkeys are listed in case-insensitive name order, as the window lists them.
    EXPECT_EQ(r.out, "  client without dot\n"
                     "* Deathmatch \"Pro\" 100%\n"
                     "  Default settings\n"
                     "  odd indexes\n"
                     "  server odd\n"
                     "  " +
                         kOddName + "\n");
}

// Every configuration composed both ways: by --print-command, and by the main
// window after switching to it and composing as its launch does.
TEST_F(Commands, PrintCommandComposesEveryConfigurationAsTheWindowDoes) {
    SeedVaried();
    const std::vector<std::string> names = StoredNames();
    CloseStore();
    std::map<std::string, std::string> printed;
    for (const std::string& name : names) {
        const Result r = Kestrune({"--print-command", name});
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
        printed[name] = r.out.substr(0, r.out.size() - 1);
    }
    EXPECT_EQ(printed["Default settings"], "quake -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map start");
    EXPECT_EQ(printed[kDeathmatch], kDeathmatchLine);
    EXPECT_EQ(printed["client without dot"],
              "quake -sspeed 8000 -game \"my mod\" -width 320 -height 200 -bpp 8 +connect server -udpport 26001 "
              "+exec kr.cfg");
    EXPECT_EQ(Kestrune({"--print-command", "DEATHMATCH \"pro\" 100%"}).out, kDeathmatchLine + "\n");

    kr::test::ScriptedPrompts prompts;
    kr::test::RecordingOutside outside;
    TMainForm& form = StartWindow(prompts, outside);
    ASSERT_EQ(form.ConfigSelect->count(), static_cast<int>(names.size()));
    for (int i = 0; i < form.ConfigSelect->count(); ++i) {
        kr::test::Pick(form.ConfigSelect, i);
        form.ComposeCommandLine();
        const std::string name = kr::Text(form.ConfigSelect);
        EXPECT_EQ(kr::State().CommandLine, printed.at(name)) << name;
    }
    EXPECT_TRUE(prompts.errors.empty());
}

TEST_F(Commands, LaunchStartsTheGameInItsDirectoryAndChangesNothing) {
    SeedVaried();
    CloseStore();
    // The bytes are taken after CloseStore, when this process has finished writing, so a later
    // difference comes from the program.
    const std::string before = ReadBytes(home.StoreFile());
    const Result r = Kestrune({"--launch", "deathmatch \"PRO\" 100%"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    // The command does not wait for the game, so the record may appear after it has ended. One
    // line for the directory and 23 for the words make 24.
    const std::vector<std::string> lines = WaitForLines(record, 1 + kDeathmatchWords.size());
    ASSERT_EQ(lines.size(), 1 + kDeathmatchWords.size());
    // The record holds the working directory as the system resolves it, so links in the temporary
    // path must be resolved on this side too.
    EXPECT_EQ(lines[0], fs::canonical(game).string());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), kDeathmatchWords);
    EXPECT_EQ(ReadBytes(home.StoreFile()), before);
}

// A game folder with names in upper case, as Steam ships "id1/PAK0.PAK": the
// first --launch makes the view of lower-case names, says so on standard
// error and starts the game in it; the next launch uses the view and says
// nothing.
TEST_F(Commands, LaunchSaysOnceThatItMadeALowerCaseView) {
    kr::test::WriteBytes(game / "id1/PAK0.PAK", "PACK");
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "QuakeDir", game.string());
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "SelectedConfig", "0");
    WriteConfig("Steam", FirstStartValues());
    CloseStore();
    const std::string view = kr::platform::LowerCaseViewFolder(game.string());
    ASSERT_FALSE(fs::exists(view));

    const Result first = Kestrune({"--launch", "Steam"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "kestrune: " + kr::platform::LowerCaseViewMessage(game.string(), view) + "\n");
    EXPECT_TRUE(fs::is_symlink(fs::path(view) / "id1/pak0.pak"));
    std::vector<std::string> lines = WaitForLines(record, 2);
    ASSERT_FALSE(lines.empty()) << "the game was not started";
    EXPECT_EQ(lines[0], fs::canonical(view).string());

    fs::remove(record);
    const Result second = Kestrune({"--launch", "Steam"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err, "");
    lines = WaitForLines(record, 2);
    ASSERT_FALSE(lines.empty()) << "the game was not started";
    EXPECT_EQ(lines[0], fs::canonical(view).string());
}

// --launch watches the game's first seconds as the window does: a failure is
// said on standard error (status 1); a game that runs on outlives the
// command and keeps writing its log.
TEST_F(Commands, LaunchSaysAGameThatFailsAtOnceAndLeavesOneThatRuns) {
    SeedVaried();
    CloseStore();
    const std::string log = (home.Root() / "state/kestrune/game.log").string();
    kr::test::WriteBytes(game / "quake", "#!/bin/sh\necho 'QUAKE ERROR: no pak0.pak' >&2\nexit 2\n");
    Result r = Kestrune({"--launch", "Default settings"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "kestrune: The game \"" + (fs::canonical(game) / "quake").string() +
                         "\" ended within its first seconds, with exit status 2. Its last lines of output:\n\n"
                         "QUAKE ERROR: no pak0.pak\n\nIts output is kept in " +
                         log + ".\n");

    const fs::path go = home.Root() / "go", done = home.Root() / "done";
    kr::test::WriteBytes(game / "quake", "#!/bin/sh\necho begin\nwhile [ ! -e '" + go.string() +
                                             "' ]; do sleep 0.05; done\necho after kestrune\ntouch '" + done.string() +
                                             "'\nexit 4\n");
    r = Kestrune({"--launch", "Default settings"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    kr::test::WriteBytes(go, "");
    for (int i = 0; i < 200 && !fs::exists(done); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(done)) << "the game did not outlive the command";
    std::string text;
    for (int i = 0; i < 100 && !text.ends_with("after kestrune\n"); ++i) {
        text = ReadBytes(log);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(text,
              "quake -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map start\n\nbegin\nafter kestrune\n");
}

// --launch, and so each shortcut, writes the console script first, from the
// launched configuration's own values: its player, its server's name for a
// server game, then EXTRA.CFG's lines. A link at the script's name stops it.
TEST_F(Commands, LaunchWritesTheScriptOfTheLaunchedConfiguration) {
    SeedVaried();
    WriteConfig("Ranger", With(FirstStartValues(), {{"PlayerName", "Ranger\nquit"},
                                                    {"PlayerColor1", "4"},
                                                    {"PlayerColor2", "13"},
                                                    {"MLook", "True"}}));
    WriteConfig(kOddName, With(FirstStartValues(), {{"GameType", "2"}, {"ServerName", "Frag Hall"}}));
    kr::test::WriteBytes(game / "EXTRA.CFG", "bind q +jump\n");
    CloseStore();
    const fs::path script = game / "id1/kr.cfg";
    ASSERT_FALSE(fs::exists(script));

    struct Case {
        std::string name, script;
    };
    const Case cases[] = {
        {"ranger", "name Ranger quit\r\ncolor 4 13\r\n+MLook\r\nbind q +jump\r\n"},
        {kOddName, "name Quaker\r\ncolor 0 0\r\nhostname \"Frag Hall\"\r\nbind q +jump\r\n"},
        {"Default settings", "name Quaker\r\ncolor 0 0\r\nbind q +jump\r\n"},
    };
    for (const Case& c : cases) {
        fs::remove(record);
        const Result r = Kestrune({"--launch", c.name});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(WaitForLines(record, 2).empty()) << c.name << ": the game was not started";
        EXPECT_EQ(ReadBytes(script), c.script) << c.name;
    }

    const fs::path own = home.Root() / "notes.txt";
    kr::test::WriteBytes(own, "my own notes\n");
    fs::remove(script);
    fs::create_symlink(own, script);
    fs::remove(record);
    const Result r = Kestrune({"--launch", "Ranger"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kestrune: Cannot write the console script " + fs::canonical(game).string() +
                         "/id1/kr.cfg: it is a link.\n");
    EXPECT_EQ(ReadBytes(own), "my own notes\n");
    EXPECT_TRUE(fs::is_symlink(script));
    EXPECT_FALSE(fs::exists(record)) << "nothing is started";
}

// Each wrong use: one line on standard error, a non-zero status, nothing on
// standard output, no game started, and the store file as it was, byte for byte.
TEST_F(Commands, BadUseSaysWhyInOneLineAndChangesNothing) {
    const struct Case {
        const char* what;
        std::vector<std::string> args;
        std::function<void(Commands&)> damage;
        int status;
        std::vector<std::string> parts;  // the message holds each
    } cases[] = {
        {"unknown name", {"--launch", "Nope"}, {}, 1, {"no configuration named \"Nope\""}},
        {"unknown name to print", {"--print-command", "Nope"}, {}, 1, {"\"Nope\""}},
        {"unknown name for a shortcut", {"--create-shortcut", "Nope"}, {}, 1, {"\"Nope\""}},
        {"a bare name", {"Default settings"}, {}, 2, {"unexpected argument 'Default settings'"}},
        {"two actions", {"--list", "--launch", "Default settings"}, {}, 2, {"exactly one of"}},
        {"an unknown option", {"--frobnicate"}, {}, 2, {"frobnicate"}},
        {"a missing name", {"--launch"}, {}, 2, {"launch"}},
        {"no number",
         {"--print-command", "Default settings"},
         [](Commands&) {
             WriteConfig("Default settings", {{"Resolution", "abc"}});
         },
         1,
         {"\"Resolution\"", "'abc'", "Default settings"}},
        {"no number, launched",
         {"--launch", "Default settings"},
         [](Commands&) {
             WriteConfig("Default settings", {{"PlayerColor2", ""}});
         },
         1,
         {"\"PlayerColor2\"", "missing"}},
        {"an index outside the list",
         {"--launch", "Default settings"},
         [](Commands&) {
             WriteConfig("Default settings", {{"SoundQuality", "12"}});
         },
         1,
         {"\"SoundQuality\"", "'12'", "none of its choices"}},
        {"a selection that is no number",
         {"--list"},
         [](Commands&) { WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "SelectedConfig", "first"); },
         1,
         {"\"SelectedConfig\"", "'first'"}},
        {"the game directory gone",
         {"--launch", "Default settings"},
         [](Commands& t) {
             WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "QuakeDir", (t.game / "gone").string());
         },
         1,
         {"game directory", "no longer exists"}},
        {"a patch directory no command line can pass",
         {"--print-command", "Default settings"},
         [](Commands&) {
             WriteConfig("Default settings", {{"PatchSubPath", "q\"uote"}});
         },
         1,
         {"\"PatchSubPath\"", "\"q\"uote\" holds a double quote"}},
        {"a map that would run a command of its own",
         {"--print-command", "Default settings"},
         [](Commands&) {
             WriteConfig("Default settings", {{"MapsToInclude", "start;quit"}});
         },
         1,
         {"\"MapsToInclude\"", "\"start;quit\" holds a ';'"}},
        {"the same, launched",
         {"--launch", "Default settings"},
         [](Commands&) {
             WriteConfig("Default settings", {{"PatchSubPath", "q\"uote"}});
         },
         1,
         {"\"PatchSubPath\"", "double quote"}},
        {"the executable gone",
         {"--launch", "Default settings"},
         [](Commands&) {
             WriteConfig("Default settings", {{"QuakeEXEFile", "winquake"}});
         },
         1,
         {"\"winquake\"", "no longer exists"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SeedVaried();
        if (c.damage) c.damage(*this);
        CloseStore();
        const std::string before = ReadBytes(home.StoreFile());
        const Result r = Kestrune(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("kestrune: ", 0), 0u) << r.err;
        for (const std::string& part : c.parts) EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes(home.StoreFile()), before);
        EXPECT_FALSE(fs::exists(record));
        EXPECT_FALSE(fs::exists(applications));
        fs::remove(home.StoreFile());
    }
}

TEST_F(Commands, WithoutSettingsOrWithADamagedStoreNothingIsDone) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"--list"}, {"--launch", "Default settings"}}) {
        const Result r = Kestrune(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "kestrune: No settings yet: start Kestrune once to set up the game directory.\n");
        EXPECT_FALSE(fs::exists(home.StoreFile()));
    }
    const Result check = Tamblor({"--check"});
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out, "No entries found in registry. Run Kestrune to create new.\n");

    const std::string damaged =
        "This is no settings file, only words that fill the room of a file header." + std::string(200, 'x');
    kr::test::WriteBytes(home.StoreFile(), damaged);
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--list"}, {"--print-command", "Default settings"}}) {
        const Result r = Kestrune(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(home.StoreFile().string()), std::string::npos) << r.err;
    }
    const Result broken = Tamblor({"--check"});
    EXPECT_EQ(broken.status, 2);
    EXPECT_EQ(broken.out, "");
    EXPECT_NE(broken.err.find(home.StoreFile().string()), std::string::npos) << broken.err;
    EXPECT_EQ(ReadBytes(home.StoreFile()), damaged);
}

// A game directory holding only the data: the game is an engine of the system
// found on PATH by its bare name, or a program given by its full path; the
// command and the shortcut run by GLib's desktop-entry launcher both start it.
TEST_F(Commands, LaunchAndShortcutStartAnEngineOfTheSystemOrAProgramByItsFullPath) {
    kr::test::ProcessState restore;
    const fs::path data = home.Dir("Quake Data");
    fs::create_directories(data / "id1");
    const fs::path bin = home.Dir("bin");
    fs::copy_file(KR_RECORDER, bin / "quakespasm");
    const fs::path fullPath = home.Dir("opt/my quake") / "my-engine";
    fs::copy_file(KR_RECORDER, fullPath);
    setenv("PATH", (bin.string() + ":" + restore.path).c_str(), 1);
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "QuakeDir", data.string());
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "SelectedConfig", "0");
    WriteConfig("System engine", With(FirstStartValues(), {{"QuakeEXEFile", "quakespasm"}}));
    WriteConfig("Full path", With(FirstStartValues(), {{"QuakeEXEFile", fullPath.string()}}));
    CloseStore();
    const std::vector<std::string> options = {"-sspeed", "11025", "-width", "320",    "-height", "200",
                                              "-bpp",    "8",     "+exec",  "kr.cfg", "+map",    "start"};
    const auto expectStarted = [&](const std::string& program) {
        std::vector<std::string> lines = WaitForLines(record, 2 + options.size());
        ASSERT_EQ(lines.size(), 2 + options.size());
        EXPECT_EQ(lines[0], fs::canonical(data).string());
        EXPECT_EQ(fs::path(lines[1]).filename(), fs::path(program).filename());
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), options);
        fs::remove(record);
    };
    for (const auto& [name, program] :
         {std::pair{"System engine", std::string("quakespasm")}, std::pair{"Full path", fullPath.string()}}) {
        SCOPED_TRACE(name);
        const Result r = Kestrune({"--launch", name});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        expectStarted(program);
    }

    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty()) GTEST_SKIP() << "gio missing (scripts/deps.sh installs libglib2.0-bin)";
    for (const auto& [name, program] :
         {std::pair{"System engine", std::string("quakespasm")}, std::pair{"Full path", fullPath.string()}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Kestrune({"--create-shortcut", name}).status, 0);
        const Result launched = RunProgram(gio, {"launch", (applications / kr::ShortcutFileName(name)).string()});
        EXPECT_EQ(launched.status, 0) << launched.err;
        expectStarted(program);
    }
}

// A configuration's launch options: --print-command shows the variables and
// the wrapper before the engine's line as a shell reads them; --launch and a
// shortcut start the wrapper (a recorder on PATH) with its words, the engine
// by its path and the options, in the game folder, with the variables set. A
// wrapper that is not installed is said.
TEST_F(Commands, LaunchOptionsWrapTheGameFromLaunchAndShortcut) {
    kr::test::ProcessState restore;
    const fs::path data = home.Dir("Quake Data");
    fs::create_directories(data / "id1");
    const fs::path bin = home.Dir("bin");
    fs::copy_file(KR_RECORDER, bin / "quakespasm");
    fs::copy_file(KR_RECORDER, bin / "krwrap");
    setenv("PATH", (bin.string() + ":" + restore.path).c_str(), 1);
    setenv("KR_RECORD_ENV", "KR_ONE,KR_TWO", 1);
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "QuakeDir", data.string());
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "SelectedConfig", "0");
    WriteConfig("Wrapped", With(FirstStartValues(), {{"QuakeEXEFile", "quakespasm"},
                                                     {"LaunchPrefix", "krwrap --fps"},
                                                     {"Environment", "KR_ONE=1 \"KR_TWO=a b\""}}));
    WriteConfig("Missing wrapper",
                With(FirstStartValues(), {{"QuakeEXEFile", "quakespasm"}, {"LaunchPrefix", "no-such-wrapper"}}));
    const fs::path plusBin = home.Dir("bin+x");
    fs::copy_file(KR_RECORDER, plusBin / "vkquake");
    setenv("PATH", (bin.string() + ":" + plusBin.string() + ":" + restore.path).c_str(), 1);
    WriteConfig("Plus folder", With(FirstStartValues(), {{"QuakeEXEFile", "vkquake"}, {"LaunchPrefix", "krwrap"}}));
    CloseStore();
    const std::string line = "quakespasm -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map start";
    EXPECT_EQ(Kestrune({"--print-command", "Wrapped"}).out, "KR_ONE=1 KR_TWO='a b' krwrap --fps " + line + "\n");

    const std::vector<std::string> expected = {fs::canonical(data).string(),
                                               "krwrap",
                                               "--fps",
                                               (bin / "quakespasm").string(),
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
    const Result r = Kestrune({"--launch", "Wrapped"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(WaitForLines(record, expected.size()), expected);
    fs::remove(record);

    const Result missing = Kestrune({"--launch", "Missing wrapper"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("\"no-such-wrapper\""), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("not installed"), std::string::npos) << missing.err;

    // Inside the wrapper the engine would be given its whole path, whose '+'
    // it reads as a console command: nothing is started.
    const Result plus = Kestrune({"--launch", "Plus folder"});
    EXPECT_EQ(plus.status, 1);
    EXPECT_EQ(plus.err, "kestrune: The setting \"QuakeEXEFile\" of configuration \"Plus folder\": The game "
                        "executable's path \"" +
                            (plusBin / "vkquake").string() +
                            "\" holds a '+', which the engine reads as the start of a console command (the launch "
                            "prefix gives the game its whole path). Rename the folder, or start the game without a "
                            "launch prefix.\n");
    EXPECT_FALSE(fs::exists(record)) << "nothing is started";

    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty()) GTEST_SKIP() << "gio missing (scripts/deps.sh installs libglib2.0-bin)";
    ASSERT_EQ(Kestrune({"--create-shortcut", "Wrapped"}).status, 0);
    const Result launched = RunProgram(gio, {"launch", (applications / kr::ShortcutFileName("Wrapped")).string()});
    EXPECT_EQ(launched.status, 0) << launched.err;
    EXPECT_EQ(WaitForLines(record, expected.size()), expected);
}

// The shortcut's Exec line run by GLib's own desktop-entry launcher, as a
// desktop runs it: the game gets the configuration's command line.
TEST_F(Commands, ShortcutIsReplacedNotDuplicatedAndLaunchesItsConfiguration) {
    SeedVaried();
    CloseStore();
    const std::string before = ReadBytes(home.StoreFile());
    // The name is given in another case, yet the file must be named after the stored spelling.
    // Otherwise the second call below would add a second shortcut.
    const Result first = Kestrune({"--create-shortcut", "deathmatch \"pro\" 100%"});
    ASSERT_EQ(first.status, 0) << first.err;
    const fs::path entry = applications / kr::ShortcutFileName(kDeathmatch);
    EXPECT_EQ(first.out, "Created " + entry.string() + "\n");
    const Result again = Kestrune({"--create-shortcut", kDeathmatch});
    ASSERT_EQ(again.status, 0) << again.err;
    // Two calls for one configuration must leave one entry, whichever spelling was typed.
    EXPECT_EQ(std::distance(fs::directory_iterator(applications), fs::directory_iterator()), 1);
    const std::string text = ReadBytes(entry);
    // The newlines on both sides make sure that this is the whole line and not part of a longer
    // name.
    EXPECT_NE(text.find("\nName=Quake: " + kDeathmatch + "\n"), std::string::npos) << text;
    EXPECT_EQ(ReadBytes(home.StoreFile()), before);

    ASSERT_EQ(Kestrune({"--create-shortcut", kOddName}).status, 0);
    const fs::path odd = applications / kr::ShortcutFileName(kOddName);
    ASSERT_TRUE(fs::exists(odd));

    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    const QString gio = QStandardPaths::findExecutable("gio");
    // The checks above need no outside tools and have run by now. The rest needs both of them.
    if (validator.isEmpty() || gio.isEmpty())
        GTEST_SKIP() << "desktop-file-validate or gio missing (scripts/deps.sh installs them)";
    for (const fs::path& file : {entry, odd}) {
        const Result valid = RunProgram(validator, {file.string()});
        EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
        // The validator reports warnings with status 0 as well, so its output has to be empty too.
        EXPECT_EQ(valid.out + valid.err, "");
    }
    const Result launched = RunProgram(gio, {"launch", entry.string()});
    EXPECT_EQ(launched.status, 0) << launched.err;
    std::vector<std::string> lines = WaitForLines(record, 1 + kDeathmatchWords.size());
    ASSERT_EQ(lines.size(), 1 + kDeathmatchWords.size());
    // The launcher is started from the test's directory, so the game's directory must come from
    // the configuration.
    EXPECT_EQ(lines[0], fs::canonical(game).string());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), kDeathmatchWords);

    // The odd name's blanks, quotes, $, ( and ; reach --launch unchanged: the
    // game starts with that configuration's line (a dedicated server for 16).
    fs::remove(record);
    // The record was removed before this, so the lines read next belong to the odd name and not to
    // the Deathmatch launch.
    EXPECT_EQ(RunProgram(gio, {"launch", odd.string()}).status, 0);
    lines = WaitForLines(record, 15);
    ASSERT_GE(lines.size(), 15u);
    EXPECT_EQ(lines[1], "quake");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "-dedicated"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "16"), lines.end());
    EXPECT_EQ(ReadBytes(home.StoreFile()), before);
}

// A name that is not UTF-8 (another tool wrote it) is printed by --list as
// it is stored, and that name given back, byte for byte, names the
// configuration for --print-command and --launch.
TEST_F(Commands, ANameThatIsNotUtf8WorksAsListPrintsIt) {
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "QuakeDir", game.string());
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "SelectedConfig", "0");
    const std::string latin1 = "Caf\xe9 \xc0 la carte";
    WriteConfig(latin1, With(FirstStartValues(), {{"MapsToInclude", "e2m1"}}));
    WriteConfig("Cafe", FirstStartValues());
    CloseStore();
    const Result list = Kestrune({"--list"});
    ASSERT_EQ(list.status, 0) << list.err;
    std::istringstream lines(list.out);
    std::vector<std::string> listed;
    for (std::string line; std::getline(lines, line);) listed.push_back(line.substr(2));
    ASSERT_EQ(listed, (std::vector<std::string>{"Cafe", latin1}));

    const Result printed = Kestrune({"--print-command", listed[1]});
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, "quake -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map e2m1\n");
    const Result launched = Kestrune({"--launch", listed[1]});
    EXPECT_EQ(launched.status, 0) << launched.err;
    const std::vector<std::string> words = WaitForLines(record, 11);
    EXPECT_NE(std::find(words.begin(), words.end(), "e2m1"), words.end());
}

// Another program holding the settings locked (a repair tool, a backup): the
// commands wait a few seconds, not the window's half minute, and say so.
TEST_F(Commands, ALockedStoreIsSaidWithinAFewSeconds) {
    SeedVaried();
    CloseStore();
    kr::test::RawStore other(home.StoreFile().string());
    other.Exec("PRAGMA locking_mode = EXCLUSIVE");
    other.Exec("BEGIN EXCLUSIVE");
    other.Exec("UPDATE value SET type = type WHERE rowid = 1");
    const struct {
        Result result;
        int status;
    } runs[] = {{Kestrune({"--list"}), 1},
                {Kestrune({"--print-command", "Default settings"}), 1},
                {Tamblor({"--check"}), 2}};
    for (const auto& run : runs) {
        EXPECT_EQ(run.result.status, run.status) << run.result.err;
        EXPECT_NE(run.result.err.find(home.StoreFile().string() +
                                      " cannot be used: another program holds it locked (waited 3 seconds)"),
                  std::string::npos)
            << run.result.err;
        EXPECT_EQ(run.result.out, "");
    }
    other.Exec("ROLLBACK");
}

// Random bytes amid an index page: the reads that use the index only find
// fewer values (a check that believed them said "There are entries missing"
// and ended with 1), but the file is damaged. The commands say that it
// cannot be read (tamblor --check with 2, as for the other damaged files),
// and nothing changes it.
TEST_F(Commands, AStoreDamagedInsideCannotBeRead) {
    {
        kr::StoreTransaction scope(kr::StoreTransaction::Writing);
        WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "QuakeDir", game.string());
        WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "SelectedConfig", "0");
        for (int i = 0; i < 40; ++i)
            for (const kr::ConfigValue& row : kr::ConfigValues)
                WriteRegString(HKEY_LOCAL_MACHINE, kr::ConfigurationKeyPath("Configuration " + std::to_string(i)),
                               row.name, "0");
    }
    CloseStore();
    kr::test::DamageAnIndexPage(home.StoreFile());
    const std::string damaged = ReadBytes(home.StoreFile());
    const Result check = Tamblor({"--check"});
    EXPECT_EQ(check.status, 2) << check.out;
    EXPECT_EQ(check.out, "");
    EXPECT_NE(check.err.find(home.StoreFile().string() + " cannot be used: it is damaged"), std::string::npos)
        << check.err;
    for (const auto& args : std::vector<std::vector<std::string>>{{"--list"}, {"--print-command", "Configuration 0"}}) {
        const Result r = Kestrune(args);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find("it is damaged"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadBytes(home.StoreFile()), damaged);
}

// Names the window accepts, or another tool wrote, that a desktop entry or a
// file name cannot hold as they are: control characters, bytes that are not
// UTF-8, and names too long for a file name once escaped. Each shortcut is valid, launches its own configuration, and
// carries TryExec, so it leaves the menus once the program is gone.
TEST_F(Commands, ShortcutsOfUnusualNamesAreValidAndLaunch) {
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "QuakeDir", game.string());
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "SelectedConfig", "0");
    std::string japanese;
    for (int i = 0; i < 29; ++i) japanese += "\xe6\x97\xa5";
    const std::vector<std::string> names = {std::string("ctl \x01 del \x7f esc \x1b bel \x07"), std::string(200, 'q'),
                                            japanese, std::string("Caf\xe9 (written by another tool)")};
    for (std::size_t i = 0; i < names.size(); ++i)
        WriteConfig(names[i], With(FirstStartValues(), {{"MapsToInclude", "e1m" + std::to_string(i + 1)}}));
    CloseStore();
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    const QString gio = QStandardPaths::findExecutable("gio");
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(i);
        const Result created = Kestrune({"--create-shortcut", names[i]});
        ASSERT_EQ(created.status, 0) << created.err;
        const fs::path entry = applications / kr::ShortcutFileName(names[i]);
        ASSERT_TRUE(fs::exists(entry));
        EXPECT_LE(entry.filename().string().size(), 128u);
        EXPECT_NE(ReadBytes(entry).find("\nTryExec=" + std::string(KR_KESTRUNE) + "\n"), std::string::npos);
        if (validator.isEmpty() || gio.isEmpty()) continue;
        const Result valid = RunProgram(validator, {entry.string()});
        EXPECT_EQ(valid.status, 0) << valid.out << valid.err;
        EXPECT_EQ(valid.out + valid.err, "");
        fs::remove(record);
        const Result launched = RunProgram(gio, {"launch", entry.string()});
        EXPECT_EQ(launched.status, 0) << launched.err;
        const std::vector<std::string> lines = WaitForLines(record, 6);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "e1m" + std::to_string(i + 1)), lines.end());
    }
    if (validator.isEmpty() || gio.isEmpty())
        GTEST_SKIP() << "desktop-file-validate or gio missing (scripts/deps.sh installs them)";

    // Without the program the entry is not shown or started.
    const fs::path gone = applications / "kestrune-gone.desktop";
    std::string text = ReadBytes(applications / kr::ShortcutFileName(names[1]));
    for (std::size_t at; (at = text.find(KR_KESTRUNE)) != std::string::npos;)
        text.replace(at, std::string(KR_KESTRUNE).size(), (home.Root() / "uninstalled/kestrune").string());
    kr::test::WriteBytes(gone, text);
    EXPECT_NE(RunProgram(gio, {"launch", gone.string()}).status, 0);
}

TEST_F(Commands, WindowMenusWriteTheShortcutAndCopyTheWholeCommandLine) {
    SeedVaried();
    kr::test::ScriptedPrompts prompts;
    kr::test::RecordingOutside outside;
    TMainForm& form = StartWindow(prompts, outside);
    // The window must open with the stored selection, since both menus act on the configuration
    // shown.
    ASSERT_EQ(kr::Text(form.ConfigSelect), kDeathmatch);

    // The menus come up where the user clicks with the right button.
    emit form.ConfigSelect->customContextMenuRequested(QPoint(4, 4));
    EXPECT_TRUE(form.ConfigSelectMenu->isVisible());
    EXPECT_TRUE(form.CreateShortcutItem->isEnabled());
    // An open popup menu takes the mouse and keyboard, so it is closed before the next one is
    // asked for.
    form.ConfigSelectMenu->hide();
    emit form.Exec->customContextMenuRequested(QPoint(4, 4));
    EXPECT_TRUE(form.ExecMenu->isVisible());
    form.ExecMenu->hide();

    const fs::path entry = applications / kr::ShortcutFileName(kDeathmatch);
    // The expected message is announced before the action is triggered, because it is shown while
    // trigger() is still running.
    prompts.ExpectMessage("The desktop shortcut \"Quake: " + kDeathmatch + "\" is written to " + entry.string());
    form.CreateShortcutItem->trigger();
    EXPECT_TRUE(prompts.Done());
    // In the file each inner quote has two backslashes before it. Reading the entry's value turns
    // them into one, and the quoting rules of Exec then turn backslash and quote into a quote. The
    // doubled percent sign stands for a single one, as a lone one would begin a field code.
    EXPECT_NE(ReadBytes(entry).find(" --launch \"Deathmatch \\\\\"Pro\\\\\" 100%%\"\n"), std::string::npos);

    // The test is worth something only with a line longer than the status bar shows; a short one
    // would be copied whole either way.
    ASSERT_GT(kr::State().CommandLine.size(), 63u);  // the status bar shows only part of it
    form.CopyCommandLineItem->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), kDeathmatchLine);
    EXPECT_TRUE(prompts.errors.empty());
}

namespace {

// Every path below root, folders ending in '/'.
std::set<std::string> Tree(const fs::path& root) {
    std::set<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        paths.insert(entry.path().lexically_relative(root).generic_string() + (entry.is_directory() ? "/" : ""));
    return paths;
}

}  // namespace

// A mixed-case mod zip and a map zip installed from the command line: each
// gets a folder and a configuration, made from the selected one, that
// launches it with its start map; a hostile archive changes nothing; the
// uninstall leaves the game folder as it was.
TEST_F(Commands, InstallMakesAConfigurationThatLaunchesThePackAndUninstallUndoesIt) {
    using kr::test::Map;
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "QuakeDir", game.string());
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "SelectedConfig", "0");
    WriteConfig("Default settings", With(FirstStartValues(), {{"NOSound", "True"}, {"SavedGame", "s1"}}));
    CloseStore();
    const fs::path downloads = home.Dir("Downloads");
    kr::test::WriteBytes(downloads / "AD_v1.ZIP", kr::test::Pk3Bytes({{"AD/PROGS.DAT", "code"},
                                                                      {"AD/Maps/START.bsp", Map("Start")},
                                                                      {"AD/Maps/AD_E1M1.BSP", Map("Tears")}}));
    kr::test::WriteBytes(downloads / "hos.zip",
                         kr::test::Pk3Bytes({{"HOS.BSP", Map("The Hall of Souls")}, {"readme.txt", "by someone"}}));
    kr::test::WriteBytes(downloads / "evil.zip", kr::test::Pk3Bytes({{"maps/a.bsp", Map("A")},
                                                                     {"../escaped.cfg", "x"},
                                                                     {"/tmp/kr-escaped.cfg", "x"},
                                                                     {"id1", "../id1", 0120777}}));
    std::set<std::string> before = Tree(game);

    const Result evil = Kestrune({"--install", (downloads / "evil.zip").string()});
    EXPECT_EQ(evil.status, 1);
    EXPECT_NE(evil.err.find("refused"), std::string::npos) << evil.err;
    EXPECT_EQ(Tree(game), before);
    EXPECT_FALSE(fs::exists(home.Root() / "escaped.cfg"));
    EXPECT_FALSE(fs::exists("/tmp/kr-escaped.cfg"));

    const Result mod = Kestrune({"--install", (downloads / "AD_v1.ZIP").string()});
    ASSERT_EQ(mod.status, 0) << mod.err;
    EXPECT_NE(mod.out.find("Made configuration \"ad\": -game ad +map start"), std::string::npos) << mod.out;
    EXPECT_EQ(Tree(game / "ad"),
              std::set<std::string>({".kestrune-pack", "maps/", "maps/ad_e1m1.bsp", "maps/start.bsp", "progs.dat"}));
    const Result map = Kestrune({"--install", (downloads / "hos.zip").string()});
    ASSERT_EQ(map.status, 0) << map.err;
    EXPECT_EQ(Kestrune({"--list"}).out, "  ad\n  Default settings\n* The Hall of Souls (hos)\n");
    EXPECT_EQ(Kestrune({"--print-command", "the hall of souls (hos)"}).out,
              "quake -nosound -game hos -width 320 -height 200 -bpp 8 +exec kr.cfg +map hos\n");

    // The pack's configuration launches it: the engine gets its folder and start map.
    ASSERT_EQ(Kestrune({"--launch", "ad"}).status, 0);
    const std::vector<std::string> words = WaitForLines(record, 13);
    EXPECT_EQ(std::vector<std::string>(words.begin() + 1, words.end()),
              std::vector<std::string>({"quake", "-nosound", "-game", "ad", "-width", "320", "-height", "200", "-bpp",
                                        "8", "+exec", "kr.cfg", "+map", "start"}));

    const Result gone = Kestrune({"--uninstall", "AD"});
    EXPECT_EQ(gone.status, 0) << gone.err;
    EXPECT_NE(gone.out.find("Removed 3 files installed by Kestrune from ad."), std::string::npos) << gone.out;
    EXPECT_EQ(Kestrune({"--uninstall", "The Hall of Souls (hos)"}).status, 0);
    // The game folder is as before the installs, but for the console script the launch wrote.
    before.insert("id1/kr.cfg");
    EXPECT_EQ(Tree(game), before);
    EXPECT_EQ(Kestrune({"--list"}).out, "* Default settings\n");
    const Result none = Kestrune({"--uninstall", "Default settings"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("plays no pack"), std::string::npos) << none.err;
}

namespace {

// The settings of one configuration on the game folder, and a map pack,
// hos.zip, downloaded beside them.
fs::path OneConfigurationAndADownloadedPack(const kr::test::TempHome& home, const fs::path& game) {
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "QuakeDir", game.string());
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "SelectedConfig", "0");
    WriteConfig("Default settings", FirstStartValues());
    fs::path zip = home.Dir("Downloads") / "hos.zip";
    kr::test::WriteBytes(zip, kr::test::Pk3Bytes({{"maps/hos.bsp", kr::test::Map("")}}));
    return zip;
}

}  // namespace

// A pack handed over at the start ("Open with Kestrune") is installed once
// start-up is done, and its configuration selected.
TEST_F(Commands, AWindowStartedWithAPackInstallsIt) {
    const fs::path zip = OneConfigurationAndADownloadedPack(home, game);
    kr::test::ScriptedPrompts prompts;
    kr::test::RecordingOutside outside;
    kr::State() = {};
    kr::CreateForms(prompts, outside);
    TMainForm& form = *kr::Forms().MainForm;
    form.PendingInstall = zip.string();
    prompts.ExpectMessage("Installed hos.zip into " + (game / "hos").string() +
                          " (1 file). The configuration \"hos\" plays it from the map hos.");
    form.FirstActivation();
    EXPECT_TRUE(prompts.Done());
    EXPECT_EQ(kr::Text(form.ConfigSelect), "hos");
    EXPECT_NE(kr::State().CommandLine.find("-game hos "), std::string::npos) << kr::State().CommandLine;
}

// The help's sentence on the settings names exactly the options that write
// them: each option runs once on the same settings, and those that change the
// settings file are the ones it names.
TEST_F(Commands, TheHelpNamesTheOptionsThatWriteTheSettings) {
    const fs::path zip = OneConfigurationAndADownloadedPack(home, game);
    CloseStore();
    const std::string help = Kestrune({"--help"}).out;
    const std::size_t says = help.find("write to the settings");
    ASSERT_NE(says, std::string::npos) << help;
    const std::size_t sentence = help.rfind('.', says) + 1;
    std::set<std::string> named;
    std::istringstream words(help.substr(sentence, says - sentence));
    for (std::string word; words >> word;)
        if (word.rfind("--", 0) == 0) named.insert(word);

    const auto stored = [this] {
        const fs::path wal = home.StoreFile().string() + "-wal";
        return ReadBytes(home.StoreFile()) + (fs::exists(wal) ? ReadBytes(wal) : std::string());
    };
    const std::vector<std::vector<std::string>> uses = {{"--list"},
                                                        {"--print-command", "Default settings"},
                                                        {"--create-shortcut", "Default settings"},
                                                        {"--launch", "Default settings"},
                                                        {"--servers", "127.0.0.1:9"},
                                                        {"--install", zip.string()},
                                                        {"--uninstall", "hos"}};
    std::set<std::string> writing;
    for (const std::vector<std::string>& use : uses) {
        const std::string before = stored();
        const Result r = Kestrune(use);
        EXPECT_EQ(r.status, use[0] == "--servers" ? 1 : 0) << use[0] << ": " << r.err;  // no server there
        if (stored() != before) writing.insert(use[0]);
    }
    EXPECT_EQ(writing, std::set<std::string>({"--install", "--uninstall"}));
    EXPECT_EQ(named, writing) << help;
}

// A pack that a later start hands over ("Open with Kestrune" while it runs)
// waits while a dialog of the window is open, and is installed once it has
// closed, its configuration selected.
TEST_F(Commands, APackHandedByALaterStartWaitsForTheOpenDialog) {
    const fs::path zip = OneConfigurationAndADownloadedPack(home, game);
    kr::test::ScriptedPrompts prompts;
    kr::test::RecordingOutside outside;
    kr::State() = {};
    kr::CreateForms(prompts, outside);
    TMainForm& form = *kr::Forms().MainForm;
    form.FirstActivation();
    ASSERT_TRUE(prompts.Done());

    QDialog dialog(&form);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    form.LaterStartRequest(zip.string());
    const QDeadlineTimer settle(600);
    while (!settle.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(fs::exists(game / "hos")) << "installed under the open dialog";

    prompts.ExpectMessage("Installed hos.zip into " + (game / "hos").string() +
                          " (1 file). The configuration \"hos\" plays it from the map hos.");
    dialog.close();
    const QDeadlineTimer deadline(10000);
    while (!prompts.Done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(prompts.Done());
    EXPECT_EQ(kr::Text(form.ConfigSelect), "hos");
    EXPECT_TRUE(fs::exists(game / "hos/maps/hos.bsp"));
}

TEST_F(Commands, TamblorCheckPrintsTheDiagnosisAndAnswersByItsStatus) {
    SeedVaried();
    // Their indexes outside the lists are damage, which the next test covers.
    DeleteRegKey(HKEY_LOCAL_MACHINE, kr::ConfigurationKeyPath("odd indexes"));
    DeleteRegKey(HKEY_LOCAL_MACHINE, kr::ConfigurationKeyPath("server odd"));
    CloseStore();
    std::string before = ReadBytes(home.StoreFile());
    Result r = Tamblor({"--check"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "No errors found in registry. Please run Kestrune.\n");
    EXPECT_EQ(ReadBytes(home.StoreFile()), before);

    DeleteRegValue(HKEY_LOCAL_MACHINE, kr::ConfigurationKeyPath(kOddName), "MLook");
    CloseStore();
    before = ReadBytes(home.StoreFile());
    r = Tamblor({"--check"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "There are entries missing in some configurations. Fix this problem with \"Update entries\"\n"
                     "Configuration \"" +
                         kOddName + "\": \"MLook\" is missing; \"Update entries\" adds it with \"False\".\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadBytes(home.StoreFile()), before);

    // A configuration beyond Tamblor's reach (a name of 255 bytes, by another
    // tool) needs repair too, though "Update entries" cannot give it.
    WriteRegString(HKEY_LOCAL_MACHINE, kr::ConfigurationKeyPath(kOddName), "MLook", "False");
    CloseStore();
    kr::test::RawStore(home.StoreFile().string())
        .Exec("INSERT INTO key (parent, name) SELECT id, '" + std::string(255, 'N') +
              "' FROM key WHERE name = 'Kestrune'");
    r = Tamblor({"--check"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("1 configuration cannot be repaired here"), std::string::npos) << r.out;
}

// Today's screens compose as the window composes them; the desktop's size,
// which only the window can ask the screen for, is left to the engine by the
// commands, and they say so.
TEST_F(Commands, TodaysScreensComposeAsTheWindowDoesAndTheDesktopsSizeIsSaid) {
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "QuakeDir", game.string());
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "SelectedConfig", "1");
    WriteConfig("Wide",
                With(FirstStartValues(),
                     {{"Resolution", "11"}, {"BitsPerPixel", "3"}, {"SoundQuality", "4"}, {"DisplayMode", "1"}}));
    WriteConfig("Desktop", With(FirstStartValues(), {{"Resolution", "16"}, {"DisplayMode", "2"}}));
    CloseStore();
    const std::string wide = "quake -sspeed 48000 -width 1920 -height 1080 -bpp 32 -fullscreen +exec kr.cfg +map start";
    const Result printed = Kestrune({"--print-command", "Wide"});
    EXPECT_EQ(printed.out, wide + "\n");
    EXPECT_EQ(printed.err, "");
    const Result desktop = Kestrune({"--print-command", "Desktop"});
    EXPECT_EQ(desktop.status, 0);
    EXPECT_EQ(desktop.out, "quake -sspeed 11025 -bpp 8 -window +exec kr.cfg +map start\n");
    EXPECT_NE(desktop.err.find("\"Desktop\" takes the desktop's size"), std::string::npos) << desktop.err;
    EXPECT_NE(desktop.err.find("no -width and -height"), std::string::npos) << desktop.err;

    kr::test::ScriptedPrompts prompts;
    kr::test::RecordingOutside outside;
    TMainForm& form = StartWindow(prompts, outside);
    ASSERT_EQ(kr::Text(form.ConfigSelect), "Wide");
    EXPECT_EQ(kr::State().CommandLine, wide);
    kr::test::Pick(form.ConfigSelect, 0);
    form.ComposeCommandLine();
    ASSERT_EQ(kr::Text(form.ConfigSelect), "Desktop");
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize size = screen->size() * screen->devicePixelRatio();
    EXPECT_EQ(kr::State().CommandLine, "quake -sspeed 11025 -width " + std::to_string(size.width()) + " -height " +
                                           std::to_string(size.height()) + " -bpp 8 -window +exec kr.cfg +map start");
}

// Started for their window without a display, both programs say that the
// window needs one and answer what their command answers, instead of Qt's
// abort.
TEST_F(Commands, WithoutADisplayTheWindowsSaySoAndTheCommandAnswers) {
    SeedVaried();
    CloseStore();
    const struct {
        Result (*run)(const std::vector<std::string>&);
        const char* program;
        const char* command;
    } cases[] = {{Kestrune, "kestrune", "--list"}, {Tamblor, "tamblor", "--check"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        const Result r = c.run({});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err.rfind(std::string(c.program) + ": the window needs a display", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(std::string("$ ") + c.program + " " + c.command + "\n"), std::string::npos) << r.err;
        const Result command = c.run({c.command});
        EXPECT_FALSE(command.out.empty());
        EXPECT_EQ(r.out, command.out);
    }
}

// What stops Kestrune and sends the player to Tamblor, and what Kestrune
// loads only by losing it (an index outside its list, a flag neither "True"
// nor "False"), Tamblor's check names; its update mends them, after which
// Kestrune runs the configuration and the check finds nothing.
TEST_F(Commands, TamblorFindsWhatKestruneCannotLoadAndItsUpdateEndsTheLoop) {
    SeedVaried();
    WriteConfig("Default settings", {{"Resolution", "abc"}, {"MLook", "true"}});
    CloseStore();
    Result r = Kestrune({"--print-command", "Default settings"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\"Resolution\" of configuration \"Default settings\" holds 'abc'"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("run Tamblor and choose \"Update entries\""), std::string::npos) << r.err;

    const std::string before = ReadBytes(home.StoreFile());
    r = Tamblor({"--check"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "Some entries hold values that Kestrune cannot load. Fix this problem with \"Update entries\"\n"
                     "Configuration \"Default settings\": \"MLook\" holds 'true', which is neither \"True\" nor "
                     "\"False\"; \"Update entries\" puts \"False\" in its place.\n"
                     "Configuration \"Default settings\": \"Resolution\" holds 'abc', which is not a number; \"Update "
                     "entries\" puts \"0\" in its place.\n"
                     "Configuration \"odd indexes\": \"ServerType\" holds '9', which is none of its 2 choices; "
                     "\"Update entries\" puts \"1\" in its place.\n"
                     "Configuration \"odd indexes\": \"GameType\" holds '7', which is none of its 3 choices; \"Update "
                     "entries\" puts \"0\" in its place.\n"
                     "Configuration \"server odd\": \"ServerType\" holds '9', which is none of its 2 choices; "
                     "\"Update entries\" puts \"1\" in its place.\n");
    EXPECT_EQ(ReadBytes(home.StoreFile()), before);

    kr::repair::UpdateEntries({});
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, kr::ConfigurationKeyPath("odd indexes"), "NumOfPlayers"),
              FirstStartValues().at("NumOfPlayers"));  // what Kestrune loads stays
    CloseStore();
    r = Kestrune({"--print-command", "Default settings"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "quake -sspeed 11025 -width 320 -height 200 -bpp 8 +exec kr.cfg +map start\n");
    r = Tamblor({"--check"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "No errors found in registry. Please run Kestrune.\n");
}

TEST(CommandHelp, BothProgramsAnswerHelpAndVersion) {
    kr::test::TempHome home;
    Result r = Kestrune({"--version"});
    EXPECT_EQ(r.status, 0);
    // The version macro is a string literal that the preprocessor puts between two others, so the
    // three join into one text.
    EXPECT_EQ(r.out, "Kestrune " KR_KESTRUNE_VERSION "\n");
    r = Kestrune({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option : {"--list", "--print-command <NAME>", "--launch <NAME>", "--create-shortcut <NAME>"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    r = Tamblor({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Tamblor " KR_TAMBLOR_VERSION "\n");
    r = Tamblor({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--check"), std::string::npos);
    r = Tamblor({"--repair"});
    EXPECT_EQ(r.status, 2);
    // None of these calls, the refused one included, may leave a store behind.
    EXPECT_FALSE(fs::exists(home.StoreFile()));
}

// Every option that --help lists is taken: none is refused as unknown (status
// 2), the help and version end with 0, and the others do their work (without
// settings: status 1, no settings yet).
TEST(CommandHelp, EveryOptionTheHelpListsWorks) {
    kr::test::TempHome home;
    for (const auto& [program, run] : {std::pair{"kestrune", &Kestrune}, std::pair{"tamblor", &Tamblor}}) {
        const Result help = run({"--help"});
        ASSERT_EQ(help.status, 0) << program;
        std::vector<std::vector<std::string>> uses;  // each listed spelling, with a value where it takes one
        std::istringstream lines(help.out);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t start = line.find_first_not_of(' ');
            if (start == std::string::npos || line[start] != '-') continue;
            const std::string spellings = line.substr(start, line.find("  ", start) - start);
            std::istringstream words(spellings);
            for (std::string word; std::getline(words, word, ',');) {
                word.erase(0, word.find_first_not_of(' '));
                const std::size_t blank = word.find(' ');
                // --servers alone would ask the LAN: it is given a server that names no host.
                if (word == "--servers") uses.push_back({word, "no host here"});
                else if (blank == std::string::npos) uses.push_back({word});
                else uses.push_back({word.substr(0, blank), "Default settings"});
            }
        }
        ASSERT_GE(uses.size(), 5u) << help.out;
        for (const std::vector<std::string>& use : uses) {
            const Result r = run(use);
            EXPECT_NE(r.status, 2) << program << " " << use[0] << ": " << r.err;
            EXPECT_EQ(r.err.find("nknown option"), std::string::npos) << program << " " << use[0] << ": " << r.err;
            if (use[0].find("help") != std::string::npos || use[0] == "-h" || use[0] == "-?") {
                EXPECT_EQ(r.status, 0) << use[0];
                EXPECT_NE(r.out.find("Usage:"), std::string::npos) << use[0];
            }
        }
    }
    EXPECT_NE(Kestrune({"--help-all"}).out.find("--help-all"), std::string::npos);
}

// Qt's own window options reach Qt, and the window opens: an unknown platform
// is Qt's own complaint, and a known one keeps the program running (the first
// start's message waits for the player) where a command would have ended.
TEST(CommandHelp, QtsOwnOptionsReachQtAndTheWindowOpens) {
    kr::test::TempHome home;
    for (const QString& program : {QString(KR_KESTRUNE), QString(KR_TAMBLOR)}) {
        SCOPED_TRACE(program.toStdString());
        // A platform that does not exist makes the start fail at once, so RunProgram can wait for
        // the end and collect the complaint.
        const Result unknown = RunProgram(program, {"-style", "fusion", "-platform", "nosuchplatform"});
        EXPECT_NE(unknown.err.find("\"nosuchplatform\""), std::string::npos) << unknown.err;
        EXPECT_EQ(unknown.err.find("nknown option"), std::string::npos) << unknown.err;

        QProcess window;
        // RunProgram would wait for a program that is meant to stay open, so the process is
        // handled here directly. The offscreen platform needs no display.
        window.start(program, {"-style", "fusion", "--platform", "offscreen", "-reverse"});
        ASSERT_TRUE(window.waitForStarted());
        // Still running after three seconds is the success here. If it has ended, its error output
        // is shown.
        EXPECT_FALSE(window.waitForFinished(3000)) << window.readAllStandardError().toStdString();
        window.kill();
        // Waits until the killed process is really gone, so that it is not still running when its
        // QProcess is destroyed.
        window.waitForFinished();
    }
}

// The commands load Qt Core and the store, none of the windows' libraries:
// the dynamic loader's own account of every library it loads says so.
TEST(CommandHelp, CommandsLoadNoLibraryOfTheWindows) {
    kr::test::TempHome home;
    for (const QString& program : {QString(KR_KESTRUNE), QString(KR_TAMBLOR)}) {
        const QString option = program == KR_KESTRUNE ? "--list" : "--check";
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LD_DEBUG", "files");
        process.setProcessEnvironment(environment);
        process.start(program, {option});
        ASSERT_TRUE(process.waitForFinished(60000));
        const std::string loaded = process.readAllStandardError().toStdString();
        EXPECT_NE(loaded.find("libQt6Core.so"), std::string::npos) << loaded;
        EXPECT_NE(loaded.find("libsqlite3.so"), std::string::npos) << loaded;
        for (const char* library :
             {"libQt6Gui", "libQt6Widgets", "libQt6Svg", "libGL", "libEGL", "libX11", "libxcb", "-windows.so"})
            EXPECT_EQ(loaded.find(library), std::string::npos) << program.toStdString() << " loads " << library;
    }
}

}  // namespace
