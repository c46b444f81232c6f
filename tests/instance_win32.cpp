// SPDX-License-Identifier: GPL-3.0-or-later
// One Kestrune per store on Windows: a later start finds the running one by
// the store's name and asks it to come to the front; the name is free again
// once the running one has gone.
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <windows.h>

namespace {

bool WaitFor(const std::function<bool()>& done, int seconds = 10) {
    const QDeadlineTimer deadline(seconds * 1000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// A store name of this test run alone.
std::string Store(const std::string& name) { return name + "-" + std::to_string(GetCurrentProcessId()); }

}  // namespace

TEST(SingleInstanceOnWindows, TheNameIsTheStoresWhereverTheProgramStarts) {
    const std::string here = kr::InstanceName("HKEY_LOCAL_MACHINE").toStdString();
    const std::filesystem::path saved = std::filesystem::current_path();
    // A folder that holds a file of the store's name: still no path.
    const std::filesystem::path elsewhereDir = std::filesystem::temp_directory_path() / Store("kestrune-instance");
    std::filesystem::create_directories(elsewhereDir);
    std::fclose(std::fopen((elsewhereDir / "HKEY_LOCAL_MACHINE").string().c_str(), "w"));
    std::filesystem::current_path(elsewhereDir);
    const std::string elsewhere = kr::InstanceName("HKEY_LOCAL_MACHINE").toStdString();
    std::filesystem::current_path(saved);
    std::filesystem::remove_all(elsewhereDir);
    EXPECT_EQ(here, elsewhere);
    EXPECT_NE(here, kr::InstanceName("another store").toStdString());
}

TEST(SingleInstanceOnWindows, ALaterStartOnTheSameStoreAsksTheRunningOne) {
    const std::string store = Store("HKEY_LOCAL_MACHINE");
    int shown = 0;
    auto running = std::make_unique<kr::SingleInstance>(store);
    EXPECT_FALSE(running->AskRunningToShow());  // nobody yet
    ASSERT_TRUE(running->Listen([&] { ++shown; }));

    kr::SingleInstance second(store);
    EXPECT_TRUE(second.AskRunningToShow());
    EXPECT_TRUE(WaitFor([&] { return shown == 1; }));
    EXPECT_TRUE(second.AskRunningToShow());
    EXPECT_TRUE(WaitFor([&] { return shown == 2; }));
    EXPECT_FALSE(second.Listen([] {}));  // the name is taken

    // Another store: its own Kestrune, side by side.
    kr::SingleInstance other(Store("another store"));
    EXPECT_FALSE(other.AskRunningToShow());
    EXPECT_TRUE(other.Listen([] {}));
    EXPECT_EQ(shown, 2);

    // The running one ends: a new start finds nobody and takes the name.
    running.reset();
    kr::SingleInstance next(store);
    EXPECT_FALSE(next.AskRunningToShow());
    EXPECT_TRUE(next.Listen([] {}));
}
