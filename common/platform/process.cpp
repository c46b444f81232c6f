// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/process.h"

#include "platform/commandline.h"
#include "platform/engines.h"
#include "platform/files.h"
#include "text.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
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

    bool Prepare(const std::string& commandLine, bool currentDirectoryFirst) {
        for (CommandLineReading& reading : CommandLineReadings(commandLine)) {
            program = FindProgram(reading.program, currentDirectoryFirst);
            if (program.empty()) continue;
            words = {reading.program};
            words.insert(words.end(), reading.arguments.begin(), reading.arguments.end());
            for (std::string& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
            return true;
        }
        return false;
    }

    // Puts the wrapper around the prepared line: its prefix before it, its
    // variables into the environment.
    bool Wrap(const LaunchWrapper& wrapper) {
        if (!wrapper.prefix.empty()) {
            std::string first = FindProgram(wrapper.prefix.front(), true);
            if (first.empty()) return false;
            // The engine by its whole path: a wrapper may run it from elsewhere.
            std::vector<std::string> wrapped = wrapper.prefix;
            std::error_code error;
            const std::filesystem::path whole = std::filesystem::absolute(FilePath(program), error);
            wrapped.push_back(error ? program : PathText(whole.lexically_normal()));
            wrapped.insert(wrapped.end(), words.begin() + 1, words.end());
            words = std::move(wrapped);
            program = std::move(first);
            argv.clear();
            for (std::string& word : words) argv.push_back(word.data());
            argv.push_back(nullptr);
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
[[noreturn]] void ExecInChild(const Launch& launch, int reportFd) {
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

bool FindsProgramToStart(const std::string& name) { return !FindProgram(name, true).empty(); }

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
    for (const CommandLineReading& reading : CommandLineReadings(commandLine)) {
        std::string program = FindProgram(reading.program, true);
        if (!program.empty()) return program;
    }
    return {};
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
