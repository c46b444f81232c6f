// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/folders.h"

#ifndef _WIN32
#include <cstdlib>
#include <climits>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kr::platform {

#ifdef _WIN32

std::string ConfigHome() { return {}; }
std::string DataHome() { return {}; }
std::string StateHome() { return {}; }
std::string RuntimeFolder() { return {}; }

#else

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A runtime folder as the XDG rules want it: a directory of ours (not a link
// to one) that only we may enter. A missing one is made so first.
bool IsOwnPrivateFolder(const std::string& dir) {
    struct stat info {};
    if (::lstat(dir.c_str(), &info) != 0 && (::mkdir(dir.c_str(), 0700) != 0 || ::lstat(dir.c_str(), &info) != 0))
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 07777) == 0700;
}

// $TMPDIR or /tmp, with links and "." or ".." resolved as the system finds it.
std::string TemporaryFolder() {
    std::string dir = Variable("TMPDIR");
    if (dir.empty()) dir = "/tmp";
    char resolved[PATH_MAX];
    return ::realpath(dir.c_str(), resolved) ? resolved : "";
}

std::string UserName() {
    const passwd* entry = ::getpwuid(::geteuid());
    return entry && entry->pw_name ? entry->pw_name : "";
}

}  // namespace

std::string ConfigHome() {
    std::string xdg = Variable("XDG_CONFIG_HOME");
    if (!xdg.empty()) return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config";
}

std::string DataHome() {
    std::string xdg = Variable("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/') return xdg;
    return Variable("HOME") + "/.local/share";
}

std::string StateHome() {
    std::string xdg = Variable("XDG_STATE_HOME");
    if (!xdg.empty() && xdg[0] == '/') return xdg;
    return Variable("HOME") + "/.local/state";
}

std::string RuntimeFolder() {
    std::string xdg = Variable("XDG_RUNTIME_DIR");
    if (!xdg.empty() && IsOwnPrivateFolder(xdg)) return xdg;
    const std::string temporary = TemporaryFolder();
    const std::string own = temporary + "/runtime-" + UserName();
    return IsOwnPrivateFolder(own) ? own : temporary;
}

#endif

}  // namespace kr::platform
