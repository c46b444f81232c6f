// SPDX-License-Identifier: GPL-3.0-or-later
// One Kestrune per store on Windows: a later start finds the running one by
// the store's name and asks it to come to the front; the name is free again
// once the running one has gone.
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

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
