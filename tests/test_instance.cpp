// SPDX-License-Identifier: GPL-3.0-or-later
// One Kestrune per settings store: a second start on the same store brings
// the running one to the front, hands it its file, and ends; other stores
// run side by side; the command-line modes are not affected.
#include "SingleInstance.h"

#include "FileHelpers.h"
#include "GameData.h"
#include "SettingsNames.h"
#include "StoredConfiguration.h"
#include "TempHome.h"
#include "regunit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the event loop until done() holds or seconds pass.
bool WaitFor(const std::function<bool()>& done, int seconds = 10) {
    const QDeadlineTimer deadline(seconds * 1000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

QProcess* StartKestrune(const fs::path& home, const QStringList& args = {}, const fs::path& folder = {}) {
    auto* process = new QProcess;
    if (!folder.empty()) process->setWorkingDirectory(QString::fromStdString(folder.string()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", QString::fromStdString(home.string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process->setProcessEnvironment(environment);
    process->start(KR_KESTRUNE, args);
    process->waitForStarted();
    return process;
}

}  // namespace

TEST(SingleInstance, TheNameFollowsTheStoreFile) {
    EXPECT_EQ(kr::InstanceName("/home/a/.config/Kestrune/registry.db"),
              kr::InstanceName("/home/a/.config/Kestrune/../Kestrune/registry.db"));
    EXPECT_NE(kr::InstanceName("/home/a/.config/Kestrune/registry.db"),
              kr::InstanceName("/home/b/.config/Kestrune/registry.db"));
}

TEST(SingleInstance, ALaterStartOnTheSameStoreAsksTheRunningOne) {
    kr::test::TempHome home;
    const std::string store = home.StoreFile();
    std::vector<std::string> heard;
    kr::SingleInstance running(store);
    EXPECT_EQ(running.AskRunningToShow(), kr::platform::Asked::Nobody);  // nobody yet
    ASSERT_TRUE(running.Listen([&](const std::string& pack) { heard.push_back(pack); }));

    kr::SingleInstance second(store);
    EXPECT_EQ(second.AskRunningToShow(), kr::platform::Asked::Handed);
    EXPECT_TRUE(WaitFor([&] { return heard.size() == 1; }));
    kr::SingleInstance third(store);
    const std::string pack = (home.Root() / "Downloads/Arcane Dimensions 1.8.zip").string();
    EXPECT_EQ(third.AskRunningToShow(pack), kr::platform::Asked::Handed);
    EXPECT_TRUE(WaitFor([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"", pack}));

    // Another store: its own Kestrune, side by side.
    kr::SingleInstance other((home.Root() / "other.db").string());
    EXPECT_EQ(other.AskRunningToShow(pack), kr::platform::Asked::Nobody);
    EXPECT_TRUE(other.Listen([](const std::string&) {}));
    EXPECT_EQ(heard.size(), 2u);
}

// A Kestrune that was killed leaves its socket behind; the next start takes
// the name over instead of running without it.
TEST(SingleInstance, ASocketLeftBehindIsTakenOver) {
    kr::test::TempHome home;
    const std::string store = home.StoreFile();
    const std::string socketPath = kr::InstanceSocketPath(store);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);  // bound, never listening, not removed: as a killed program leaves it
    ASSERT_TRUE(fs::exists(socketPath));

    kr::SingleInstance next(store);
    EXPECT_EQ(next.AskRunningToShow(), kr::platform::Asked::Nobody);
    int shown = 0;
    ASSERT_TRUE(next.Listen([&](const std::string&) { ++shown; }));
    EXPECT_EQ(kr::SingleInstance(store).AskRunningToShow(), kr::platform::Asked::Handed);
    EXPECT_TRUE(WaitFor([&] { return shown == 1; }));
}

// The programs themselves: the second window start ends at once with status
// 0, while a command (--list) answers beside the window as it does alone.
TEST(SingleInstance, SecondStartOfTheProgramEndsAndCommandsStillRun) {
    kr::test::TempHome home;
    auto runList = [&] {
        std::unique_ptr<QProcess> list(StartKestrune(home.Root(), {"--list"}));
        EXPECT_TRUE(list->waitForFinished(30000));
        return std::make_pair(list->exitCode(), list->readAll());
    };
    const auto listAlone = runList();
    std::unique_ptr<QProcess> first(StartKestrune(home.Root()));
    ASSERT_EQ(first->state(), QProcess::Running);
    // The first start waits at its first message; its name is taken by then.
    const std::string socketPath = kr::InstanceSocketPath(home.StoreFile());
    ASSERT_TRUE(WaitFor([&] { return fs::exists(socketPath); }, 30)) << "the first start never listened";

    std::unique_ptr<QProcess> second(StartKestrune(home.Root()));
    EXPECT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);

    EXPECT_EQ(runList(), listAlone);  // answered by the command itself

    EXPECT_EQ(first->state(), QProcess::Running);  // the first one goes on
    first->kill();
    first->waitForFinished(10000);
}

// "Open with Kestrune" while it runs: the second start, in a folder of its
// own, hands the file over by a relative path and ends; the running window
// installs it, as a file dropped on it.
TEST(SingleInstance, ASecondStartWithAPackHandsItToTheRunningWindow) {
    kr::test::TempHome home;
    const fs::path game = home.Dir("Quake");
    fs::create_directories(game / "id1");
    fs::copy_file(KR_RECORDER, game / "quake");
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "QuakeDir", game.string());
    WriteRegString(HKEY_LOCAL_MACHINE, kr::RootKeyPath, "SelectedConfig", "0");
    kr::test::WriteConfig("Default settings", kr::test::FirstStartValues());
    const fs::path downloads = home.Dir("Downloads");
    kr::test::WriteBytes(downloads / "hos.zip", kr::test::Pk3Bytes({{"maps/hos.bsp", kr::test::Map("")}}));
    kr::UseRegistryFile(kr::DefaultRegistryFile());  // the programs' now

    std::unique_ptr<QProcess> first(StartKestrune(home.Root()));
    ASSERT_EQ(first->state(), QProcess::Running);
    const std::string socketPath = kr::InstanceSocketPath(home.StoreFile());
    ASSERT_TRUE(WaitFor([&] { return fs::exists(socketPath); }, 30)) << "the first start never listened";

    std::unique_ptr<QProcess> second(StartKestrune(home.Root(), {"hos.zip"}, downloads));
    EXPECT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitCode(), 0);
    // The first one installs it (and says so in a message box it waits at).
    EXPECT_TRUE(WaitFor([&] { return fs::exists(game / "hos/maps/hos.bsp"); }, 30)) << "the pack never came";
    EXPECT_EQ(first->state(), QProcess::Running);
    first->kill();
    first->waitForFinished(10000);
}
