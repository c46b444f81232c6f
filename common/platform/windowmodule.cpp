// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowmodule.h"

#include "platform/files.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace kr::platform {

namespace {

// Asks the system for the program's own path, so the search for a library depends neither on the
// working directory nor on argv[0].
std::string ExecutableFolder() {
#ifdef _WIN32
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return PathText(std::filesystem::path(std::wstring(path, length)).parent_path());
#else
    // With the error code, a link that cannot be read gives an empty folder instead of an
    // exception.
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
#endif
}

}  // namespace

std::vector<std::string> WindowModulePlaces(const std::string& fileName, const std::string& relativeDir) {
    const std::filesystem::path folder = FilePath(ExecutableFolder());
    // With the executable in /opt/a/bin, "w.so" and "../lib" give /opt/a/bin/w.so, then
    // /opt/a/lib/w.so: the ".." is folded by text alone, without a look at the disk.
    return {PathText(folder / FilePath(fileName)),
            PathText((folder / FilePath(relativeDir) / FilePath(fileName)).lexically_normal())};
}

void UseParentConsole() {
#ifdef _WIN32
    const auto redirected = [](DWORD which) {
        HANDLE handle = GetStdHandle(which);
        return handle != nullptr && handle != INVALID_HANDLE_VALUE;
    };
    if (!redirected(STD_OUTPUT_HANDLE) || !redirected(STD_ERROR_HANDLE)) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // no console, no redirection: Qt's message boxes
        // Each stream is tested by itself, so one that is redirected keeps its target; clear()
        // drops an error state left by earlier writes, which would otherwise block all later
        // output.
        if (!redirected(STD_OUTPUT_HANDLE) && std::freopen("CONOUT$", "w", stdout)) std::cout.clear();
        if (!redirected(STD_ERROR_HANDLE) && std::freopen("CONOUT$", "w", stderr)) std::cerr.clear();
    }
    // The output has a place: --help and the command line's errors go there,
    // not into a message box.
    _putenv_s("QT_COMMAND_LINE_PARSER_NO_GUI_MESSAGE_BOXES", "1");
#endif
}

// A place that fails only moves the search on, and the latest failure is the one reported. Once an
// entry is found its result is final, even when it is not 0.
int RunWindowModule(const std::vector<std::string>& places, const char* entry, const char* program, int argc,
                    char** argv) {
    using Entry = int (*)(int, char**);
    std::string why;
    for (const std::string& place : places) {
        std::error_code ec;
        if (!std::filesystem::exists(FilePath(place), ec)) continue;
#ifdef _WIN32
        HMODULE library = LoadLibraryW(FilePath(place).c_str());
        if (!library) {
            why = place + " cannot be loaded (error " + std::to_string(GetLastError()) + ")";
            continue;
        }
        const auto run = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(library, entry)));
#else
        // RTLD_NOW binds every function at load, so an unresolved one fails here, where the next
        // place can still be tried, not in the middle of a run.
        void* library = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            why = dlerror();
            continue;
        }
        const auto run = reinterpret_cast<Entry>(dlsym(library, entry));
#endif
        if (!run) {
            why = place + " holds no " + entry;
            continue;
        }
        return run(argc, argv);  // the library stays loaded until the program ends
    }
    // Still empty only when no place held a file, since each other failure sets it.
    if (why.empty()) {
        why = "no library at";
        for (const std::string& place : places) why += " " + place;
    }
    std::cerr << program << ": the windows cannot be opened: " << why << std::endl;
    return 1;
}

}  // namespace kr::platform
