// SPDX-License-Identifier: GPL-3.0-or-later
// One Kestrune per settings store: a second start on the same store brings
// the running one to the front and ends; other stores run side by side; the
// command-line modes are not affected.
#include "SingleInstance.h"

#include "TempHome.h"
#include "regunit.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <filesystem>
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

QProcess* StartKestrune(const fs::path& home, const QStringList& args = {}) {
    auto* process = new QProcess;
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
    int shown = 0;
    kr::SingleInstance running(store);
    EXPECT_FALSE(running.AskRunningToShow());  // nobody yet
    ASSERT_TRUE(running.Listen([&] { ++shown; }));

    kr::SingleInstance second(store);
    EXPECT_TRUE(second.AskRunningToShow());
    EXPECT_TRUE(WaitFor([&] { return shown == 1; }));
    kr::SingleInstance third(store);
    EXPECT_TRUE(third.AskRunningToShow());
    EXPECT_TRUE(WaitFor([&] { return shown == 2; }));

    // Another store: its own Kestrune, side by side.
    kr::SingleInstance other((home.Root() / "other.db").string());
    EXPECT_FALSE(other.AskRunningToShow());
    EXPECT_TRUE(other.Listen([] {}));
    EXPECT_EQ(shown, 2);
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
    EXPECT_FALSE(next.AskRunningToShow());
    int shown = 0;
    ASSERT_TRUE(next.Listen([&] { ++shown; }));
    EXPECT_TRUE(kr::SingleInstance(store).AskRunningToShow());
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
