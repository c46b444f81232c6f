// SPDX-License-Identifier: GPL-3.0-or-later
// The real Quake engine (Debian's quakespasm) with what Kestrune writes and
// starts: the player dialog's script, the user's EXTRA.CFG behind it, and the
// composed command line, launched through the main window; once with the
// game directory's own program, once with a data folder and the engine of the
// system picked from the executable list. The engine runs as
// a dedicated server (no display, no sound) and writes its console to
// qconsole.log, which is what these tests read.
//
// A dedicated server has no client part, so the player commands cannot take
// effect: "name" and "color" find no client variable to set and "+MLook" is an
// unknown command. What the log does show is that each line of id1/kr.cfg was
// run, in order, with the CR LF line ends read cleanly, and whether the
// "+map start" behind "+exec kr.cfg" ran.
#include "Application.h"
#include "DesktopPrograms.h"
#include "Globals.h"
#include "MainFormular.h"
#include "NormalGameConfig.h"
#include "PlayerSetup.h"
#include "ServerDialog.h"
#include "UserInput.h"
#include "FirstStart.h"
#include "ScriptedPrompts.h"
#include "QuakeData.h"
#include "QuakeConsole.h"
#include "SteamTree.h"
#include "TempHome.h"
#include "FileHelpers.h"
#include "GameData.h"
#include "ChooseGameFolder.h"
#include "ChooseMaps.h"
#include "StartupTexts.h"
#include "ViewTXTFile.h"
#include "platform/engines.h"
#include "platform/files.h"
#include "platform/lowercase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <iostream>
#include <memory>
#include <thread>
#include <fcntl.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using kr::test::ReadBytes;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* Engine = "/usr/games/quakespasm";
constexpr auto EngineTimeLimit = std::chrono::seconds(20);

// The "quake" of the game directory. It hands its arguments to the engine in a
// network namespace of its own (the server's UDP port reaches nobody) and with
// a private tmpfs over the home folder of the password database, where the
// engine creates .quakespasm. The game runs under Kestrune's watcher, not as
// a child of ours: the wrapper notes its pid, and the engine's exit status once
// it has ended (128 and the signal's number for a signal).
// program is the engine's path, or empty where the script's own arguments
// begin with the program to run.
std::string IsolatingScript(const std::string& program) {
    return R"sh(#!/bin/sh
home=$(getent passwd "$(id -u)" | cut -d: -f6)
echo $$ > engine.pid
unshare -n -m sh -c 'mount -t tmpfs none "$0" && exec )sh" +
           (program.empty() ? "" : program + " ") + R"sh("$@"' "$home" "$@" >engine.out 2>&1
echo $? > engine.status
)sh";
}
const std::string Wrapper = IsolatingScript("/usr/games/quakespasm");

std::string PasswdHome() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

// Runs a program with its output thrown away; its exit status, -1 when it could not run.
int RunQuietly(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        ::dup2(devNull, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    if (child < 0) return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Inside(const fs::path& path, const fs::path& dir) {
    const std::string p = fs::weakly_canonical(path).string() + "/";
    const std::string d = fs::weakly_canonical(dir).string() + "/";
    return p.compare(0, d.size(), d) == 0;
}

// Why the engine cannot run here; empty when it can.
std::string WhyNotRunnable() {
    if (::geteuid() != 0)
        return "needs root: the engine runs in its own network namespace with a tmpfs over the home folder";
    if (!fs::exists(Engine)) return std::string(Engine) + " is missing (apt-get install quakespasm)";
    const std::string home = PasswdHome();
    if (home.empty() || fs::path(home) == "/") return "no home folder of its own in the password database";
    if (Inside(fs::temp_directory_path(), home))
        return "the temporary folder lies inside the home folder the engine gets a tmpfs over";
    if (RunQuietly({"unshare", "-n", "-m", "sh", "-c", "mount -t tmpfs none \"$0\"", home}) != 0)
        return "unshare -n -m with a tmpfs mount is not permitted here";
    return {};
}

bool InCI() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);  // a CR stays visible
    return lines;
}

// The log's lines after the script was started.
std::vector<std::string> LinesAfter(const std::vector<std::string>& log, const std::string& marker) {
    const auto at = std::find(log.begin(), log.end(), marker);
    return at == log.end() ? std::vector<std::string>{} : std::vector<std::string>(at + 1, log.end());
}

struct EngineRun {
    bool started = false;  // the wrapper wrote the engine's pid
    bool exited = false;   // ended by itself within the time limit
    int status = 0;        // wait status when exited
    double seconds = 0;    // from the click on "Launch Quake!!!" to the end
};

class RealEngine : public ::testing::Test {
protected:
    void SetUp() override {
        Prepare();
        if (IsSkipped() || HasFailure()) return;
        // The game directory's own "quake", as on Windows.
        InstallWrapper(game_ / "quake");
        FirstStart([](TTXTView& view) { view.FileList->setCurrentRow(0); });  // "quake", the only executable
        ASSERT_EQ(kr::State().GameExeName, "quake");
    }

    // Skips the test where the engine cannot run; otherwise a temporary home
    // with the game data in the folder (of that name) and the forms created.
    void Prepare(const std::string& folder = "Quake Game") {
        const std::string why = WhyNotRunnable();
        if (!why.empty()) {
            if (InCI() && ::geteuid() == 0) FAIL() << why << " (CI runs as root and must run this test)";
            GTEST_SKIP() << why;
        }
        home_ = std::make_unique<kr::test::TempHome>();
        kr::State() = {};
        savedCwd_ = fs::current_path();
        homeHadEngineDir_ = fs::exists(fs::path(PasswdHome()) / ".quakespasm");

        game_ = home_->Dir(folder);
        kr::test::WriteMinimalQuakeData(game_ / "id1");

        // The launch is detached (Kestrune's watcher of the game is handed over
        // to init); as the subreaper the test gets it instead and reaps it.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        subreaper_ = true;

        kr::CreateForms(prompts_, outside_);
        formsCreated_ = true;
    }

    static void InstallWrapper(const fs::path& file) {
        std::ofstream(file) << Wrapper;
        fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    }

    // The first start on the game directory; pick selects in the executable list.
    void FirstStart(const std::function<void(TTXTView&)>& pick) {
        TMainForm& main = *kr::Forms().MainForm;
        kr::test::ExpectFirstStart(prompts_, game_.string(), [pick](QDialog& dialog) {
            auto& view = dynamic_cast<TTXTView&>(dialog);
            view.show();
            pick(view);
            view.Button2->click();
            return view.result();
        });
        main.show();
        main.FirstActivation();
        ASSERT_TRUE(prompts_.Done());
    }

    void TearDown() override {
        if (enginePid_ > 0 && !reaped_) EndEngine();
        if (!savedPath_.empty()) setenv("PATH", savedPath_.c_str(), 1);
        if (formsCreated_) kr::DestroyForms();
        if (subreaper_) {
            while (::waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        }
        if (!savedCwd_.empty()) fs::current_path(savedCwd_);
        if (home_ && !homeHadEngineDir_) {
            EXPECT_FALSE(fs::exists(fs::path(PasswdHome()) / ".quakespasm")) << "the real home folder was touched";
        }
        home_.reset();
    }

    // The player dialog's values through "Properties" of a normal game, with
    // this EXTRA.CFG in the game directory for the normal game's Ok.
    void SetUpNormalGame(const std::string& extraCfg) {
        if (!extraCfg.empty()) std::ofstream(game_ / "EXTRA.CFG", std::ios::binary) << extraCfg;
        TPlayer& player = *kr::Forms().Player;
        TNormalGame& normal = *kr::Forms().NormalGame;
        prompts_
            .ExpectModal("NormalGame",
                         [&](QDialog&) {
                             normal.Button1->click();  // "Player Properities"
                             normal.Button2->click();  // Ok: EXTRA.CFG behind the script
                             return normal.result();
                         })
            .ExpectModal("Player", [&](QDialog&) {
                player.Playername->setText("Ranger One");
                player.PlayerColor1->setCurrentIndex(4);
                player.PlayerColor2->setCurrentIndex(13);
                player.MLook->setChecked(true);
                player.Button1->click();  // Ok: writes id1/kr.cfg
                return player.result();
            });
        kr::Forms().MainForm->Properties->click();
        ASSERT_TRUE(prompts_.Done());
        ASSERT_TRUE(prompts_.errors.empty()) << prompts_.errors.front();
    }

    void TypeParameters(const QString& typed) { kr::test::Type(kr::Forms().MainForm->Parameters, typed); }

    // "Launch Quake!!!" (or another launch), then waits for the engine to end;
    // ends it at the time limit.
    EngineRun LaunchAndWait(const std::function<void()>& launch = [] { kr::Forms().MainForm->Launch->click(); }) {
        EngineRun run;
        const auto start = Clock::now();
        const auto deadline = start + EngineTimeLimit;
        launch();
        while (Clock::now() < deadline) {
            if (enginePid_ <= 0) enginePid_ = ReadPid();
            if (enginePid_ > 0) {
                run.started = true;
                const std::string status = ReadBytes(RunDir() / "engine.status");
                if (!status.empty() && status.back() == '\n') {
                    const int code = std::atoi(status.c_str());
                    run.status = code < 128 ? code << 8 : code - 128;  // as a wait status
                    reaped_ = true;
                    run.exited = true;
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!run.exited && enginePid_ > 0) EndEngine();
        std::cout << "[ engine  ] ran " << run.seconds << " s" << std::endl;
        return run;
    }

    pid_t ReadPid() const {
        const std::string text = ReadBytes(RunDir() / "engine.pid");
        if (text.empty() || text.back() != '\n') return 0;  // not yet written
        return static_cast<pid_t>(std::atoi(text.c_str()));
    }

    // The engine and everything in its session (it was started in a session of
    // its own); its watcher, which the test adopted, ends with it.
    void EndEngine() {
        ::kill(-enginePid_, SIGKILL);
        ::kill(enginePid_, SIGKILL);
        int status = 0;
        while (::waitpid(-1, &status, 0) > 0 || errno == EINTR) {
        }
        reaped_ = true;
    }

    std::vector<std::string> Log() const { return ReadLines(RunDir() / "qconsole.log"); }

    // The engine's own output: its command line, and the error when it stops on one.
    std::string Output() const { return ReadBytes(RunDir() / "engine.out"); }

    // Where the engine runs and writes its log: the game folder, or its view
    // of lower-case names.
    fs::path RunDir() const { return runDir_.empty() ? game_ : runDir_; }
    fs::path runDir_;

    kr::test::ScriptedPrompts prompts_;
    kr::DesktopPrograms outside_;
    std::unique_ptr<kr::test::TempHome> home_;
    fs::path game_;
    fs::path savedCwd_;
    std::string savedPath_;
    bool homeHadEngineDir_ = false;
    bool subreaper_ = false;
    bool formsCreated_ = false;
    pid_t enginePid_ = 0;
    bool reaped_ = false;
};

// What the engine shows for the player dialog's three lines: the name and the
// colours with their arguments reach commands that find no client variable on
// a dedicated server, and the mouse-look line is unknown there. The quotes
// around +MLook show that no CR of the line end stuck to the word.
const std::vector<std::string> PlayerLinesRun = {
    "Cvar_Set: variable _cl_name not found",
    "Cvar_Set: variable _cl_color not found",
    "Unknown command \"+MLook\"",
};

TEST_F(RealEngine, RunsTheScriptWithTheExtraLinesAndQuitsBeforeTheMap) {
    SetUpNormalGame("echo Extra lines follow\r\nhostname Kestrune\r\nhostname\r\nquit\r\n");
    TypeParameters("-dedicated 2 -condebug");
    const EngineRun run = LaunchAndWait();
    ASSERT_TRUE(run.started) << "the game was not started";
    ASSERT_TRUE(run.exited) << "the engine was still running after " << run.seconds << " s\n" << Output();

    // The map comes after the script on the command line.
    EXPECT_NE(Output().find("+exec kr.cfg +map start -dedicated 2 -condebug\n"), std::string::npos) << Output();

    // id1/kr.cfg was found under the name the command line gives.
    const auto log = Log();
    EXPECT_EQ(std::count(log.begin(), log.end(), "couldn't exec kr.cfg"), 0);

    // Every line ran, in order: the player's, then EXTRA.CFG's. The hostname
    // printed back carries no CR. The log ends with the last line before
    // "quit": no "+map start" ran, which would have stopped on the missing
    // game code (see the next test).
    std::vector<std::string> expected = PlayerLinesRun;
    expected.push_back("Extra lines follow ");  // echo ends each word with a blank
    expected.push_back("\"hostname\" is \"Kestrune\"");
    EXPECT_EQ(LinesAfter(log, "execing kr.cfg"), expected) << ReadBytes(game_ / "qconsole.log");

    ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status);
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << Output();
}

// Without "quit" the "+map start" of the command line runs after the whole
// script, and stops the dedicated server: the test data holds no game code.
TEST_F(RealEngine, WithoutQuitTheMapRunsAfterTheScript) {
    SetUpNormalGame("echo Extra lines end\r\n");
    TypeParameters("-dedicated 2 -condebug");
    const EngineRun run = LaunchAndWait();
    ASSERT_TRUE(run.started) << "the game was not started";
    ASSERT_TRUE(run.exited) << "the engine was still running after " << run.seconds << " s\n" << Output();

    std::vector<std::string> expected = PlayerLinesRun;
    expected.push_back("Extra lines end ");
    expected.push_back("Host_Error: PR_LoadProgs: couldn't load progs.dat");
    EXPECT_EQ(LinesAfter(Log(), "execing kr.cfg"), expected) << ReadBytes(game_ / "qconsole.log");

    ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status);
    EXPECT_NE(WEXITSTATUS(run.status), 0) << Output();
}

// A server's name with a blank, a semicolon and a line feed (left by another
// tool) reaches the game whole: the script quotes it and writes the line feed
// as a blank, so the console neither cuts it at the blank nor runs the "quit"
// behind the semicolon or on a line of its own. A player's name with a line
// feed and "quit" behind it runs no "quit" either.
// No map is given: the "+hostname" and "+quit" of the parameters run after the
// script, and print the name the game holds.
TEST_F(RealEngine, AServerNameWithBlanksAndASemicolonArrivesWhole) {
    TMainForm& main = *kr::Forms().MainForm;
    TServerConfig& server = *kr::Forms().ServerConfig;
    TPlayer& player = *kr::Forms().Player;
    kr::test::Pick(main.GameType, 2);
    prompts_
        .ExpectModal("ServerConfig",
                     [&](QDialog&) {
                         server.Servername->setText("Bars Arena;quit\nquit");
                         server.ServerType->setCurrentIndex(0);  // dedicated
                         server.NumOfPlayers->setCurrentIndex(0);
                         server.Button3->click();  // "PlayerProperities"
                         server.Button1->click();  // Ok: writes id1/kr.cfg
                         return server.result();
                     })
        .ExpectModal("Player", [&](QDialog&) {
            player.Playername->setText("Ranger\nquit");
            player.Button1->click();
            return player.result();
        });
    main.Properties->click();
    ASSERT_TRUE(prompts_.Done());
    ASSERT_TRUE(prompts_.errors.empty()) << prompts_.errors.front();
    main.LevelEdit->selectAll();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(main.LevelEdit, &erase);
    ASSERT_TRUE(main.LevelEdit->text().isEmpty());
    TypeParameters("-condebug +hostname +quit");

    const EngineRun run = LaunchAndWait();
    ASSERT_TRUE(run.started) << "the game was not started";
    ASSERT_TRUE(run.exited) << "the engine was still running after " << run.seconds << " s\n" << Output();
    EXPECT_NE(Output().find("+exec kr.cfg -condebug +hostname +quit\n"), std::string::npos) << Output();

    // The name line set nothing on a dedicated server (and did not quit);
    // the colour line ran after it; the host name is the whole text.
    const std::vector<std::string> expected = {
        "Cvar_Set: variable _cl_name not found",
        "Cvar_Set: variable _cl_color not found",
        "\"hostname\" is \"Bars Arena;quit quit\"",
    };
    EXPECT_EQ(LinesAfter(Log(), "execing kr.cfg"), expected) << ReadBytes(game_ / "qconsole.log");
    ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status);
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << Output();
}

// The engine turns its command line into console commands as the model of
// the tests reads it (tests/support/QuakeConsole): a '+' inside a word, here
// a folder's name, starts commands of its own, a '-' ends a command only at a
// word's start, and a '+' right behind a word takes that word's last letter.
// Every "echo" the model finds prints its words in the log, in its order.
TEST_F(RealEngine, ReadsItsCommandLineAsTheModelDoes) {
    const std::vector<std::string> arguments = {
        "-dedicated", "1", "-condebug", "+echo", "begin",         "-game", "a+echo plus;echo semi", "+echo",
        "my-map",     "x", "-y",        "+echo", "e1m1+echo cut", "+echo", "d(1) x//y a:b //c",     "+quit"};
    std::vector<std::string> argv = {Engine};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> expected;
    for (const auto& command : kr::test::ConsoleCommands(kr::test::CommandLineText(argv, kr::test::Console::QuakeSpasm),
                                                         kr::test::Console::QuakeSpasm)) {
        if (command.words.front() != "echo") continue;
        std::string line;
        for (std::size_t i = 1; i < command.words.size(); ++i) line += command.words[i] + " ";
        expected.push_back(line);
    }
    // What the model says, written out: the folder's '+' ran two commands.
    ASSERT_EQ(expected,
              (std::vector<std::string>{"begin ", "plus ", "semi ", "my-map x ", "e1m ", "cut ", "d ( 1 ) x//y a:b "}));

    fs::current_path(game_);
    std::vector<std::string> words = {(game_ / "quake").string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    ASSERT_EQ(RunQuietly(words), 0) << Output();  // the wrapper, waited for
    const std::vector<std::string> log = Log();
    const auto begin = std::find(log.begin(), log.end(), "begin ");
    ASSERT_NE(begin, log.end()) << ReadBytes(game_ / "qconsole.log");
    EXPECT_EQ(std::vector<std::string>(begin, log.end()), expected) << ReadBytes(game_ / "qconsole.log");
}

// A patch folder whose name holds a '+' (another tool stored it, or it came
// in a download) would run the "quit" behind it in the engine: the launch
// refuses it and starts nothing.
TEST_F(RealEngine, AFolderNameWithAPlusStartsNoCommand) {
    fs::create_directories(game_ / "a+quit");
    TMainForm& main = *kr::Forms().MainForm;
    main.PatchPath->setText("a+quit");  // as the store gave it: the field takes no '+' when typed
    TypeParameters("-dedicated 2 -condebug");
    prompts_.ExpectError("The patch directory \"a+quit\" holds a '+'");
    main.Launch->click();
    if (!prompts_.Done()) {
        const EngineRun run = LaunchAndWait([] {});  // started after all: wait for its end
        ADD_FAILURE() << "the launch was not refused; the engine " << (run.started ? "ran" : "did not run") << ":\n"
                      << ReadBytes(game_ / "qconsole.log");
    }
    EXPECT_FALSE(fs::exists(game_ / "engine.pid")) << "the engine was started";
}

// The engine itself as the game folder's "quake" (a copy of Debian's),
// started through a launch prefix ("Advanced ...") that isolates it as
// Wrapper does: the engine gets what the launch gives the prefix's program,
// its whole path first.
const std::string Isolation = IsolatingScript("");

class WrappedEngine : public RealEngine {
protected:
    void SetUp() override {
        Prepare("Quake+echo x");
        if (IsSkipped() || HasFailure()) return;
        fs::copy_file(Engine, game_ / "quake");
        const fs::path isolation = home_->Dir("bin") / "krisolate";
        std::ofstream(isolation) << Isolation;
        fs::permissions(isolation, fs::perms::owner_all);
        FirstStart([](TTXTView& view) { view.FileList->setCurrentRow(0); });
        ASSERT_EQ(kr::State().GameExeName, "quake");

        TMainForm& main = *kr::Forms().MainForm;
        prompts_.ExpectModal("GameOptions", [](QDialog& d) {
            d.findChild<QPushButton*>("Button5")->click();  // "Advanced ..."
            d.findChild<QPushButton*>("Button2")->click();  // Cancel keeps what Advanced stored
            return d.result();
        });
        prompts_.ExpectModal("LaunchOptions", [isolation](QDialog& d) {
            kr::test::Type(d.findChild<QLineEdit*>("PrefixEdit"), QString::fromStdString(isolation.string()));
            d.findChild<QPushButton*>("Button1")->click();
            return d.result();
        });
        main.Button7->click();
        ASSERT_TRUE(prompts_.Done());
        ASSERT_EQ(kr::State().Wrapper.prefix, std::vector<std::string>{isolation.string()});
    }
};

// The engine reads its whole path as the start of its console text: a '+'
// of the game folder's name would run what follows it ("echo x"). The launch
// refuses such a path inside a prefix and starts nothing.
TEST_F(WrappedEngine, AGameFolderWithAPlusStartsNoCommand) {
    TypeParameters("-dedicated 2 -condebug +quit");
    prompts_.ExpectError("The game executable's path \"" + (game_ / "quake").string() + "\" holds a '+'");
    kr::Forms().MainForm->Launch->click();
    if (!prompts_.Done()) {
        const EngineRun run = LaunchAndWait([] {});  // started after all: wait for its end
        const std::vector<std::string> log = Log();
        // "+echo x/quake" up to the next option's '-'.
        EXPECT_EQ(std::find(log.begin(), log.end(), "x/quake "), log.end()) << "the folder's name ran \"echo x\"";
        ADD_FAILURE() << "the launch was not refused; the engine " << (run.started ? "ran" : "did not run") << ":\n"
                      << Output() << ReadBytes(game_ / "qconsole.log");
    }
    EXPECT_FALSE(fs::exists(game_ / "engine.pid")) << "the engine was started";
}

}  // namespace

namespace {

// Quake as Linux players have it: the game folder holds the data and no
// program; the engine is the system's, found by its command name. The "quakespasm"
// found first on PATH is the wrapper of the test (the engine in a network
// namespace of its own), which runs /usr/games/quakespasm.
class SystemEngine : public RealEngine {
protected:
    void SetUp() override {
        Prepare();
        if (IsSkipped() || HasFailure()) return;
        const fs::path bin = home_->Dir("bin");
        InstallWrapper(bin / "quakespasm");
        savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin.string() + ":" + savedPath_).c_str(), 1);
        kr::platform::UseEngineDirectories(std::nullopt);  // the search as it runs for the player
        ASSERT_TRUE(kr::platform::ListFiles(game_.string(), "*.exe").empty());

        const QString entry = QString::fromStdString("quakespasm  (" + bin.string() + ")");
        FirstStart([entry](TTXTView& view) {
            // No program of the folder: the list begins with the engines' caption.
            ASSERT_GE(view.FileList->count(), 2);
            EXPECT_EQ(view.FileList->item(0)->text(), TTXTView::EnginesCaption);
            const auto found = view.FileList->findItems(entry, Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << entry.toStdString();
            view.FileList->setCurrentItem(found.front());
        });
        ASSERT_EQ(kr::State().GameExeName, "quakespasm");
    }
};

TEST_F(SystemEngine, RunsTheScriptOfTheDataFolder) {
    SetUpNormalGame("echo Extra lines follow\r\nhostname Kestrune\r\nhostname\r\nquit\r\n");
    TypeParameters("-dedicated 2 -condebug");
    const EngineRun run = LaunchAndWait();
    ASSERT_TRUE(run.started) << "the game was not started";
    ASSERT_TRUE(run.exited) << "the engine was still running after " << run.seconds << " s\n" << Output();

    // The engine ran in the data folder (it wrote its pid and log there) with the composed line.
    EXPECT_NE(Output().find("+exec kr.cfg +map start -dedicated 2 -condebug\n"), std::string::npos) << Output();
    std::vector<std::string> expected = PlayerLinesRun;
    expected.push_back("Extra lines follow ");
    expected.push_back("\"hostname\" is \"Kestrune\"");
    EXPECT_EQ(LinesAfter(Log(), "execing kr.cfg"), expected) << ReadBytes(game_ / "qconsole.log");
    ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status);
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << Output();
}

}  // namespace

namespace {

// A map of a patch's pak file, picked in the map chooser, is the one the
// engine is asked for: it reaches the command line, and the engine searches
// the pak that holds it ("path" in the script prints the search path), in the
// patch folder named whole, blank and all. The test data has no game code, so
// the map itself then stops on progs.dat.
TEST_F(SystemEngine, AMapPickedFromAPakIsTheOneTheEngineIsAskedFor) {
    const std::string map =
        kr::test::MapBytes(kr::test::Entities("The Pumping Station"), kr::test::BspVersion::Bsp29, 40 * 1024);
    kr::test::WriteBytes(game_ / "my patch/pak0.pak",
                         kr::test::PakBytes({{"maps/pump1.bsp", map}, {"maps/pump2.bsp", map}}));
    kr::test::Type(kr::Forms().MainForm->PatchPath, "my patch");
    prompts_.ExpectModal("MapChoose", [](QDialog& dialog) {
        auto& maps = dynamic_cast<TMapChoose&>(dialog);
        const auto found = maps.FilesBox->findItems("pump2", Qt::MatchExactly, 0);
        EXPECT_EQ(found.size(), 1);
        if (found.size() == 1) {
            EXPECT_EQ(found.front()->text(1), "The Pumping Station");
            found.front()->setSelected(true);
        }
        return int(kr::mrOk);
    });
    kr::Forms().MainForm->SpeedButton5->click();
    ASSERT_TRUE(prompts_.Done());
    SetUpNormalGame("echo The search path:\r\npath\r\n");
    TypeParameters("-dedicated 2 -condebug");
    const EngineRun run = LaunchAndWait();
    ASSERT_TRUE(run.started) << "the game was not started";
    ASSERT_TRUE(run.exited) << "the engine was still running after " << run.seconds << " s\n" << Output();

    EXPECT_NE(Output().find(" -game my patch "), std::string::npos) << Output();
    EXPECT_NE(Output().find("+exec kr.cfg +map pump2 -dedicated 2 -condebug\n"), std::string::npos) << Output();
    const auto after = LinesAfter(Log(), "The search path: ");
    const std::string pak = (game_ / "my patch/pak0.pak").string() + " (2 files)";
    EXPECT_NE(std::find(after.begin(), after.end(), pak), after.end()) << ReadBytes(game_ / "qconsole.log");
    EXPECT_NE(std::find(after.begin(), after.end(), "Host_Error: PR_LoadProgs: couldn't load progs.dat"), after.end())
        << ReadBytes(game_ / "qconsole.log");
}

}  // namespace

namespace {

using kr::test::PressEnter;

// Runs a program and waits for it; its exit status, -1 when it could not run.
int RunAndWait(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The words of a desktop entry's Exec line: double quotes group, a backslash
// inside them keeps the next character.
std::vector<std::string> ExecWords(const std::string& entry) {
    const std::size_t at = entry.find("\nExec=");
    if (at == std::string::npos) return {};
    const std::string line = entry.substr(at + 6, entry.find('\n', at + 6) - at - 6);
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '\\' && i + 1 < line.size()) {
            word += line[++i];
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any || !word.empty()) words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
        }
    }
    if (any || !word.empty()) words.push_back(word);
    return words;
}

// Quake from Steam as a new player has it: in a second Steam library, the
// original in upper case (ID1/PAK0.PAK, ID1/GFX.WAD, ID1/GFX/POP.LMP) with the
// re-release beside it, and quakespasm installed. The first start is passed by
// Enter alone; then the game runs, from the window, kestrune --launch and a
// desktop shortcut, in the view of lower-case names, and the player's files
// stay as they were.
class SteamQuake : public RealEngine {
protected:
    void SetUp() override {
        Prepare();
        if (IsSkipped() || HasFailure()) return;
        setenv("XDG_DATA_HOME", (home_->Root() / "data").c_str(), 1);
        steam_ = kr::test::MakeSteamTree(home_->Root());
        game_ = steam_.original;
        before_ = kr::test::Snapshot(steam_.library);
        const fs::path bin = home_->Dir("bin");
        InstallWrapper(bin / "quakespasm");
        savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin.string() + ":" + savedPath_).c_str(), 1);
        kr::platform::UseEngineDirectories(std::nullopt);
        runDir_ = kr::platform::LowerCaseViewFolder(game_.string());

        TTXTView& view = *kr::Forms().TXTView;
        prompts_.ExpectMessage(kr::test::NoSettings)
            .ExpectMessage(kr::test::AskDir)
            .ExpectModal("ChooseGameFolder",
                         [](QDialog& dialog) {
                             auto& chooser = dynamic_cast<TChooseGameFolder&>(dialog);
                             EXPECT_EQ(chooser.FolderList->count(), 3);  // original, re-release, "Other folder ..."
                             return PressEnter(dialog, chooser.FolderList);
                         })
            .ExpectMessage(kr::test::AskExe)
            .ExpectModal("TXTView", [&view](QDialog& dialog) { return PressEnter(dialog, view.FileList); });
        TMainForm& main = *kr::Forms().MainForm;
        main.show();
        main.FirstActivation();
        ASSERT_TRUE(prompts_.Done());
        ASSERT_EQ(kr::State().GameDir, steam_.original.string());
        ASSERT_EQ(kr::State().GameExeName, "quakespasm");

        // The player dialog writes the console script; no map, and the
        // engine ends after the script.
        SetUpNormalGame("");
        main.LevelEdit->selectAll();
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(main.LevelEdit, &erase);
        TypeParameters("-dedicated 2 -condebug +path +quit");
    }

    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        RealEngine::TearDown();
    }

    // The engine ran the script of the view and found the data under lower-case names.
    void ExpectTheScriptRan(const EngineRun& run) {
        ASSERT_TRUE(run.started) << "the game was not started";
        ASSERT_TRUE(run.exited) << "the engine was still running after " << run.seconds << " s\n" << Output();
        EXPECT_NE(Output().find("+exec kr.cfg -dedicated 2 -condebug +path +quit\n"), std::string::npos) << Output();
        // The script ran, then "path" named the pak of ID1/PAK0.PAK by its lower-case name.
        auto after = LinesAfter(Log(), "execing kr.cfg");
        const std::string pak = (runDir_ / "id1/pak0.pak").string() + " (1 files)";
        EXPECT_NE(std::find(after.begin(), after.end(), pak), after.end()) << ReadBytes(RunDir() / "qconsole.log");
        after.resize(std::min(after.size(), PlayerLinesRun.size()));
        EXPECT_EQ(after, PlayerLinesRun) << ReadBytes(RunDir() / "qconsole.log");
        ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status);
        EXPECT_EQ(WEXITSTATUS(run.status), 0) << Output();
        EXPECT_EQ(kr::test::Snapshot(steam_.library), before_) << "the player's files changed";
    }

    // Ready for the next launch: the last run's files gone.
    void NextRun() {
        for (const char* name : {"engine.pid", "engine.out", "engine.status", "qconsole.log"})
            fs::remove(RunDir() / name);
        enginePid_ = 0;
        reaped_ = false;
        kr::UseRegistryFile(kr::DefaultRegistryFile());  // the programs see the store as saved
    }

    kr::test::SteamTree steam_;
    std::map<std::string, std::string> before_;
};

TEST_F(SteamQuake, RunsOnUpperCaseDataFromTheWindowTheCommandLineAndAShortcut) {
    prompts_.ExpectMessage(kr::platform::LowerCaseViewMessage(game_.string(), runDir_.string()));
    ExpectTheScriptRan(LaunchAndWait());
    EXPECT_TRUE(prompts_.Done());
    EXPECT_TRUE(fs::is_symlink(runDir_ / "id1/gfx.wad"));
    EXPECT_FALSE(fs::is_symlink(runDir_ / "id1/kr.cfg"));  // the script is Kestrune's, in its own folder

    NextRun();
    ExpectTheScriptRan(LaunchAndWait([] { EXPECT_EQ(RunAndWait({KR_KESTRUNE, "--launch", "Default settings"}), 0); }));

    NextRun();
    ASSERT_EQ(RunAndWait({KR_KESTRUNE, "--create-shortcut", "Default settings"}), 0);
    const fs::path applications = home_->Root() / "data/applications";
    ASSERT_TRUE(fs::is_directory(applications));
    std::vector<std::string> words;
    for (const auto& entry : fs::directory_iterator(applications)) words = ExecWords(ReadBytes(entry.path()));
    ASSERT_EQ(words.size(), 3u);
    EXPECT_EQ(words[1], "--launch");
    ExpectTheScriptRan(LaunchAndWait([&words] { EXPECT_EQ(RunAndWait(words), 0); }));
}

}  // namespace
