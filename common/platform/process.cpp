// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process.h"

#include "platform/commandline.h"
#include "platform/engines.h"
#include "platform/files.h"
#include "text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <vector>

namespace kr::platform {

namespace {

// The program file for a name: a name with a '/' as given; otherwise the
// current directory (when asked), then the program directories (PATH, then
// /usr/games). Empty when there is none.
std::string FindProgram(const std::string& name, bool currentDirectoryFirst) {
    if (name.empty()) return {};
    if (name.find('/') != std::string::npos) {
        const auto found = FindPath(name);
        return found && IsExecutableFile(*found) ? *found : std::string();
    }
    if (currentDirectoryFirst) {
        const auto found = FindPath("./" + name);
        if (found && IsExecutableFile(*found)) return *found;
    }
    for (const std::string& dir : ProgramDirectories()) {
        std::string candidate = dir + "/" + name;
        if (IsExecutableFile(candidate)) return candidate;
    }
    return {};
}

// Everything the new process needs, prepared before fork: after it only
// async-signal-safe calls are made.
struct Launch {
    std::string program;
    std::vector<std::string> words;
    std::vector<char*> argv;
    std::vector<std::string> variables;  // the whole environment, when it differs from ours
    std::vector<char*> envp;

    void Take(ProgramWords found) {
        program = std::move(found.program);
        words = std::move(found.words);
        argv.clear();
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
    }

    bool Prepare(const std::string& commandLine, bool currentDirectoryFirst) {
        auto found = ProgramWordsOf(commandLine, [currentDirectoryFirst](const std::string& name) {
            return FindProgram(name, currentDirectoryFirst);
        });
        if (!found) return false;
        Take(std::move(*found));
        return true;
    }

    // Puts the wrapper around the prepared line: its prefix before it, its
    // variables into the environment.
    bool Wrap(const LaunchWrapper& wrapper) {
        if (!wrapper.prefix.empty()) {
            auto wrapped = WrappedWords({program, words}, wrapper.prefix,
                                        [](const std::string& name) { return FindProgram(name, true); });
            if (!wrapped) return false;
            Take(std::move(*wrapped));
        }
        if (!wrapper.environment.empty()) {
            const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
            for (char** entry = environ; *entry; ++entry) {
                const std::string ours = *entry;
                const bool replaced = std::any_of(wrapper.environment.begin(), wrapper.environment.end(),
                                                  [&](const std::string& set) { return nameOf(set) == nameOf(ours); });
                if (!replaced) variables.push_back(ours);
            }
            variables.insert(variables.end(), wrapper.environment.begin(), wrapper.environment.end());
            for (std::string& variable : variables) envp.push_back(variable.data());
            envp.push_back(nullptr);
        }
        return true;
    }
};

// In the new process: own session, stdin from /dev/null, default signals, no
// inherited descriptors but the standard ones, then exec. On failure the errno
// goes to the report pipe (closed on exec, so the parent reads nothing on success).
// With output descriptors, standard output and error go to them.
[[noreturn]] void ExecInChild(const Launch& launch, int reportFd, int outputFd = -1, int errorFd = -1) {
    ::setsid();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0 && devNull != 0) {
        ::dup2(devNull, 0);
        ::close(devNull);
    }
    if (outputFd >= 0) ::dup2(outputFd, 1);
    if (errorFd >= 0) ::dup2(errorFd, 2);
#ifdef SYS_close_range
    ::syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */);
#endif
    if (launch.envp.empty()) ::execv(launch.program.c_str(), launch.argv.data());
    else ::execve(launch.program.c_str(), launch.argv.data(), launch.envp.data());
    const int error = errno;
    ssize_t ignored = ::write(reportFd, &error, sizeof error);
    (void)ignored;
    ::_exit(127);
}

// Reads the child's report: true when the program was executed.
bool ExecSucceeded(int readFd) {
    int error = 0;
    ssize_t got;
    do {
        got = ::read(readFd, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(readFd);
    return got == 0;
}

void WaitFor(pid_t pid) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// Starts the program detached: a middle process forks it and ends, so the
// program is adopted by init and never becomes our zombie. The result holds
// the program's id (-1 when it could not be started) and a pidfd that becomes
// readable when it ends (-1 where the system cannot give one).
Watched Spawn(const Launch& launch) {
    // report: the program's exec failure; pid: the program's id from the
    // middle process; release: the middle process waits on it until we hold
    // a pidfd, so the id cannot be reaped and reused before.
    int report[2], pid[2], release[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return {};
    if (::pipe2(pid, O_CLOEXEC) != 0) {
        ::close(report[0]);
        ::close(report[1]);
        return {};
    }
    if (::pipe2(release, O_CLOEXEC) != 0) {
        for (int fd : {report[0], report[1], pid[0], pid[1]}) ::close(fd);
        return {};
    }
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::close(report[0]);
        ::close(pid[0]);
        ::close(release[1]);
        const pid_t program = ::fork();
        if (program == 0) ExecInChild(launch, report[1]);
        if (program < 0) {
            const int error = errno;
            ssize_t ignored = ::write(report[1], &error, sizeof error);
            (void)ignored;
        }
        ssize_t ignored = ::write(pid[1], &program, sizeof program);
        (void)ignored;
        char byte;
        while (::read(release[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::_exit(0);
    }
    ::close(report[1]);
    ::close(pid[1]);
    ::close(release[0]);
    if (middle < 0) {
        for (int fd : {report[0], pid[0], release[1]}) ::close(fd);
        return {};
    }
    pid_t program = -1;
    ssize_t got;
    do {
        got = ::read(pid[0], &program, sizeof program);
    } while (got < 0 && errno == EINTR);
    ::close(pid[0]);
    int watch = -1;
#ifdef SYS_pidfd_open
    if (got == sizeof program && program > 0) watch = static_cast<int>(::syscall(SYS_pidfd_open, program, 0));
    if (watch >= 0) ::fcntl(watch, F_SETFD, FD_CLOEXEC);
#endif
    ::close(release[1]);
    WaitFor(middle);
    if (!ExecSucceeded(report[0]) || got != sizeof program || program <= 0) {
        if (watch >= 0) ::close(watch);
        return {};
    }
    return {program, watch};
}

bool SpawnDetached(const Launch& launch) {
    const Watched started = Spawn(launch);
    if (started.fd >= 0) ::close(started.fd);
    return started.pid > 0;
}

// ---------------------------------------------------------------------------
// The game's watcher: a process of ours that starts the game, reads its
// output into the log and reports how it ended. Forked from a process with
// threads, it makes only system calls until it ends; everything it needs is
// prepared before.

void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return;  // a full disk loses the log, never the game
        data += put;
        size -= static_cast<std::size_t>(put);
    }
}

// The last bytes of a stream, in a buffer given to it.
class Ring {
public:
    Ring(char* data, std::size_t size) : data_(data), size_(size) {}

    void Take(const char* bytes, std::size_t count) {
        for (; count > 0; ++bytes, --count) {
            data_[(start_ + used_) % size_] = *bytes;
            if (used_ < size_) ++used_;
            else start_ = (start_ + 1) % size_;
        }
    }
    std::size_t Used() const { return used_; }
    // Copies the bytes out in their order; the ring is empty after.
    std::size_t Move(char* to) {
        const std::size_t first = std::min(used_, size_ - start_);
        std::memcpy(to, data_ + start_, first);
        std::memcpy(to + first, data_, used_ - first);
        const std::size_t moved = used_;
        start_ = used_ = 0;
        return moved;
    }

private:
    char* data_;
    std::size_t size_;
    std::size_t start_ = 0, used_ = 0;
};

// The game's output as the log keeps it: the first MaxGameLog bytes, then of
// the rest a count and its last GameLogTail bytes, written after a note at
// each Flush.
class OutputLog {
public:
    OutputLog(int fd, std::uint64_t written, char* ring, char* spare)
        : fd_(fd), written_(written), tail_(ring, GameLogTail), spare_(spare) {}

    void Take(const char* data, std::size_t size) {
        if (written_ < MaxGameLog) {
            const std::size_t head = std::min<std::size_t>(size, MaxGameLog - static_cast<std::size_t>(written_));
            WriteAll(fd_, data, head);
            written_ += head;
            data += head;
            size -= head;
        }
        dropped_ += size;
        tail_.Take(data, size);
    }

    // The part beyond the bound, as far as it is kept.
    void Flush() {
        if (dropped_ == 0) return;
        char note[96];
        std::size_t at = 0;
        for (const char* c = "\n[... "; *c; ++c) note[at++] = *c;
        char digits[24];
        std::size_t count = 0;
        for (std::uint64_t left = dropped_ - tail_.Used(); count == 0 || left > 0; left /= 10)
            digits[count++] = static_cast<char>('0' + left % 10);
        while (count > 0) note[at++] = digits[--count];
        for (const char* c = " bytes of output left out ...]\n"; *c; ++c) note[at++] = *c;
        WriteAll(fd_, note, at);
        WriteAll(fd_, spare_, tail_.Move(spare_));
        dropped_ = 0;
    }

private:
    int fd_;
    std::uint64_t written_;
    std::uint64_t dropped_ = 0;
    Ring tail_;
    char* spare_;
};

// Closes every descriptor but the standard ones and the four kept.
void CloseAllBut(std::array<int, 4> keep, int openMax) {
    std::sort(keep.begin(), keep.end());
    int from = 3;
    for (std::size_t k = 0; k <= keep.size(); ++k) {
        const int to = k < keep.size() ? keep[k] - 1 : openMax;
        bool closed = to < from;
#ifdef SYS_close_range
        if (!closed)
            closed = ::syscall(SYS_close_range, static_cast<unsigned>(from), static_cast<unsigned>(to), 0u) == 0;
#endif
        for (int fd = from; !closed && fd <= to; ++fd) ::close(fd);
        if (k < keep.size()) from = keep[k] + 1;
    }
}

[[noreturn]] void ReportAndEnd(int report) {
    const int error = errno;
    WriteAll(report, reinterpret_cast<const char*>(&error), sizeof error);
    ::_exit(1);
}

// The report of the game's end: its wait status, then the last bytes of its
// standard error, in one write that a pipe takes whole.
constexpr std::size_t EndRecordSize = 4096;
constexpr std::size_t ErrorTail = EndRecordSize - sizeof(int);

struct WatchPlan {
    const Launch* launch;
    int report;            // the game's exec failure, to the starter
    int status;            // the game's end record, to the starter
    int log;               // where the output goes
    std::uint64_t logged;  // bytes the log holds already
    char* buffers;         // GameLogTail + GameLogTail + ErrorTail + EndRecordSize bytes
    int openMax;
};

// Reads what the pipe holds now into the log (and the ring); false at its end.
bool Drain(int pipe, OutputLog& log, Ring* ring) {
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(pipe, buffer, sizeof buffer);
        if (got > 0) {
            log.Take(buffer, static_cast<std::size_t>(got));
            if (ring) ring->Take(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return got < 0 && errno == EAGAIN;
    }
}

void ReportEnd(int fd, int status, Ring& errors, char* record) {
    std::memcpy(record, &status, sizeof status);
    const std::size_t size = sizeof status + errors.Move(record + sizeof status);
    WriteAll(fd, record, size);
}

[[noreturn]] void RunWatcher(const WatchPlan& plan) {
    ::setsid();                  // a closed terminal ends neither the watcher nor the game
    ::signal(SIGPIPE, SIG_IGN);  // the starter may have stopped listening
    ::prctl(PR_SET_NAME, "kestrune-log");
    int output[2], errors[2];
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0) ReportAndEnd(plan.report);
    const pid_t game = ::fork();
    if (game == 0) ExecInChild(*plan.launch, plan.report, output[1], errors[1]);
    if (game < 0) ReportAndEnd(plan.report);
    // The watcher lives as long as the game. A "pkill kestrune" meant for the
    // launcher finds it too (its name holds the word); ended, it would take
    // the game down with it at the game's next line of output. Set after the
    // fork, so that the game keeps its own signals.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::signal(signal, SIG_IGN);
    ::close(output[1]);
    ::close(errors[1]);
    ::close(plan.report);
    // Nothing of ours stays open here: not our terminal, not our sockets.
    const int devNull = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3 && devNull >= 0; ++fd)
        if (devNull != fd) ::dup2(devNull, fd);
    CloseAllBut({output[0], errors[0], plan.status, plan.log}, plan.openMax);
    ::fcntl(output[0], F_SETFL, O_NONBLOCK);
    ::fcntl(errors[0], F_SETFL, O_NONBLOCK);
    int ended = -1;
#ifdef SYS_pidfd_open
    ended = static_cast<int>(::syscall(SYS_pidfd_open, game, 0));
#endif
    OutputLog log(plan.log, plan.logged, plan.buffers, plan.buffers + GameLogTail);
    Ring errorTail(plan.buffers + 2 * GameLogTail, ErrorTail);
    char* record = plan.buffers + 2 * GameLogTail + ErrorTail;
    bool running = true, outputOpen = true, errorsOpen = true;
    while (outputOpen || errorsOpen) {
        pollfd watch[3] = {{outputOpen ? output[0] : -1, POLLIN, 0},
                           {errorsOpen ? errors[0] : -1, POLLIN, 0},
                           {running ? ended : -1, POLLIN, 0}};
        // Without a pidfd the game's end is looked for four times a second.
        const int wait = running && ended < 0 ? 250 : -1;
        if (::poll(watch, 3, wait) < 0 && errno != EINTR) break;
        if (outputOpen) outputOpen = Drain(output[0], log, nullptr);
        if (errorsOpen) errorsOpen = Drain(errors[0], log, &errorTail);
        if (!running) continue;
        int status = 0;
        const pid_t reaped = ::waitpid(game, &status, WNOHANG);
        if (reaped == 0) continue;
        running = false;
        // What it wrote before it ended.
        if (outputOpen) outputOpen = Drain(output[0], log, nullptr);
        if (errorsOpen) errorsOpen = Drain(errors[0], log, &errorTail);
        log.Flush();
        if (reaped == game) ReportEnd(plan.status, status, errorTail, record);
        ::close(plan.status);
    }
    // The output ended first (the game closed it) or the pipes failed.
    if (running) {
        int status = 0;
        while (::waitpid(game, &status, 0) < 0 && errno == EINTR) {
        }
        ReportEnd(plan.status, status, errorTail, record);
    }
    log.Flush();
    ::_exit(0);
}

// The log made anew beside its name, then put in its place: never through a
// link, and a log of an earlier game that still runs goes on in the old file.
// -1 when it cannot be made.
int CreateGameLog(const std::string& path) {
    if (path.empty()) return -1;
    std::error_code ec;
    std::filesystem::create_directories(FilePath(path).parent_path(), ec);
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool ChangeDirectory(const std::string& dir) { return !dir.empty() && ::chdir(dir.c_str()) == 0; }

bool StartDetached(const std::string& commandLine) {
    Launch launch;
    return launch.Prepare(commandLine, true) && SpawnDetached(launch);
}

bool StartDetached(const std::string& commandLine, const LaunchWrapper& wrapper) {
    Launch launch;
    return launch.Prepare(commandLine, true) && launch.Wrap(wrapper) && SpawnDetached(launch);
}

StartedGame StartGame(const std::string& commandLine, const LaunchWrapper& wrapper, const std::string& logPath) {
    Launch launch;
    if (!launch.Prepare(commandLine, true)) return {};
    StartedGame started{WholeProgramPath(launch.program), -1, {}};
    if (!launch.Wrap(wrapper)) return {};
    int log = CreateGameLog(logPath);
    const std::string head = commandLine + "\n\n";
    if (log >= 0) {
        WriteAll(log, head.data(), head.size());
        started.log = logPath;
    } else {
        log = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    std::vector<char> buffers(2 * GameLogTail + ErrorTail + EndRecordSize);
    int report[2], status[2];
    if (log < 0 || ::pipe2(report, O_CLOEXEC) != 0) {
        if (log >= 0) ::close(log);
        return {};
    }
    if (::pipe2(status, O_CLOEXEC) != 0) {
        for (int fd : {log, report[0], report[1]}) ::close(fd);
        return {};
    }
    const WatchPlan plan{&launch,
                         report[1],
                         status[1],
                         log,
                         head.size(),
                         buffers.data(),
                         static_cast<int>(std::max(::sysconf(_SC_OPEN_MAX), 1024L))};
    // A middle process starts the watcher and ends at once: the watcher is
    // adopted by init, never our zombie.
    const pid_t middle = ::fork();
    if (middle == 0) {
        const pid_t watcher = ::fork();
        if (watcher == 0) RunWatcher(plan);
        if (watcher < 0) ReportAndEnd(plan.report);
        ::_exit(0);
    }
    for (int fd : {report[1], status[1], log}) ::close(fd);
    if (middle < 0) {
        for (int fd : {report[0], status[0]}) ::close(fd);
        return {};
    }
    WaitFor(middle);
    if (!ExecSucceeded(report[0])) {
        ::close(status[0]);
        return {};
    }
    ::fcntl(status[0], F_SETFL, O_NONBLOCK);
    started.fd = status[0];
    return started;
}

namespace {

// How the game behind a descriptor of StartGame ended, once it is readable;
// nullopt when that cannot be known (the watcher is gone).
std::optional<GameEnd> ReadGameEnd(int fd) {
    char record[EndRecordSize];
    ssize_t got;
    do {
        got = ::read(fd, record, sizeof record);
    } while (got < 0 && errno == EINTR);
    int status = 0;
    if (got < static_cast<ssize_t>(sizeof status)) return std::nullopt;
    std::memcpy(&status, record, sizeof status);
    std::string errors(record + sizeof status, static_cast<std::size_t>(got) - sizeof status);
    if (WIFSIGNALED(status)) return GameEnd{true, WTERMSIG(status), std::move(errors)};
    return GameEnd{false, WEXITSTATUS(status), std::move(errors)};
}

}  // namespace

std::optional<GameEnd> WaitForGameEnd(int fd, int milliseconds) {
    if (fd < 0) return std::nullopt;
    pollfd watch{fd, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&watch, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 ? ReadGameEnd(fd) : std::nullopt;
}

std::string DescribeGameEnd(const GameEnd& end) {
    if (!end.signalled) return "exit status " + std::to_string(end.code);
    std::string text = "signal " + std::to_string(end.code);
    const char* abbreviation = ::sigabbrev_np(end.code);
    const char* description = ::strsignal(end.code);
    if (abbreviation)
        text += std::string(" (SIG") + abbreviation + (description ? ", " + std::string(description) : "") + ")";
    return text;
}

bool FindsProgramToStart(const std::string& name) { return !FindProgram(name, true).empty(); }

std::string WrappedProgramWord(const std::string& commandLine) {
    Launch launch;
    return launch.Prepare(commandLine, true) ? WholeProgramPath(launch.program) : std::string();
}

Watched StartWatched(const std::string& commandLine) {
    Launch launch;
    if (!launch.Prepare(commandLine, false)) return {};
    return Spawn(launch);
}

bool WatchedRunning(int fd) {
    if (fd < 0) return false;
    pollfd watch{fd, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&watch, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready == 0;  // readable (ended) or not pollable: not running
}

void CloseWatch(int fd) {
    if (fd >= 0) ::close(fd);
}

std::string ProgramOfCommandLine(const std::string& commandLine) {
    const auto found = ProgramWordsOf(commandLine, [](const std::string& name) { return FindProgram(name, true); });
    return found ? found->program : std::string();
}

std::string ProgramOnPath(const std::string& name) { return FindProgram(name, false); }

void OpenWithDesktop(const std::string& target) {
    if (target.empty()) return;
    Launch launch;
    launch.words = {"xdg-open", target[0] == '-' ? "./" + target : target};
    launch.program = FindProgram("xdg-open", false);
    if (launch.program.empty())
        throw Error("No program to open files is installed: the desktop's opener xdg-open was not found "
                    "(it comes with the package xdg-utils)");
    for (std::string& word : launch.words) launch.argv.push_back(word.data());
    launch.argv.push_back(nullptr);
    SpawnDetached(launch);
}

}  // namespace kr::platform
