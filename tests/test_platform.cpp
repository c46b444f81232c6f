// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopPrograms.h"
#include "TempHome.h"
#include "FileHelpers.h"
#include "ProcessState.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/instance.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using kr::test::MakeFile;
using kr::test::ProcessState;
using kr::test::WaitForLines;

namespace fs = std::filesystem;
using namespace kr::platform;

namespace {

// A game directory in mixed case: id1 data, an executable, a link to it,
// documents, and entries that look like matches but are not regular files.
struct GameTree {
    // Has to stay above game, whose initializer uses it: members are initialized in the order of
    // their declaration.
    kr::test::TempHome home;
    fs::path game = home.Dir("Quake");
    GameTree() {
        MakeFile(game / "ID1" / "PAK0.PAK");
        MakeFile(game / "ID1" / "maps" / "E1M1.bsp");
        MakeFile(game / "quake.x86", true);
        // The link's target is relative, so it is resolved from the game directory.
        fs::create_symlink("quake.x86", game / "glquake");
        MakeFile(game / "QUAKE.EXE");  // no execute bit
        MakeFile(game / "README.TXT");
        MakeFile(game / "notes.Diz");
        MakeFile(game / "alpha.txt");
        MakeFile(game / "manual.doc.bak");
        fs::create_symlink("missing.txt", game / "dead.txt");
        fs::create_directories(game / "dir.txt");
        fs::create_directories(game / "bin");  // a directory carries the execute bit too
    }
    // An empty rest is handled apart because joining an empty path would add a slash at the end,
    // and the results are compared as text.
    std::string G(const std::string& rest = "") const { return rest.empty() ? game.string() : (game / rest).string(); }
};

// An executable shell script with the given body.
void Script(const fs::path& path, const std::string& body) { MakeFile(path, true, "#!/bin/sh\n" + body + "\n"); }

}  // namespace

TEST(Files, JoinPath) {
    EXPECT_EQ(JoinPath("/games/quake", "ID1\\KR.CFG"), "/games/quake/ID1/KR.CFG");
    EXPECT_EQ(JoinPath("/games/quake", "id1/maps"), "/games/quake/id1/maps");
    EXPECT_EQ(JoinPath("/", "QUAKE.EXE"), "/QUAKE.EXE");
    // An empty directory gives a path from the root, not one relative to the current directory.
    EXPECT_EQ(JoinPath("", "*.exe"), "/*.exe");
    EXPECT_EQ(JoinPath("/games/quake/", "\\x"), "/games/quake/x");
    // An empty name adds no slash at the end.
    EXPECT_EQ(JoinPath("/games/quake", ""), "/games/quake");
}

TEST(Files, FindPathMatchesComponentsWithoutCase) {
    GameTree t;
    EXPECT_EQ(FindPath(t.G("id1/pak0.pak")), t.G("ID1/PAK0.PAK"));
    EXPECT_EQ(FindPath(t.G("Id1/MAPS/e1m1.BSP")), t.G("ID1/maps/E1M1.bsp"));
    EXPECT_EQ(FindPath(t.G("ID1")), t.G("ID1"));
    EXPECT_EQ(FindPath(t.G("id1/pak1.pak")), std::nullopt);
    // Only the last component may be a file; one in the middle of the path ends the search.
    EXPECT_EQ(FindPath(t.G("quake.x86/id1")), std::nullopt);  // a file is no folder

    MakeFile(t.game / "Same");
    MakeFile(t.game / "same");
    // With two names that differ only in case, either could match, so each spelling has to find
    // itself.
    EXPECT_EQ(FindPath(t.G("same")), t.G("same"));  // the exact name wins
    EXPECT_EQ(FindPath(t.G("Same")), t.G("Same"));
}

TEST(Files, FileTestAndMasks) {
    GameTree t;
    EXPECT_TRUE(FileTest(t.G("id1/pak0.pak")));
    EXPECT_TRUE(FileTest(t.G("quake.exe")));
    EXPECT_FALSE(FileTest(t.G("ID1")));       // a directory is not a file
    EXPECT_FALSE(FileTest(t.G("dead.txt")));  // nor a broken link
    EXPECT_FALSE(FileTest(t.G("nothing")));

    EXPECT_TRUE(FileTest(t.G("*.exe")));
    // A semicolon separates masks, and one match among them is enough.
    EXPECT_TRUE(FileTest(t.G("*.TXT;*.diz")));
    EXPECT_TRUE(FileTest(t.G("id1/*.pak")));
    // id1 holds only a pack file and the maps folder. A folder carries the execute bit but does
    // not count.
    EXPECT_FALSE(FileTest(t.G("id1/*.exe")));  // no executables there
    EXPECT_FALSE(FileTest(t.G("*.wad")));
    EXPECT_FALSE(FileTest(t.G("nowhere/*.exe")));
}

TEST(Files, ListFilesMatchesRegularFilesSortedWithoutCase) {
    GameTree t;
    // The mask *.exe selects by the execute bit and not by name: the link and quake.x86 have no
    // such ending but are listed, while QUAKE.EXE is left out.
    EXPECT_EQ(ListFiles(t.G(), "*.exe"), (std::vector<std::string>{"glquake", "quake.x86"}));
    // The folder dir.txt and the broken link dead.txt match by name but are dropped, and
    // manual.doc.bak does not end in .doc. Sorting by bytes would put README.TXT first, as
    // capitals come before small letters.
    EXPECT_EQ(ListFiles(t.G(), "*.txt;*.diz;*.doc"),
              (std::vector<std::string>{"alpha.txt", "notes.Diz", "README.TXT"}));
    EXPECT_EQ(ListFiles(t.G("id1/Maps"), "*.bsp"), (std::vector<std::string>{"E1M1.bsp"}));
    EXPECT_EQ(ListFiles(t.G("ID1/maps"), "e?m1.*"), (std::vector<std::string>{"E1M1.bsp"}));
    EXPECT_TRUE(ListFiles(t.G("nowhere"), "*.exe").empty());
}

TEST(Files, IsGameDirWantsId1AndAnExecutable) {
    GameTree t;
    EXPECT_TRUE(IsGameDir(t.G()));

    const fs::path noExe = t.home.Dir("data-only");
    fs::create_directories(noExe / "id1");
    // The data folder is there, so only the lacking execute bit can be the reason for the refusal.
    MakeFile(noExe / "QUAKE.EXE");  // a Windows name alone does not run here
    EXPECT_FALSE(IsGameDir(noExe.string()));

    const fs::path noId1 = t.home.Dir("tools");
    // Here the executable is right and the data folder is what fails, first because it is absent
    // and then because a file has its name.
    MakeFile(noId1 / "quake", true);
    MakeFile(noId1 / "id1.txt");
    EXPECT_FALSE(IsGameDir(noId1.string()));
    MakeFile(noId1 / "ID1");  // a file named id1 is not the data folder
    EXPECT_FALSE(IsGameDir(noId1.string()));
    EXPECT_FALSE(IsGameDir(""));
}

TEST(Files, PathForFileKeepsWhatExistsAndLowersTheRest) {
    GameTree t;
    const fs::path empty = t.home.Dir("empty");
    // Nothing of the path exists in the empty folder, so both components are lowered and the
    // backslash becomes a slash.
    EXPECT_EQ(PathForFile(empty.string(), "ID1\\KR.CFG"), (empty / "id1" / "kr.cfg").string());
    // The folder ID1 exists and keeps its capitals; kr.cfg is not there yet and is lowered.
    EXPECT_EQ(PathForFile(t.G(), "ID1\\KR.CFG"), t.G("ID1/kr.cfg"));
    MakeFile(t.game / "ID1" / "KR.cfg");
    // Once the file exists, its spelling on disk wins over the one asked for.
    EXPECT_EQ(PathForFile(t.G(), "id1\\kr.cfg"), t.G("ID1/KR.cfg"));
    EXPECT_EQ(PathForFile(t.G(), "Mod\\AUTOEXEC.CFG"), t.G("mod/autoexec.cfg"));
}

TEST(Files, LauncherDirectoryIsTheFolderOfTheStore) {
    kr::test::TempHome home;
    EXPECT_EQ(LauncherDirectory(), (home.Root() / "config" / "Kestrune").string());
}

namespace {

// Sets (or, for nullopt, unsets) environment variables for one test and puts
// back what was there.
class Variables {
public:
    void Set(const char* name, std::optional<std::string> value) {
        // Only the first Set of a name saves the old value; a later one would save what the test
        // itself had put there.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    // The environment belongs to the whole process, so a value left behind would reach the tests
    // that run after this one.
    ~Variables() {
        for (const auto& [name, value] : saved_) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    // Keyed by variable name; nullopt means the variable was unset, which is not the same as set
    // to an empty text.
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace

TEST(Folders, ConfigDataAndStateHomeFollowTheXdgVariables) {
    using Value = std::optional<std::string>;
    struct Case {
        Value xdg, home;
        std::string config, data, state;
    };
    // Each row gives one value to all three XDG variables. An empty one counts as unset, and
    // without HOME the settings fall back to the current directory while data and state start at
    // the root.
    const Case cases[] = {
        {"/x/conf", "/home/a", "/x/conf", "/x/conf", "/x/conf"},
        {std::nullopt, "/home/a", "/home/a/.config", "/home/a/.local/share", "/home/a/.local/state"},
        {"", "/home/a", "/home/a/.config", "/home/a/.local/share", "/home/a/.local/state"},
        // A relative value: the settings take it as it stands, the data and
        // state folders only an absolute one.
        {"rel/dir", "/home/a", "rel/dir", "/home/a/.local/share", "/home/a/.local/state"},
        {std::nullopt, std::nullopt, "./.config", "/.local/share", "/.local/state"},
    };
    // Outside the loop, so that the values from before the first case are the ones put back. Each
    // case sets all four variables, and nothing carries over from the case before.
    Variables variables;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg.value_or("(unset)") + ", HOME " + c.home.value_or("(unset)"));
        variables.Set("XDG_CONFIG_HOME", c.xdg);
        variables.Set("XDG_DATA_HOME", c.xdg);
        variables.Set("XDG_STATE_HOME", c.xdg);
        variables.Set("HOME", c.home);
        EXPECT_EQ(ConfigHome(), c.config);
        EXPECT_EQ(DataHome(), c.data);
        EXPECT_EQ(StateHome(), c.state);
    }
}

// The runtime folder is one only we can enter, or it is not taken.
TEST(Folders, RuntimeFolderIsOursAlone) {
    kr::test::TempHome home;
    // Declared after home and so destroyed before it: the variables are put back while the
    // temporary home still exists.
    Variables variables;
    const fs::path temporary = home.Dir("tmp");
    variables.Set("TMPDIR", temporary.string());
    // The name comes from the user database by effective user id, so the expected folder does not
    // depend on USER or LOGNAME.
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    const fs::path own = temporary / (std::string("runtime-") + me->pw_name);
    const auto mode = [](const fs::path& dir) {
        // lstat looks at a link itself and not at its target. The mask keeps the permission bits
        // with set-id and sticky, and -1 stands for a path that cannot be read.
        struct stat info {};
        return ::lstat(dir.c_str(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };

    const fs::path runtime = home.Dir("run");
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    variables.Set("XDG_RUNTIME_DIR", runtime.string());
    EXPECT_EQ(RuntimeFolder(), runtime.string());
    // The fallback folder must not be made while the one from the variable is good.
    EXPECT_FALSE(fs::exists(own));

    const fs::path missing = home.Root() / "run-later";
    variables.Set("XDG_RUNTIME_DIR", missing.string());
    EXPECT_EQ(RuntimeFolder(), missing.string());
    EXPECT_EQ(mode(missing), 0700);  // made for us

    // Not ours alone, not a folder, a link, or unset: runtime-<user> in the
    // temporary folder instead, made with mode 0700.
    const fs::path open = home.Dir("open");
    // Mode 0750: reading and entering by the group is already enough for a refusal, even without
    // write permission.
    fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                    fs::perm_options::replace);
    const fs::path link = home.Root() / "link";
    // The link leads to the folder accepted above, so a refusal can only be due to the link
    // itself.
    fs::create_directory_symlink(runtime, link);
    MakeFile(home.Root() / "file");
    // The first value causes the fallback folder to be made; the others find it there and have to
    // accept it again.
    for (const std::optional<std::string>& value :
         std::initializer_list<std::optional<std::string>>{open.string(), (home.Root() / "file").string(),
                                                           link.string(), std::nullopt, std::string()}) {
        SCOPED_TRACE(value.value_or("(unset)"));
        variables.Set("XDG_RUNTIME_DIR", value);
        EXPECT_EQ(RuntimeFolder(), own.string());
        EXPECT_EQ(mode(own), 0700);
    }

    // A runtime-<user> that others may enter is not ours to use: the
    // temporary folder itself.
    fs::permissions(own, fs::perms::owner_all | fs::perms::others_exec, fs::perm_options::replace);
    // XDG_RUNTIME_DIR is still empty from the last turn of the loop, so the search gets as far as
    // the fallback folder, now with mode 0701.
    EXPECT_EQ(RuntimeFolder(), temporary.string());
    EXPECT_EQ(mode(own), 0701);  // left as it is
}

// The socket of the running Kestrune takes a request from this user, whole
// once the other end hangs up, and nothing else for it.
TEST(Instance, OnlyTheShowRequestCounts) {
    kr::test::TempHome home;
    const std::string path = (home.Root() / "instance").string();
    EXPECT_EQ(AskToShow(path), Asked::Nobody);  // nobody listens yet
    const int listening = ListenAt(path);
    ASSERT_GE(listening, 0);
    // This failed attempt also leaves a show request waiting at the first socket, and the first
    // accepted() below takes it. Without that call the later connections would be read one place
    // too early.
    EXPECT_LT(ListenAt(path), 0);  // taken while this one runs

    // Tries for about a second, 100 times 10 ms, since a negative result may only mean that no
    // connection has arrived yet.
    const auto accepted = [&] {
        for (int tries = 0; tries < 100; ++tries) {
            if (const int fd = AcceptFromSameUser(listening); fd >= 0) return fd;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    };
    // The request that ListenAt asked above: the front alone.
    std::string received;
    int fd = accepted();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadRequest(fd, received), Request::Show);
    EXPECT_EQ(received, "");
    // A file whose path takes more than one read.
    const std::string pack = "/home/a/Downloads/" + std::string(10000, 'x') + ".zip";
    // Everything here runs in one thread, so the request has to be sent in full before this test
    // accepts the connection and reads it.
    ASSERT_EQ(AskToShow(path, pack), Asked::Handed);
    fd = accepted();
    ASSERT_GE(fd, 0);
    // The text is the caller's and is cleared for each new connection, or the path would follow
    // what an earlier one left.
    received.clear();
    EXPECT_EQ(ReadRequest(fd, received), Request::Show);
    EXPECT_EQ(received, pack);

    // A connection that has sent nothing yet, or the start of a request;
    // another text, at once; a request cut off.
    const auto connected = [&] {
        // A bare socket, because AskToShow sends only whole, valid requests and the cases below
        // need broken ones.
        const int other = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The structure was zeroed, which supplies the zero after the path; the path has to be
        // short enough to leave room for it in sun_path.
        std::copy(path.begin(), path.end(), address.sun_path);
        EXPECT_EQ(::connect(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return other;
    };
    int other = connected();
    int quiet = accepted();
    ASSERT_GE(quiet, 0);
    received.clear();
    EXPECT_EQ(ReadRequest(quiet, received), Request::NotYet);
    // MSG_NOSIGNAL turns a closed other end into an error from send; otherwise SIGPIPE would end
    // the whole test program.
    ASSERT_EQ(::send(other, "sh", 2, MSG_NOSIGNAL), 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // "sh" could still become "show", so no verdict is due. The received text is not cleared
    // between these calls, as they read one connection.
    EXPECT_EQ(ReadRequest(quiet, received), Request::NotYet);
    ASSERT_EQ(::send(other, "ut\n", 3, MSG_NOSIGNAL), 3);  // "shut\n", still connected
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // "shut" leaves "show" at the third letter, so the answer comes at once, without waiting for
    // the other end to hang up.
    EXPECT_EQ(ReadRequest(quiet, received), Request::Other);
    ::close(other);

    other = connected();
    quiet = accepted();
    ASSERT_GE(quiet, 0);
    ASSERT_EQ(::send(other, "show", 4, MSG_NOSIGNAL), 4);
    ::close(other);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    received.clear();
    // The hang-up settles it: "show" without the rest of the request is refused, where an open
    // connection might still have completed it.
    EXPECT_EQ(ReadRequest(quiet, received), Request::Other);

    // Takes the path as well as the descriptor, since closing a Unix socket does not remove its
    // file.
    StopListening(listening, path);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(AskToShow(path), Asked::Nobody);
}

TEST(Process, StartDetachedRunsTheProgramOfTheCurrentDirectoryFirst) {
    GameTree t;
    ProcessState restore;
    const fs::path record = t.home.Root() / "record.txt";
    setenv("KR_RECORD", record.c_str(), 1);
    // The recorder writes the current directory and then its arguments, one to a line, to the file
    // named by KR_RECORD.
    fs::copy_file(KR_RECORDER, t.game / "krgame");
    // A program of the same name on PATH must lose against the one in the game directory.
    const fs::path bin = t.home.Dir("bin");
    Script(bin / "krgame", "echo from-path >> \"$KR_RECORD\"");
    // The script's folder goes to the front of PATH, so a search of PATH alone would find the
    // script first.
    setenv("PATH", (bin.string() + ":" + restore.path).c_str(), 1);

    ASSERT_TRUE(ChangeDirectory(t.G()));
    // Quotes keep "my mod" together, but no shell reads the line: the semicolon and $HOME have to
    // arrive as plain words.
    ASSERT_TRUE(StartDetached("krgame -game \"my mod\" ; $HOME +map e1m1"));
    // Eight lines: the directory, the program's name and six arguments.
    const auto lines = WaitForLines(record, 8);
    EXPECT_EQ(lines, (std::vector<std::string>{t.G(), "krgame", "-game", "my mod", ";", "$HOME", "+map", "e1m1"}));

    // Nothing of ours is left to reap: no zombie, nothing waited for.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    errno = 0;
    // With any child left, waitpid would return 0 or its id; -1 with ECHILD means there is none,
    // running or ended.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(Process, StartDetachedGivesTheProgramItsOwnSessionAndNoInput) {
    kr::test::TempHome home;
    ProcessState restore;
    const fs::path record = home.Root() / "record.txt";
    setenv("KR_RECORD", record.c_str(), 1);
    const fs::path dir = home.Dir("game");
    // Field 6 of the stat file is the session id, and a process whose session id equals its own id
    // leads the session. Counting by spaces works because the name "probe" has none.
    Script(dir / "probe", "readlink /proc/$$/fd/0 >> \"$KR_RECORD\"\n"
                          "[ \"$(cut -d' ' -f6 /proc/$$/stat)\" = \"$$\" ] && echo leader >> \"$KR_RECORD\"");
    ASSERT_TRUE(ChangeDirectory(dir.string()));
    ASSERT_TRUE(StartDetached("probe"));
    EXPECT_EQ(WaitForLines(record, 2), (std::vector<std::string>{"/dev/null", "leader"}));
}

TEST(Process, StartDetachedRefusesWhatCannotStart) {
    GameTree t;
    ProcessState restore;
    ASSERT_TRUE(ChangeDirectory(t.G()));
    EXPECT_FALSE(StartDetached(""));
    EXPECT_FALSE(StartDetached("no-such-program-here -x"));
    EXPECT_FALSE(StartDetached("QUAKE.EXE"));  // not executable
    // A directory's execute bit means it may be entered, so testing that bit alone would take it
    // for a program.
    EXPECT_FALSE(StartDetached("bin"));        // a directory
    EXPECT_FALSE(ChangeDirectory(t.G("vanished")));
    // The failed change must leave the process in the game directory.
    EXPECT_EQ(fs::current_path(), t.game);
}

TEST(Process, StartWatchedTellsWhenTheProgramEndsAndLeavesNoChild) {
    kr::test::TempHome home;
    ProcessState restore;
    const Watched started = StartWatched("sleep 30");
    ASSERT_GT(started.pid, 0);
    ASSERT_GE(started.fd, 0);
    EXPECT_TRUE(WatchedRunning(started.fd));
    // waitpid gives -1 for a process that is not a child, while a running child would give 0. The
    // end is therefore learned from the descriptor.
    EXPECT_EQ(::waitpid(static_cast<pid_t>(started.pid), nullptr, WNOHANG), -1);  // not our child: no zombie
    ::kill(static_cast<pid_t>(started.pid), SIGTERM);
    bool ended = false;
    // Waits up to five seconds, 250 times 20 ms, as the signal takes effect some time after kill
    // returns.
    for (int i = 0; i < 250 && !ended; ++i) {
        ended = !WatchedRunning(started.fd);
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(ended);
    CloseWatch(started.fd);
    // The descriptor of a failed start can be asked about too and counts as not running.
    EXPECT_FALSE(WatchedRunning(-1));
}

TEST(Process, StartWatchedTakesPathsAsGivenAndNamesFromPathOnly) {
    kr::test::TempHome home;
    ProcessState restore;
    const fs::path record = home.Root() / "record.txt";
    setenv("KR_RECORD", record.c_str(), 1);
    const Watched started = StartWatched(std::string(KR_RECORDER) + " \"two words\" x");
    ASSERT_GT(started.pid, 0);
    // The program sees its full path as its own name, and the quoted words arrive as one argument.
    EXPECT_EQ(WaitForLines(record, 4),
              (std::vector<std::string>{fs::current_path().string(), KR_RECORDER, "two words", "x"}));
    CloseWatch(started.fd);

    const fs::path dir = home.Dir("here");
    fs::copy_file(KR_RECORDER, dir / "krlocal");
    ASSERT_TRUE(ChangeDirectory(dir.string()));
    // StartDetached would run this program, as it looks in the current directory first;
    // StartWatched does not, and reports the failure as pid -1.
    EXPECT_EQ(StartWatched("krlocal").pid, -1);  // the current directory is not searched
    EXPECT_EQ(StartWatched("").pid, -1);
}

TEST(Process, OpenWithDesktopPassesTheTargetAsOneWord) {
    kr::test::TempHome home;
    ProcessState restore;
    const fs::path record = home.Root() / "record.txt";
    setenv("KR_RECORD", record.c_str(), 1);
    const fs::path bin = home.Dir("bin");
    // Writes each argument in brackets on its own line, so a target split at its spaces would show
    // as several lines.
    Script(bin / "xdg-open", "for a in \"$@\"; do echo \"[$a]\" >> \"$KR_RECORD\"; done");
    // PATH holds this folder alone, so the desktop's real opener cannot be started by the test.
    setenv("PATH", bin.c_str(), 1);
    // An opener in the current directory is never the one used.
    const fs::path here = home.Dir("here");
    Script(here / "xdg-open", "echo wrong >> \"$KR_RECORD\"");
    ASSERT_TRUE(ChangeDirectory(here.string()));

    OpenWithDesktop("/games/My Mod/readme.txt; rm -rf $HOME");
    EXPECT_EQ(WaitForLines(record, 1), (std::vector<std::string>{"[/games/My Mod/readme.txt; rm -rf $HOME]"}));
    // A target that begins with a dash would be read as an option, so it is passed with ./ in
    // front.
    OpenWithDesktop("-notes.txt");
    EXPECT_EQ(WaitForLines(record, 2).back(), "[./-notes.txt]");
}

TEST(DesktopPrograms, TextsReachTheSystemCutTo254Bytes) {
    kr::test::TempHome home;
    ProcessState restore;
    const fs::path record = home.Root() / "record.txt";
    setenv("KR_RECORD", record.c_str(), 1);
    const fs::path dir = home.Dir("game");
    fs::copy_file(KR_RECORDER, dir / "krgame");
    ASSERT_TRUE(ChangeDirectory(dir.string()));

    kr::DesktopPrograms programs;
    // "krgame " takes 7 bytes, so of the 307 only 247 letters remain after the cut at 254.
    programs.WinExec("krgame " + std::string(300, 'a'), {});
    const auto lines = WaitForLines(record, 3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], std::string(254 - 7, 'a'));

    // Any value that a failed start would not produce by itself; it shows that the handle is left
    // untouched.
    long long handle = 42;
    EXPECT_FALSE(programs.StartProgram("no-such-program-here", handle));
    EXPECT_EQ(handle, 42);
    // A program command longer than 254 bytes is refused, not cut.
    EXPECT_FALSE(programs.StartProgram("sleep 30" + std::string(247, ' '), handle));
    EXPECT_EQ(handle, 42);
    ASSERT_TRUE(programs.StartProgram("sleep 30", handle));
    EXPECT_TRUE(programs.StillRunning(handle));
    ::kill(static_cast<pid_t>(handle), SIGKILL);
    // Gives the killed program up to five seconds to disappear; the check after the loop decides.
    for (int i = 0; i < 250 && programs.StillRunning(handle); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(programs.StillRunning(handle));
}
