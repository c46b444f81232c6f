// SPDX-License-Identifier: GPL-3.0-or-later
// The store file under the registry operations: files that are not ours, a
// folder that cannot be written, a full disk, two programs at once, and
// changes made by another program between two operations.
#include "regunit.h"
#include "text.h"
#include "TempHome.h"
#include "test_store_raw.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using kr::test::FileBytes;
using kr::test::PutFileBytes;
using kr::test::RawStore;
using kr::test::TempHome;

namespace {

const std::string Root = "SOFTWARE\\Ondrevik\\Kestrune";
const std::string Config = Root + "\\Default settings";
constexpr RegRoot HKLM = HKEY_LOCAL_MACHINE;

// Collects what the store reports through the failure hook.
struct Reports {
    std::vector<std::string> messages;
    Reports() {
        kr::SetStoreFailureHook([this](const std::string& m) { messages.push_back(m); });
    }
    ~Reports() { kr::SetStoreFailureHook({}); }
};

// A store of ours with a few pages of keys and values, closed (so the file
// holds everything and no journal is left beside it).
void WriteSomeTree() {
    for (int i = 0; i < 40; ++i)
        WriteRegString(HKLM, Root + "\\Configuration " + std::to_string(i), "PlayerName", "Quaker");
    WriteRegString(HKLM, Root, "QuakeDir", "/games/quake");
    kr::UseRegistryFile(kr::DefaultRegistryFile());
}

// A process of its own running body: what body returns (the failed checks,
// empty when none) comes back through Finish.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

// With a gate (a pipe), the body waits until the gate's write end is closed.
Child Start(const std::function<std::string()>& body, const int* gate = nullptr) {
    kr::UseRegistryFile(kr::DefaultRegistryFile());  // no open connection crosses the fork
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (gate) {
            close(gate[1]);
            char c;
            while (read(gate[0], &c, 1) > 0) {
            }
        }
        const std::string failures = body();
        kr::UseRegistryFile(kr::DefaultRegistryFile());  // closes the store
        if (!failures.empty() && write(fds[1], failures.data(), failures.size()) < 0) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

std::string Finish(const Child& child) {
    if (child.pid <= 0) return "could not start a process";
    std::string failures;
    char buffer[512];
    ssize_t n;
    while ((n = read(child.out, buffer, sizeof buffer)) > 0) failures.append(buffer, static_cast<std::size_t>(n));
    close(child.out);
    int status = 0;
    waitpid(child.pid, &status, 0);
    if (WIFSIGNALED(status)) failures += "the process ended by signal " + std::to_string(WTERMSIG(status));
    else if (WEXITSTATUS(status) != 0) failures += "the process ended with " + std::to_string(WEXITSTATUS(status));
    return failures;
}

std::string InChild(const std::function<std::string()>& body) { return Finish(Start(body)); }

// For checks inside a child process.
void Check(std::string& failures, bool ok, const std::string& what) {
    if (!ok) failures += what + "\n";
}

// Root passes every permission check: the child gives up root rights, so that
// a read-only folder is read-only for it too.
bool ActAsOrdinaryUser(std::string& failures) {
    if (geteuid() != 0) return true;
    if (setgid(65534) != 0 || setuid(65534) != 0) {
        failures += "cannot leave root\n";
        return false;
    }
    return true;
}

}  // namespace

// Files that are not a store of ours: every operation answers empty or false,
// the failure is reported once naming the file, and the file is never changed.
TEST(Store, FilesThatAreNotOursAreReportedOnceAndLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    };
    auto overwrite = [](const std::filesystem::path& file, std::size_t at, const std::string& bytes) {
        std::string data = FileBytes(file);
        ASSERT_GE(data.size(), at + bytes.size());
        data.replace(at, bytes.size(), bytes);
        PutFileBytes(file, data);
    };
    const Case cases[] = {
        {"a damaged page",
         [&](const std::filesystem::path& file) {
             WriteSomeTree();
             overwrite(file, 4096, std::string(64, '\xAA'));  // the page after the header page
         }},
        {"a cut-off file",
         [&](const std::filesystem::path& file) {
             WriteSomeTree();
             std::string data = FileBytes(file);
             PutFileBytes(file, data.substr(0, data.size() / 2));
         }},
        {"a damaged page with a journal of its own beside it",
         [&](const std::filesystem::path& file) {
             WriteSomeTree();
             overwrite(file, 4096, std::string(64, '\xAA'));
             PutFileBytes(file.string() + "-wal", std::string(100, 'j'));
         }},
        {"a damaged header",
         [&](const std::filesystem::path& file) {
             WriteSomeTree();
             overwrite(file, 0, "not our header!!");
         }},
        {"a text file",
         [](const std::filesystem::path& file) {
             std::string text;
             for (int i = 0; i < 200; ++i) text += "QuakeDir=/games/quake\n";
             PutFileBytes(file, text);
         }},
        {"a database of another program",
         [](const std::filesystem::path& file) {
             std::filesystem::create_directories(file.parent_path());
             RawStore raw(file.string());
             raw.Exec("CREATE TABLE settings (k TEXT, v TEXT); INSERT INTO settings VALUES ('QuakeDir', 'x')");
         }},
        {"another schema with our version number",
         [](const std::filesystem::path& file) {
             std::filesystem::create_directories(file.parent_path());
             RawStore raw(file.string());
             raw.Exec("CREATE TABLE key (a, b); PRAGMA user_version = 1");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        const auto file = home.StoreFile();
        c.make(file);
        const std::string before = FileBytes(file);
        ASSERT_FALSE(before.empty());
        auto folderListing = [&] {
            std::map<std::string, std::string> files;
            for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
                files[entry.path().filename().string()] = FileBytes(entry.path());
            return files;
        };
        const auto folderBefore = folderListing();
        {
            Reports reports;
            for (int round = 0; round < 2; ++round) {
                EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), "");
                EXPECT_FALSE(RegValueExists(HKLM, Root, "QuakeDir"));
                EXPECT_FALSE(ReadRegBool(HKLM, Root, "QuakeDir"));
                EXPECT_EQ(GetSubKeyName(HKLM, Root, 0), "");
                WriteRegString(HKLM, Config, "PlayerName", "Quaker");
                WriteRegBool(HKLM, Config, "MLook", true);
                DeleteRegValue(HKLM, Root, "QuakeDir");
                DeleteRegKey(HKLM, Root);
                EXPECT_EQ(ReadRegString(HKLM, Config, "PlayerName"), "");
            }
            ASSERT_EQ(reports.messages.size(), 1u);
            EXPECT_NE(reports.messages[0].find(file.string()), std::string::npos) << reports.messages[0];
            kr::UseRegistryFile(file.string());  // the next run reports again
            EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), "");
            EXPECT_EQ(reports.messages.size(), 2u);
            kr::UseRegistryFile(file.string());  // closes the file
        }
        EXPECT_TRUE(FileBytes(file) == before) << "the file was changed";
        EXPECT_TRUE(folderListing() == folderBefore) << "files were added or changed beside it";
    }
}

TEST(Store, AnEmptyFileIsAnEmptyTree) {
    TempHome home;
    PutFileBytes(home.StoreFile(), "");
    Reports reports;
    EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), "");
    WriteRegString(HKLM, Root, "QuakeDir", "/games/quake");
    EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), "/games/quake");
    EXPECT_TRUE(reports.messages.empty());
}

TEST(Store, AFailureBeforeTheHookIsSetReachesTheHookLater) {
    TempHome home;
    PutFileBytes(home.StoreFile(), std::string(5000, 'x'));
    EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), "");
    Reports reports;
    ASSERT_EQ(reports.messages.size(), 1u);
    EXPECT_NE(reports.messages[0].find(home.StoreFile().string()), std::string::npos);
}

// The hook may show a window whose event loop runs other operations, and
// whatever it throws stays out of the operations' callers.
TEST(Store, TheHookRunsAfterTheOperationAndMayThrow) {
    TempHome home;
    std::filesystem::create_directories(home.StoreFile());  // a folder where the file should be
    int calls = 0;
    kr::SetStoreFailureHook([&](const std::string&) {
        ++calls;
        WriteRegString(HKLM, Root, "QuakeDir", "/games/quake");
        EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), "");
        throw std::runtime_error("from the hook");
    });
    EXPECT_NO_THROW(WriteRegString(HKLM, Root, "QuakeDir", "/games/quake"));
    EXPECT_NO_THROW(ReadRegString(HKLM, Root, "QuakeDir"));
    EXPECT_EQ(calls, 1);
    kr::SetStoreFailureHook({});
}

// A folder that cannot be written: nothing is stored, nothing crashes, and the
// failure is reported once.
TEST(Store, AReadOnlyFolderIsReported) {
    TempHome home;
    const auto file = home.StoreFile();
    const auto folder = file.parent_path();
    std::filesystem::create_directories(folder);
    namespace fs = std::filesystem;
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(home.Root(), readOnly | fs::perms::owner_write);
    fs::permissions(home.Root() / "config", readOnly | fs::perms::owner_write);
    fs::permissions(folder, readOnly);

    // No store yet.
    EXPECT_EQ(InChild([&] {
                  std::string failures;
                  if (!ActAsOrdinaryUser(failures)) return failures;
                  std::vector<std::string> messages;
                  kr::SetStoreFailureHook([&](const std::string& m) { messages.push_back(m); });
                  WriteRegString(HKLM, Root, "QuakeDir", "/games/quake");
                  WriteRegString(HKLM, Root, "SelectedConfig", "0");
                  Check(failures, ReadRegString(HKLM, Root, "QuakeDir").empty(), "a value was read back");
                  Check(failures, !fs::exists(file), "the file was made");
                  Check(failures, messages.size() == 1, std::to_string(messages.size()) + " reports");
                  Check(failures, !messages.empty() && messages[0].find(file.string()) != std::string::npos,
                        "the report does not name the file");
                  return failures;
              }),
              "");

    // The folder of the settings cannot even be made.
    fs::permissions(folder, readOnly | fs::perms::owner_write);
    fs::remove(folder);
    fs::permissions(home.Root() / "config", readOnly);
    EXPECT_EQ(InChild([&] {
                  std::string failures;
                  if (!ActAsOrdinaryUser(failures)) return failures;
                  std::vector<std::string> messages;
                  kr::SetStoreFailureHook([&](const std::string& m) { messages.push_back(m); });
                  WriteRegString(HKLM, Root, "QuakeDir", "/games/quake");
                  Check(failures, ReadRegString(HKLM, Root, "QuakeDir").empty(), "a value was read back");
                  Check(failures, messages.size() == 1, std::to_string(messages.size()) + " reports");
                  return failures;
              }),
              "");

    // A store that exists in a folder that became read-only is still read
    // (a launcher must not take it for a first start); that nothing can be
    // saved is said once, naming the folder, and every write fails.
    fs::permissions(home.Root() / "config", readOnly | fs::perms::owner_write);
    WriteRegString(HKLM, Root, "QuakeDir", "/games/quake");
    WriteRegString(HKLM, Config, "PlayerName", "Quaker");
    kr::UseRegistryFile(file.string());
    fs::permissions(folder, readOnly);
    const std::string before = FileBytes(file);
    std::string quakeDir = "/games/quake";
    auto readsButNeverWrites = [&] {
        std::string failures;
        if (!ActAsOrdinaryUser(failures)) return failures;
        std::vector<std::string> messages;
        kr::SetStoreFailureHook([&](const std::string& m) { messages.push_back(m); });
        Check(failures, RegValueExists(HKLM, Root, "QuakeDir"), "QuakeDir is missing");
        Check(failures, ReadRegString(HKLM, Root, "QuakeDir") == quakeDir, "QuakeDir was not read");
        Check(failures, GetSubKeyName(HKLM, Root, 0) == "Default settings", "no configuration listed");
        WriteRegString(HKLM, Root, "QuakeDir", "/elsewhere");
        WriteRegString(HKLM, Config, "MLook", "True");
        DeleteRegValue(HKLM, Config, "PlayerName");
        DeleteRegKey(HKLM, Config);
        Check(failures, ReadRegString(HKLM, Root, "QuakeDir") == quakeDir, "a write went through");
        Check(failures, !RegValueExists(HKLM, Config, "MLook"), "a write went through");
        Check(failures, ReadRegString(HKLM, Config, "PlayerName") == "Quaker", "a delete went through");
        Check(failures, messages.size() == 1, std::to_string(messages.size()) + " reports");
        const std::string message = messages.empty() ? "" : messages[0];
        Check(failures, message.find("cannot be saved") != std::string::npos, "report: " + message);
        Check(failures, message.find("folder " + folder.string()) != std::string::npos, "report: " + message);
        return failures;
    };
    EXPECT_EQ(InChild(readsButNeverWrites), "");
    EXPECT_TRUE(FileBytes(file) == before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "files were left";

    // While a program that may write has the file open, what it wrote and
    // has not yet folded into the file is read too.
    fs::permissions(folder, readOnly | fs::perms::owner_write);
    {
        RawStore writer(file.string());
        writer.Exec("PRAGMA wal_autocheckpoint = 0");
        quakeDir = "/from/the/writer";
        writer.PutValue(writer.KeyId(Root), "QuakeDir", 1, quakeDir + std::string(1, '\0'));
        ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
        fs::permissions(folder, readOnly);
        EXPECT_EQ(InChild(readsButNeverWrites), "");
        fs::permissions(folder, readOnly | fs::perms::owner_write);
    }
    EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), quakeDir);
}

// A store file that could be written in a folder that cannot: it is only
// read, as a read-only file is, whatever journals a writer killed earlier
// left beside it (none, ones we may not write, ones we may). That nothing is
// saved is said once, naming the folder; a save then says nothing more (the
// launch and Quit go on), and neither the file nor a journal is written.
TEST(Store, AReadOnlyFolderAroundAWritableFileIsOnlyRead) {
    namespace fs = std::filesystem;
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    const auto everyone = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                          fs::perms::group_write | fs::perms::others_read | fs::perms::others_write;
    const struct {
        const char* what;
        bool journals;
        fs::perms journalPerms;
    } cases[] = {{"no journals", false, everyone},
                 {"journals that cannot be written", true,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read},
                 {"journals that could be written", true, everyone}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        const auto file = home.StoreFile();
        const auto folder = file.parent_path();
        WriteRegString(HKLM, Root, "QuakeDir", "/games/quake");
        WriteRegString(HKLM, Config, "PlayerName", "Quaker");
        kr::UseRegistryFile(file.string());
        std::string quakeDir = "/games/quake";
        if (c.journals) {
            quakeDir = "/from/the/journal";
            // A writer that ends without closing the file leaves its journals.
            const pid_t pid = fork();
            if (pid == 0) {
                sqlite3* db = nullptr;
                sqlite3_open(file.c_str(), &db);
                const std::string sql = "PRAGMA wal_autocheckpoint = 0; UPDATE value SET data = CAST('" + quakeDir +
                                        "' AS BLOB) || zeroblob(1) WHERE name = 'QuakeDir'";
                _exit(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 1);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            ASSERT_EQ(status, 0);
            ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
            for (const char* journal : {"-wal", "-shm"}) fs::permissions(file.string() + journal, c.journalPerms);
        }
        fs::permissions(file, everyone);
        fs::permissions(home.Root(), readOnly | fs::perms::owner_write);
        fs::permissions(home.Root() / "config", readOnly | fs::perms::owner_write);
        fs::permissions(folder, readOnly);
        std::map<std::string, std::string> before;
        for (const auto& entry : fs::directory_iterator(folder))
            before[entry.path().filename().string()] = FileBytes(entry.path());

        EXPECT_EQ(InChild([&] {
                      std::string failures;
                      if (!ActAsOrdinaryUser(failures)) return failures;
                      std::vector<std::string> messages;
                      kr::SetStoreFailureHook([&](const std::string& m) { messages.push_back(m); });
                      Check(failures, ReadRegString(HKLM, Root, "QuakeDir") == quakeDir, "QuakeDir was not read");
                      Check(failures, messages.size() == 1, "said at the start: " + std::to_string(messages.size()));
                      const std::string message = messages.empty() ? "" : messages[0];
                      Check(failures, message.find("cannot be saved") != std::string::npos, "report: " + message);
                      Check(failures, message.find("folder " + folder.string()) != std::string::npos,
                            "report: " + message);
                      for (int save = 0; save < 2; ++save) {
                          kr::StoreTransaction scope(kr::StoreTransaction::Writing);
                          WriteRegString(HKLM, Root, "QuakeDir", "/elsewhere");
                          WriteRegString(HKLM, Config, "MLook", "True");
                          Check(failures, !scope.Commit(), "a save was kept");
                          Check(failures, scope.Problem().empty(), "a save says: " + scope.Problem());
                      }
                      WriteRegString(HKLM, Config, "NOSound", "True");
                      Check(failures, ReadRegString(HKLM, Root, "QuakeDir") == quakeDir, "a write went through");
                      Check(failures, messages.size() == 1, "said again: " + std::to_string(messages.size()));
                      return failures;
                  }),
                  "");
        std::map<std::string, std::string> after;
        for (const auto& entry : fs::directory_iterator(folder))
            after[entry.path().filename().string()] = FileBytes(entry.path());
        // The -shm file is the journal's index in shared memory, which every reader marks.
        for (const auto& [name, bytes] : before)
            EXPECT_TRUE(after.count(name) && (after[name] == bytes || name == "registry.db-shm"))
                << name << " was written or removed";
        EXPECT_EQ(after.size(), before.size()) << "a file was made";
        fs::permissions(folder, fs::perms::owner_all);
    }
}

// A disk that fills up: the write that fails leaves the tree as it was, the
// failure is reported once, and what was stored before stays readable.
TEST(Store, AFullDiskIsReportedAndKeepsWhatWasStored) {
    TempHome home;
    WriteRegString(HKLM, Root, "QuakeDir", "/games/quake");
    EXPECT_EQ(InChild([] {
                  std::string failures;
                  std::vector<std::string> messages;
                  kr::SetStoreFailureHook([&](const std::string& m) { messages.push_back(m); });
                  signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit{64 * 1024, 64 * 1024};  // no file may grow beyond 64 KiB
                  setrlimit(RLIMIT_FSIZE, &limit);
                  auto config = [](int i) { return Root + "\\Configuration " + std::to_string(i); };
                  int failed = -1;
                  for (int i = 0; i < 2000 && failed < 0; ++i) {
                      WriteRegString(HKLM, config(i), "PlayerName", std::string(200, 'p'));
                      if (!messages.empty()) failed = i;
                  }
                  Check(failures, failed > 0, "no report");
                  if (failed <= 0) return failures;
                  Check(failures, !RegValueExists(HKLM, config(failed), "PlayerName"), "the failed write was kept");
                  Check(failures, GetSubKeyName(HKLM, config(failed), 0).empty(), "the failed write left a key");
                  for (int i : {0, failed - 1})
                      Check(failures, ReadRegString(HKLM, config(i), "PlayerName") == std::string(200, 'p'),
                            "an earlier write was lost");
                  for (int i = failed; i < failed + 20; ++i)
                      WriteRegString(HKLM, config(i), "PlayerName", std::string(200, 'p'));
                  Check(failures, messages.size() == 1, std::to_string(messages.size()) + " reports");
                  return failures;
              }),
              "");
    EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), "/games/quake");
    EXPECT_EQ(ReadRegString(HKLM, Root + "\\Configuration 0", "PlayerName"), std::string(200, 'p'));
}

// Kestrune and Tamblor writing at the same moment, from the first write on
// (both may find no file): every value arrives, no key is made twice.
TEST(Store, TwoProcessesWritingAtOnceLoseNothing) {
    TempHome home;
    constexpr int kValues = 200;
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<Child> writers;
    for (int w = 0; w < 2; ++w) {
        writers.push_back(Start(
            [w] {
                std::string failures;
                int reports = 0;
                kr::SetStoreFailureHook([&](const std::string& m) {
                    ++reports;
                    failures += m + "\n";
                });
                for (int j = 0; j < kValues; ++j)
                    WriteRegString(HKLM, Root + "\\Shared\\Key " + std::to_string(j % 10),
                                   "W" + std::to_string(w) + "V" + std::to_string(j),
                                   std::to_string(w) + ":" + std::to_string(j));
                return failures;
            },
            gate));
    }
    close(gate[0]);
    close(gate[1]);  // both writers start now
    for (const Child& writer : writers) EXPECT_EQ(Finish(writer), "");

    int found = 0;
    for (int w = 0; w < 2; ++w) {
        for (int j = 0; j < kValues; ++j) {
            const std::string text = ReadRegString(HKLM, Root + "\\Shared\\Key " + std::to_string(j % 10),
                                                   "W" + std::to_string(w) + "V" + std::to_string(j));
            if (text == std::to_string(w) + ":" + std::to_string(j)) ++found;
        }
    }
    EXPECT_EQ(found, 2 * kValues);
    EXPECT_EQ(GetSubKeyName(HKLM, Root + "\\Shared", 9), "Key 9");
    EXPECT_EQ(GetSubKeyName(HKLM, Root + "\\Shared", 10), "");
    RawStore raw(home.StoreFile());
    EXPECT_EQ(raw.Int("SELECT count(*) FROM value", {}), 2 * kValues);
    EXPECT_EQ(raw.Int("SELECT count(*) FROM key", {}), 5 + 10);
}

// Every operation sees the tree as it is now, whatever it read before.
TEST(Store, ChangesByAnotherProgramAreSeenAtOnce) {
    TempHome home;
    WriteRegString(HKLM, Root + "\\Alpha", "v", "old");
    WriteRegString(HKLM, Root + "\\Gamma", "v", "g");
    RawStore raw(home.StoreFile());
    const long long root = raw.KeyId(Root);

    // A walk in progress meets a key that another program adds, then removes.
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 0), "Alpha");
    raw.AddKey(root, "Beta");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 1), "Beta");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 2), "Gamma");
    raw.Exec("DELETE FROM key WHERE name = 'Beta'");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 1), "Gamma");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 2), "");

    // A key that was read, then deleted and made anew by another program.
    EXPECT_EQ(ReadRegString(HKLM, Root + "\\Alpha", "v"), "old");
    raw.Exec("DELETE FROM key WHERE name = 'Alpha'");
    raw.PutValue(raw.AddKey(root, "Alpha"), "v", 1, std::string("new\0", 4));
    EXPECT_EQ(ReadRegString(HKLM, Root + "\\Alpha", "v"), "new");

    // A key renamed by another program.
    raw.Exec("UPDATE key SET name = 'Renamed' WHERE name = 'Alpha'");
    EXPECT_FALSE(RegValueExists(HKLM, Root + "\\Alpha", "v"));
    EXPECT_EQ(ReadRegString(HKLM, Root + "\\Renamed", "v"), "new");

    // A write into a key that another program removed since we last looked.
    Reports reports;
    EXPECT_EQ(ReadRegString(HKLM, Root + "\\Gamma", "v"), "g");
    raw.Exec("DELETE FROM key WHERE name = 'Gamma'");
    WriteRegString(HKLM, Root + "\\Gamma", "v", "again");
    EXPECT_EQ(ReadRegString(HKLM, Root + "\\Gamma", "v"), "again");
    EXPECT_TRUE(reports.messages.empty()) << reports.messages[0];

    // Our own writes and deletions are seen by our next reads, too.
    DeleteRegKey(HKLM, Root + "\\Gamma");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 1), "");
    WriteRegString(HKLM, Root + "\\Delta", "v", "d");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 0), "Delta");
    EXPECT_EQ(raw.Bytes("SELECT substr(data, 1, 1) FROM value WHERE name = 'v' AND key = ?",
                        {std::to_string(raw.KeyId(Root + "\\Delta"))}),
              "d");
}

// ---------------------------------------------------------------- scopes

// A scope that reads sees one state of the tree, whatever another program
// writes meanwhile; after it, the next read sees the change.
TEST(StoreScope, AReadingScopeSeesOneStateOfTheTree) {
    TempHome home;
    WriteRegString(HKLM, Config, "PlayerName", "Quaker");
    RawStore raw(home.StoreFile());
    {
        kr::StoreTransaction scope(kr::StoreTransaction::Reading);
        EXPECT_EQ(ReadRegString(HKLM, Config, "PlayerName"), "Quaker");
        raw.Exec("UPDATE value SET data = X'4672616767657200' WHERE name = 'PlayerName'");  // "Fragger", NUL
        raw.AddKey(raw.KeyId(Root), "Another");
        EXPECT_EQ(ReadRegString(HKLM, Config, "PlayerName"), "Quaker");
        EXPECT_EQ(GetSubKeyName(HKLM, Root, 0), "Default settings");
        EXPECT_EQ(GetSubKeyName(HKLM, Root, 1), "");
        EXPECT_TRUE(scope.Commit());
    }
    EXPECT_EQ(ReadRegString(HKLM, Config, "PlayerName"), "Fragger");
    EXPECT_EQ(GetSubKeyName(HKLM, Root, 0), "Another");
}

// A scope that writes keeps all of its writes or none: a refused write, or
// another program holding the file longer than the wait, loses the whole
// scope, and each such loss is said to the action that wrote (by Problem,
// naming the file and why), every time, not through the once-per-run report.
// Another program never sees half of a scope.
TEST(StoreScope, AWritingScopeKeepsAllOrNothingAndEachLossIsSaid) {
    struct Case {
        const char* what;
        const char* why;
        std::function<void(RawStore&)> refuse;
        std::function<void(RawStore&)> allow;
    };
    const Case cases[] = {
        {"a write refused", "refused",
         [](RawStore& raw) {
             raw.Exec("CREATE TRIGGER refuse BEFORE INSERT ON value WHEN NEW.name = 'MLook' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
         },
         [](RawStore& raw) { raw.Exec("DROP TRIGGER refuse"); }},
        {"the file held by another program", "locked", [](RawStore& raw) { raw.Exec("BEGIN IMMEDIATE"); },
         [](RawStore& raw) { raw.Exec("COMMIT"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        kr::SetStoreWait(200);
        WriteRegString(HKLM, Config, "PlayerName", "Quaker");
        RawStore raw(home.StoreFile());
        Reports reports;
        c.refuse(raw);
        for (int round = 0; round < 2; ++round) {
            kr::StoreTransaction scope(kr::StoreTransaction::Writing);
            WriteRegString(HKLM, Config, "PlayerName", "Fragger");
            WriteRegString(HKLM, Config, "MLook", "True");
            WriteRegString(HKLM, Config, "NOSound", "True");
            EXPECT_FALSE(scope.Commit());
            EXPECT_NE(scope.Problem().find(home.StoreFile().string()), std::string::npos) << scope.Problem();
            EXPECT_NE(scope.Problem().find(c.why), std::string::npos) << scope.Problem();
            EXPECT_THROW(kr::RequireSaved(scope, "The settings"), kr::Error);
        }
        c.allow(raw);
        EXPECT_TRUE(reports.messages.empty()) << reports.messages[0];
        EXPECT_EQ(ReadRegString(HKLM, Config, "PlayerName"), "Quaker");
        EXPECT_FALSE(RegValueExists(HKLM, Config, "NOSound"));

        kr::StoreTransaction scope(kr::StoreTransaction::Writing);
        WriteRegString(HKLM, Config, "PlayerName", "Fragger");
        WriteRegString(HKLM, Config, "MLook", "True");
        EXPECT_EQ(raw.Int("SELECT count(*) FROM value", {}), 1) << "another program saw half a scope";
        EXPECT_EQ(ReadRegString(HKLM, Config, "MLook"), "True");  // the scope sees its own writes
        EXPECT_NO_THROW(kr::RequireSaved(scope, "The settings"));
        EXPECT_EQ(raw.Int("SELECT count(*) FROM value", {}), 2);
        EXPECT_EQ(ReadRegString(HKLM, Config, "PlayerName"), "Fragger");
        kr::SetStoreWait(30000);
    }
}

// A store that cannot be read is not an empty one: the answers say the read
// failed, so that nobody takes the settings for missing. While another
// program holds the file locked, after a full disk, the same.
TEST(StoreScope, AFileThatCannotBeReadIsNoMissingTree) {
    TempHome home;
    WriteRegString(HKLM, Root, "QuakeDir", "/games/quake");
    EXPECT_FALSE(kr::LastStoreOperationFailed());
    EXPECT_FALSE(RegValueExists(HKLM, Root, "Missing"));
    EXPECT_FALSE(kr::LastStoreOperationFailed()) << "a missing value is no failure";
    kr::UseRegistryFile(home.StoreFile().string());
    kr::SetStoreWait(200);
    {
        RawStore raw(home.StoreFile());
        raw.Exec("PRAGMA locking_mode = EXCLUSIVE");
        raw.Exec("BEGIN EXCLUSIVE");
        raw.Exec("INSERT INTO key (parent, name) VALUES (1, 'held')");
        Reports reports;
        EXPECT_FALSE(RegValueExists(HKLM, Root, "QuakeDir"));
        EXPECT_TRUE(kr::LastStoreOperationFailed());
        ASSERT_EQ(reports.messages.size(), 1u);
        EXPECT_NE(reports.messages[0].find("another program holds it locked (waited 0.2 seconds)"), std::string::npos)
            << reports.messages[0];
        raw.Exec("ROLLBACK");
    }
    kr::SetStoreWait(30000);
    kr::UseRegistryFile(home.StoreFile().string());
    EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), "/games/quake");
    EXPECT_FALSE(kr::LastStoreOperationFailed());
}

// A writer killed while it wrote the journal's index leaves it half-written;
// a connection that may not write that index (a command that only reads, in
// a folder of another user's) cannot rebuild it and is told "attempt to
// write a readonly database". It waits instead, as for a lock, until a
// program that may write rebuilds it at its next step, and then reads the
// latest state.
TEST(StoreScope, AReadOnlyReadWaitsForTheJournalsIndexToBeRebuilt) {
    TempHome home;
    namespace fs = std::filesystem;
    const auto file = home.StoreFile();
    WriteRegString(HKLM, Root, "QuakeDir", "/games/quake");
    kr::UseRegistryFile(file.string());
    // The writer is a process of its own: a reader forked from a process
    // that has the file open would take over that process's writable index.
    int toWriter[2], fromWriter[2];
    ASSERT_EQ(pipe(toWriter), 0);
    ASSERT_EQ(pipe(fromWriter), 0);
    const pid_t writerPid = fork();
    if (writerPid == 0) {
        char c = 0;
        {
            RawStore writer(file.string());
            writer.Exec("PRAGMA wal_autocheckpoint = 0");
            writer.PutValue(writer.KeyId(Root), "QuakeDir", 1, std::string("/latest") + '\0');
            if (write(fromWriter[1], "w", 1) != 1 || read(toWriter[0], &c, 1) != 1) _exit(1);
            const long long keys = writer.Int("SELECT count(*) FROM key", {});  // rebuilds the index
            if (write(fromWriter[1], keys == 4 ? "r" : "x", 1) != 1 || read(toWriter[0], &c, 1) != 1) _exit(1);
        }
        _exit(0);
    }
    char answer = 0;
    ASSERT_EQ(read(fromWriter[0], &answer, 1), 1);
    const std::string shm = file.string() + "-shm";
    ASSERT_TRUE(fs::exists(shm));
    const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec;
    for (const fs::path& dir : {home.Root(), home.Root() / "config", file.parent_path()}) fs::permissions(dir, open);
    fs::permissions(shm,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // The two copies of the index's header no longer agree.
    std::string index = FileBytes(shm);
    index[16] = static_cast<char>(index[16] ^ 0x5a);
    {
        std::fstream out(shm, std::ios::in | std::ios::out | std::ios::binary);
        out.write(index.data(), 48);
    }
    const Child reader = Start([&] {
        std::string failures;
        if (!ActAsOrdinaryUser(failures)) return failures;
        std::vector<std::string> messages;
        kr::SetStoreFailureHook([&](const std::string& m) { messages.push_back(m); });
        kr::OnlyReadStore();
        const std::string quakeDir = ReadRegString(HKLM, Root, "QuakeDir");
        Check(failures, messages.empty(), messages.empty() ? "" : "report: " + messages[0]);
        Check(failures, quakeDir == "/latest", "QuakeDir read as '" + quakeDir + "'");
        return failures;
    });
    usleep(300 * 1000);
    EXPECT_EQ(write(toWriter[1], "g", 1), 1);
    EXPECT_EQ(read(fromWriter[0], &answer, 1), 1);
    EXPECT_EQ(answer, 'r');
    EXPECT_EQ(Finish(reader), "");
    EXPECT_EQ(write(toWriter[1], "e", 1), 1);
    int status = 0;
    waitpid(writerPid, &status, 0);
    EXPECT_EQ(status, 0);
    for (int fd : {toWriter[0], toWriter[1], fromWriter[0], fromWriter[1]}) close(fd);
}

// Damage where no read goes (the list of free pages), or where reads only
// find less (an index): the file is read whole when it is opened, so the
// damage is reported once at the first operation, nothing is read from the
// file as if it were whole, and it stays as it was.
TEST(StoreScope, DamageAnywhereIsFoundWhenTheFileIsOpened) {
    const auto damageFreePages = [](const std::filesystem::path& file) {
        for (int i = 0; i < 60; ++i)
            WriteRegString(HKLM, Root + "\\Configuration " + std::to_string(i), "PlayerName", std::string(200, 'p'));
        WriteRegString(HKLM, Root, "QuakeDir", "/games/quake");
        for (int i = 0; i < 60; ++i) DeleteRegKey(HKLM, Root + "\\Configuration " + std::to_string(i));
        kr::UseRegistryFile(file.string());  // folds the journal into the file
        std::string data = FileBytes(file);
        const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(data[at]); };
        const std::size_t trunk = (byte(32) << 24) | (byte(33) << 16) | (byte(34) << 8) | byte(35);
        ASSERT_GT(trunk, 1u) << "no free pages";
        const std::size_t pageSize = (byte(16) << 8) | byte(17);
        data.replace((trunk - 1) * pageSize, 8, "\x7f\xff\xff\xff\x7f\xff\xff\xff");
        PutFileBytes(file, data);
    };
    const auto damageAnIndex = [](const std::filesystem::path& file) {
        {
            kr::StoreTransaction scope(kr::StoreTransaction::Writing);
            WriteRegString(HKLM, Root, "QuakeDir", "/games/quake");
            for (int i = 0; i < 40; ++i)
                for (const char* name : {"PlayerName", "ServerName", "MapsToInclude", "PatchSubPath", "Resolution",
                                         "NOSound", "MLook", "SoundQuality", "AdditionalParameters"})
                    WriteRegString(HKLM, Root + "\\Configuration " + std::to_string(i), name, "value");
        }
        kr::UseRegistryFile(file.string());
        kr::test::DamageAnIndexPage(file);
    };
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> damage;
    } cases[] = {{"the list of free pages", damageFreePages}, {"a page of an index", damageAnIndex}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        const auto file = home.StoreFile();
        c.damage(file);
        const std::string data = FileBytes(file);

        Reports reports;
        EXPECT_EQ(ReadRegString(HKLM, Root, "QuakeDir"), "");
        EXPECT_TRUE(kr::LastStoreOperationFailed());
        WriteRegString(HKLM, Root, "QuakeDir", "/elsewhere");
        ASSERT_EQ(reports.messages.size(), 1u);
        EXPECT_NE(reports.messages[0].find("damaged"), std::string::npos) << reports.messages[0];
        kr::UseRegistryFile(file.string());
        EXPECT_TRUE(FileBytes(file) == data) << "the damaged file was written";
    }
}

// The commands that only read: a store in a read-only folder is read as it
// is, nothing is said about saving, and nothing is made beside it.
TEST(StoreScope, OnlyReadingNeedsNoWritableStoreAndSaysNothingAboutSaving) {
    TempHome home;
    namespace fs = std::filesystem;
    const auto file = home.StoreFile();
    WriteRegString(HKLM, Root, "QuakeDir", "/games/quake");
    kr::UseRegistryFile(file.string());
    const auto folder = file.parent_path();
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        return names;
    };
    const auto before = listing();
    const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec;
    fs::permissions(home.Root(), open);
    fs::permissions(home.Root() / "config", open);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(InChild([&] {
                  std::string failures;
                  if (!ActAsOrdinaryUser(failures)) return failures;
                  std::vector<std::string> messages;
                  kr::SetStoreFailureHook([&](const std::string& m) { messages.push_back(m); });
                  kr::OnlyReadStore();
                  Check(failures, ReadRegString(HKLM, Root, "QuakeDir") == "/games/quake", "QuakeDir was not read");
                  Check(failures, messages.empty(), messages.empty() ? "" : "report: " + messages[0]);
                  return failures;
              }),
              "");
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(listing(), before);
}
