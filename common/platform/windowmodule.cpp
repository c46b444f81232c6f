// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowmodule.h"

#include "platform/files.h"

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

// Finds a window library relative to the running executable's folder and hands control to its
// entry function. WindowModulePlaces builds the candidate paths from that folder; RunWindowModule
// tries them in order, and the first library that loads and has the entry gets argc and argv. Its
// return value becomes the result.
std::string ExecutableFolder() {
#ifdef _WIN32
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return PathText(std::filesystem::path(std::wstring(path, length)).parent_path());
#else
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
#endif
}

}  // namespace

std::vector<std::string> WindowModulePlaces(const std::string& fileName, const std::string& relativeDir) {
    const std::filesystem::path folder = FilePath(ExecutableFolder());
    // The ".." parts are folded as text, without touching the disk: folder /usr/bin with
    // relativeDir "../lib/x" gives /usr/lib/x/ plus the file name.
    return {PathText(folder / FilePath(fileName)),
            PathText((folder / FilePath(relativeDir) / FilePath(fileName)).lexically_normal())};
}

int RunWindowModule(const std::vector<std::string>& places, const char* entry, const char* program, int argc,
                    char** argv) {
    using Entry = int (*)(int, char**);
    // Holds the latest load or lookup failure; a later one overwrites it, and a place with no file
    // leaves it unchanged.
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
        // RTLD_NOW resolves undefined functions here, so a missing dependency moves on to the next
        // place instead of ending the program mid-run.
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
    // Still empty only when no place held a file, so the message lists the paths tried.
    if (why.empty()) {
        why = "no library at";
        for (const std::string& place : places) why += " " + place;
    }
    std::cerr << program << ": the windows cannot be opened: " << why << std::endl;
    return 1;
}

}  // namespace kr::platform
