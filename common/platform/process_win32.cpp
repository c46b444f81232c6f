// SPDX-License-Identifier: GPL-3.0-or-later
// The process starts on Windows: CreateProcessW with a command line quoted as
// the C runtime's argument parser reads it, the opener through ShellExecuteW.
// A program with no extension of its own is looked for as "name.exe".
#include "platform/commandline.h"
#include "platform/engines.h"
#include "platform/files.h"
#include "platform/process.h"
#include "text.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

namespace kr::platform {

namespace {

bool HasSeparator(const std::string& name) { return name.find_first_of("\\/:") != std::string::npos; }

// The file a name means: itself when it is an ".exe" file, else "name.exe".
std::string ExecutableOf(const std::string& candidate) {
    if (IsExecutableFile(candidate)) return candidate;
    if (IsExecutableFile(candidate + ".exe")) return candidate + ".exe";
    return {};
}

// The program file for a name: a name with a path in it as given; otherwise
// the current directory (when asked), then the folders of PATH.
std::string FindProgram(const std::string& name, bool currentDirectoryFirst) {
    if (name.empty()) return {};
    if (HasSeparator(name)) return ExecutableOf(name);
    if (currentDirectoryFirst) {
        std::string found = ExecutableOf(name);
        if (!found.empty()) return found;
    }
    for (const std::string& dir : ProgramDirectories()) {
        std::string found = ExecutableOf(JoinPath(dir, name));
        if (!found.empty()) return found;
    }
    return {};
}

// One word as CommandLineToArgvW and the C runtime read it back: quoted when
// it holds a blank or a quote (or is empty), backslashes before a quote and
// at the end doubled.
std::wstring Quoted(const std::wstring& word) {
    if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) return word;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

std::wstring Wide(const std::string& text) { return FilePath(text).wstring(); }

struct Launch {
    std::string program;
    std::vector<std::string> words;
    std::vector<std::string> environment;  // added to or replacing ours

    bool Prepare(const std::string& commandLine, bool currentDirectoryFirst) {
        auto found = ProgramWordsOf(commandLine, [currentDirectoryFirst](const std::string& name) {
            return FindProgram(name, currentDirectoryFirst);
        });
        if (!found) return false;
        program = std::move(found->program);
        words = std::move(found->words);
        return true;
    }

    bool Wrap(const LaunchWrapper& wrapper) {
        auto wrapped = WrappedWords({program, words}, wrapper.prefix,
                                    [](const std::string& name) { return FindProgram(name, true); });
        if (!wrapped) return false;
        program = std::move(wrapped->program);
        words = std::move(wrapped->words);
        environment = wrapper.environment;
        return true;
    }

    // Our environment with the wrapper's variables put in: a block of
    // "NAME=value" strings, each ending in a NUL, the block in another.
    std::wstring EnvironmentBlock() const {
        std::vector<std::wstring> entries;
        const auto nameOf = [](const std::wstring& entry) { return entry.substr(0, entry.find(L'=', 1)); };
        std::vector<std::wstring> ours;
        if (wchar_t* block = GetEnvironmentStringsW()) {
            for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) ours.emplace_back(entry);
            FreeEnvironmentStringsW(block);
        }
        std::vector<std::wstring> added;
        for (const std::string& variable : environment) added.push_back(Wide(variable));
        for (const std::wstring& entry : ours) {
            bool replaced = false;
            for (const std::wstring& set : added)
                replaced = replaced || _wcsicmp(nameOf(set).c_str(), nameOf(entry).c_str()) == 0;
            if (!replaced) entries.push_back(entry);
        }
        entries.insert(entries.end(), added.begin(), added.end());
        std::wstring block;
        for (const std::wstring& entry : entries) block += entry + L'\0';
        return block + L'\0';
    }
};

// The process handles of StartWatched, by the number handed out for each.
struct Watches {
    std::mutex lock;
    std::map<int, HANDLE> handles;
    int next = 1;
};

Watches& AllWatches() {
    static Watches watches;
    return watches;
}

// Starts the program in the current directory, its window its own, inheriting
// no handle of ours but output, its standard output and error, when given;
// the process's handle, or nullptr.
HANDLE Spawn(const Launch& launch, DWORD& pid, HANDLE output = nullptr) {
    std::wstring line;
    for (const std::string& word : launch.words) line += (line.empty() ? L"" : L" ") + Quoted(Wide(word));
    std::wstring environment;
    DWORD flags = CREATE_NEW_PROCESS_GROUP | CREATE_DEFAULT_ERROR_MODE;
    if (!launch.environment.empty()) {
        environment = launch.EnvironmentBlock();
        flags |= CREATE_UNICODE_ENVIRONMENT;
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (output) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = output;
    }
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(Wide(launch.program).c_str(), line.data(), nullptr, nullptr, output ? TRUE : FALSE, flags,
                        environment.empty() ? nullptr : environment.data(), nullptr, &startup, &started))
        return nullptr;
    CloseHandle(started.hThread);
    pid = started.dwProcessId;
    return started.hProcess;
}

bool SpawnDetached(const Launch& launch) {
    DWORD pid = 0;
    HANDLE process = Spawn(launch, pid);
    if (!process) return false;
    CloseHandle(process);
    return true;
}

}  // namespace

bool ChangeDirectory(const std::string& dir) { return !dir.empty() && SetCurrentDirectoryW(Wide(dir).c_str()); }

bool StartDetached(const std::string& commandLine) {
    Launch launch;
    return launch.Prepare(commandLine, true) && SpawnDetached(launch);
}

bool StartDetached(const std::string& commandLine, const LaunchWrapper& wrapper) {
    Launch launch;
    return launch.Prepare(commandLine, true) && launch.Wrap(wrapper) && SpawnDetached(launch);
}

bool FindsProgramToStart(const std::string& name) { return !FindProgram(name, true).empty(); }

std::string WrappedProgramWord(const std::string& commandLine) {
    Launch launch;
    return launch.Prepare(commandLine, true) ? WholeProgramPath(launch.program) : std::string();
}

namespace {

// A process handle kept under a number of its own, the descriptor of a watch.
int Keep(HANDLE process) {
    Watches& watches = AllWatches();
    std::lock_guard<std::mutex> guard(watches.lock);
    const int id = watches.next++;
    watches.handles[id] = process;
    return id;
}

HANDLE Kept(int fd) {
    Watches& watches = AllWatches();
    std::lock_guard<std::mutex> guard(watches.lock);
    const auto found = watches.handles.find(fd);
    return found == watches.handles.end() ? nullptr : found->second;
}

// The game's log made anew, never through a link (a link at its name goes,
// not what it names), the command line its first line; a handle the game
// inherits for its output, or nullptr.
HANDLE NewLog(const std::string& logPath, const std::string& commandLine) {
    if (logPath.empty()) return nullptr;
    const std::wstring path = Wide(logPath);
    DeleteFileW(path.c_str());
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE log = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return nullptr;
    const std::string head = commandLine + "\n\n";
    DWORD written = 0;
    WriteFile(log, head.data(), static_cast<DWORD>(head.size()), &written, nullptr);
    return log;
}

}  // namespace

// Windows has no watcher of ours between the game and its log: the game writes
// its output into the file itself, unbounded, and a game that ends says its
// exit code only (its errors are in the log).
StartedGame StartGame(const std::string& commandLine, const LaunchWrapper& wrapper, const std::string& logPath) {
    Launch launch;
    if (!launch.Prepare(commandLine, true) || !launch.Wrap(wrapper)) return {};
    HANDLE log = NewLog(logPath, commandLine);
    DWORD pid = 0;
    HANDLE process = Spawn(launch, pid, log);
    if (log) CloseHandle(log);
    if (!process) return {};
    return {launch.program, Keep(process), log ? logPath : std::string()};
}

std::optional<GameEnd> WaitForGameEnd(int fd, int milliseconds) {
    HANDLE process = Kept(fd);
    if (!process || WaitForSingleObject(process, static_cast<DWORD>(milliseconds)) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) return std::nullopt;
    return GameEnd{false, static_cast<int>(code), {}};
}

std::string DescribeGameEnd(const GameEnd& end) {
    // An exception that ended the program shows as its NTSTATUS code.
    if (static_cast<unsigned>(end.code) >= 0xC0000000u) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(end.code));
        return std::string("exit code ") + text;
    }
    return "exit status " + std::to_string(end.code);
}

Watched StartWatched(const std::string& commandLine) {
    Launch launch;
    if (!launch.Prepare(commandLine, false)) return {};
    DWORD pid = 0;
    HANDLE process = Spawn(launch, pid);
    if (!process) return {};
    return {static_cast<long long>(pid), Keep(process)};
}

bool WatchedRunning(int fd) {
    Watches& watches = AllWatches();
    std::lock_guard<std::mutex> guard(watches.lock);
    const auto found = watches.handles.find(fd);
    return found != watches.handles.end() && WaitForSingleObject(found->second, 0) == WAIT_TIMEOUT;
}

void CloseWatch(int fd) {
    Watches& watches = AllWatches();
    std::lock_guard<std::mutex> guard(watches.lock);
    const auto found = watches.handles.find(fd);
    if (found == watches.handles.end()) return;
    CloseHandle(found->second);
    watches.handles.erase(found);
}

std::string ProgramOfCommandLine(const std::string& commandLine) {
    const auto found = ProgramWordsOf(commandLine, [](const std::string& name) { return FindProgram(name, true); });
    return found ? found->program : std::string();
}

std::string ProgramOnPath(const std::string& name) { return FindProgram(name, false); }

void OpenWithDesktop(const std::string& target) {
    if (target.empty()) return;
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", Wide(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result <= 32)
        throw Error("Windows cannot open " + target + " (error " + std::to_string(static_cast<long long>(result)) +
                    ")");
}

}  // namespace kr::platform
