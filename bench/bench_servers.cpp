// SPDX-License-Identifier: GPL-3.0-or-later
// A QuakeWorld master's list of 500 servers on loopback, answered by
// responders of this program's own, asked whole: by Kestrune's scan in this
// process, by `kestrune --servers --master`, by `quakestat -qwm` on the same
// list, and by the server browser's window, whose event loop is watched
// meanwhile (the longest gap between ticks of a 1 ms timer).
//
// Usage: bench_servers KESTRUNE [RUNS] (QT_QPA_PLATFORM=offscreen without a display)
#include "ServerBrowser.h"
#include "ServerLists.h"
#include "ServerScan.h"
#include "ScriptedPrompts.h"
#include "TempHome.h"
#include "UdpResponders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace kr::servers;

namespace {

// Runs 500 UDP responders and one more that plays their master inside this process, then measures
// four ways of asking them. The in-process scan and the two command-line programs take turns
// within each run, the programs through Timed; the window has a loop of its own afterwards. Each
// run adds one time per way to a vector, which Median reduces at the end. The counts printed
// beside the times come from the last run and tell whether the list was answered whole.
constexpr std::size_t ServerCount = 500;

// Sorts its own copy, so the caller's vector keeps its order. Of 11 values it takes index 5, the
// sixth smallest; of an even number the upper of the middle two, such as index 2 of 4. The vector
// must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs a program with its output to a file; the wall time in ms and the lines it wrote.
std::pair<double, int> Timed(const std::vector<std::string>& args) {
    char out[] = "/tmp/bench_servers_XXXXXX";
    const int fd = mkstemp(out);
    const auto start = std::chrono::steady_clock::now();
    // The clock covers the fork, the program's start and its end. The exit status isn't looked at:
    // a program that can't be started shows up as 0 lines.
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fd, 1);
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit ends the child without running the exit handlers
        // or flushing the stdio buffers copied from the parent.
        _exit(127);
    }
    waitpid(pid, nullptr, 0);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    int lines = 0;
    char c;
    // Parent and child share one file offset, which the child's output has moved to the end;
    // without the seek no lines would be counted.
    lseek(fd, 0, SEEK_SET);
    while (read(fd, &c, 1) == 1) lines += c == '\n';
    close(fd);
    unlink(out);
    return {ms, lines};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_servers KESTRUNE [RUNS]\n");
        return 2;
    }
    const std::string kestrune = argv[1];
    const int runs = argc > 2 ? std::atoi(argv[2]) : 11;
    // Must come before the QApplication, which picks its platform as it is built; a value already
    // set is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    kr::test::TempHome home;

    // The answer of each server: its settings as pairs of key and value, then eight player lines
    // such as 0 10 12 30 "player0" "base" 4 13. It is declared before the responders because their
    // handler holds it by reference.
    std::string status = "\xff\xff\xff\xffn\\hostname\\Bench server\\map\\dm4\\maxclients\\16\\*gamedir\\qw\n";
    for (int i = 0; i < 8; ++i)
        status += std::to_string(i) + " 10 12 30 \"player" + std::to_string(i) + "\" \"base\" 4 13\n";
    kr::test::UdpResponders servers(ServerCount,
                                    [&](std::size_t, const std::string& request, int) -> std::optional<std::string> {
                                        if (request.rfind("\xff\xff\xff\xffstatus", 0) == 0)
                                            return status;  // qstat asks "status 23"
                                        return std::nullopt;
                                    });
    std::vector<std::uint16_t> ports;
    for (std::size_t i = 0; i < ServerCount; ++i) ports.push_back(servers.Port(i));
    const std::string list = kr::test::MasterReplyOf(ports);
    kr::test::UdpResponders master(1, [&](std::size_t, const std::string& request, int) -> std::optional<std::string> {
        if (request.rfind("c", 0) == 0) return list;
        return std::nullopt;
    });
    const std::string masterAddress = master.Address(0);

    std::vector<double> scan, command, qstat, window, gaps;
    int commandLines = 0, qstatLines = 0;
    std::size_t answered = 0, shown = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const ScanResult result = Scan({{}, {masterAddress}, {}}, ScanOptions{});
        scan.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        answered = static_cast<std::size_t>(
            std::count_if(result.servers.begin(), result.servers.end(),
                          [](const ServerRow& row) { return row.state == RowState::Answered; }));

        const auto [commandMs, lines] = Timed({kestrune, "--servers", "--master", masterAddress});
        command.push_back(commandMs);
        commandLines = lines;
        const auto [qstatMs, qLines] = Timed({"quakestat", "-qwm", masterAddress});
        qstat.push_back(qstatMs);
        qstatLines = qLines;
    }

    // The window: a refresh of the whole list while a 5 ms timer ticks.
    WriteMasters({masterAddress});
    kr::test::ScriptedPrompts prompts;  // the refresh asks nothing
    TServerBrowser browser(prompts, {});
    browser.lanBroadcasts = {};
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock, sinceTick;
        double longest = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        // Each tick measures the time since the one before, in ms: 7,400,000 ns give 7.4. A
        // blocked event loop can't deliver ticks, so the block shows up as a long gap.
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        clock.start();
        // Started before the click, so a block within RefreshBtnClick itself counts into the first
        // gap.
        sinceTick.start();
        tick.start();
        browser.RefreshBtnClick();
        while (browser.Scanning()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        window.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        // The stretch after the last tick counts too; otherwise a block just before the scan's end
        // would be missed.
        longest = std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        gaps.push_back(longest);
        shown = static_cast<std::size_t>(browser.ServerList->topLevelItemCount());
    }

    std::printf("500 servers of one master on loopback, median of %d runs:\n", runs);
    std::printf("  Kestrune's scan in process      %8.1f ms  (%zu answered)\n", Median(scan), answered);
    std::printf("  kestrune --servers --master     %8.1f ms  (%d lines)\n", Median(command), commandLines);
    std::printf("  quakestat -qwm                  %8.1f ms  (%d lines)\n", Median(qstat), qstatLines);
    std::printf("  the window's refresh            %8.1f ms  (%zu rows); longest gap of its 1 ms timer %.1f ms\n",
                Median(window), shown, Median(gaps));
    return 0;
}
