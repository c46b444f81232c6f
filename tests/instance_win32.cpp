// SPDX-License-Identifier: GPL-3.0-or-later
// One Kestrune per store on Windows: a later start finds the running one by
// the store's name, asks it to come to the front and hands it its file; the
// name is free again once the running one has gone.
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

namespace {

bool WaitFor(const std::function<bool()>& done, int seconds = 10) {
    const QDeadlineTimer deadline(seconds * 1000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

// Runs later_start with the arguments (a name, a file), the event loop going
// on meanwhile (the running one's window answers from it): its status, or -1.
int LaterStart(const std::vector<std::string>& arguments) {
    std::wstring command = L"later_start";
    for (const std::string& argument : arguments)
        command += L" \"" + std::wstring(argument.begin(), argument.end()) + L"\"";
    std::wstring program = std::filesystem::path(KR_LATER_START).make_preferred().wstring();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return -1;
    CloseHandle(process.hThread);
    WaitFor([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; }, 30);
    DWORD status = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, status);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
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
    std::vector<std::string> heard;
    auto running = std::make_unique<kr::SingleInstance>(store);
    EXPECT_EQ(running->AskRunningToShow(), kr::platform::Asked::Nobody);  // nobody yet
    ASSERT_TRUE(running->Listen([&](const std::string& pack) { heard.push_back(pack); }));

    kr::SingleInstance second(store);
    EXPECT_EQ(second.AskRunningToShow(), kr::platform::Asked::Handed);
    EXPECT_TRUE(WaitFor([&] { return heard.size() == 1; }));
    const std::string pack = "C:\\Users\\Player\\Downloads\\\xc3\x89t\xc3\xa9 maps.zip";
    EXPECT_EQ(second.AskRunningToShow(pack), kr::platform::Asked::Handed);
    EXPECT_TRUE(WaitFor([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"", pack}));
    EXPECT_FALSE(second.Listen([](const std::string&) {}));  // the name is taken

    // Another store: its own Kestrune, side by side.
    kr::SingleInstance other(Store("another store"));
    EXPECT_EQ(other.AskRunningToShow(pack), kr::platform::Asked::Nobody);
    EXPECT_TRUE(other.Listen([](const std::string&) {}));
    EXPECT_EQ(heard.size(), 2u);

    // The running one ends: a new start finds nobody and takes the name.
    running.reset();
    kr::SingleInstance next(store);
    EXPECT_EQ(next.AskRunningToShow(), kr::platform::Asked::Nobody);
    EXPECT_TRUE(next.Listen([](const std::string&) {}));
}

// "Open with Kestrune" while it runs: the later start, a process of its own,
// hands its file to the running one, which gets that path.
TEST(SingleInstanceOnWindows, ALaterStartInAProcessOfItsOwnHandsItsFileOver) {
    const std::string store = Store("HKEY_LOCAL_MACHINE");
    std::vector<std::string> heard;
    kr::SingleInstance running(store);
    ASSERT_TRUE(running.Listen([&](const std::string& pack) { heard.push_back(pack); }));
    const std::string pack = "C:\\Users\\Player\\Downloads\\Arcane Dimensions 1.8.zip";
    EXPECT_EQ(LaterStart({kr::InstanceSocketPath(store), pack}), 0);
    EXPECT_TRUE(WaitFor([&] { return heard.size() == 1; }));
    EXPECT_EQ(heard, std::vector<std::string>{pack});
    EXPECT_EQ(LaterStart({kr::InstanceSocketPath(Store("nobody's store")), pack}), 2);

    // A start that finds the name's event but no window to hand the file to
    // (an older Kestrune's) can only ask for the front.
    HANDLE older = CreateEventW(nullptr, FALSE, FALSE, L"Local\\kestrune-test-older");
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(LaterStart({"kestrune-test-older", pack}), 1);
    EXPECT_EQ(WaitForSingleObject(older, 0), WAIT_OBJECT_0);
    CloseHandle(older);
}
