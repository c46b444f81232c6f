// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopPrograms.h"

#include "platform/process.h"
#include "text.h"

namespace kr {

namespace {

// Texts reach the system through 255-byte buffers.
std::string Limited(const std::string& text) { return CutBytes(text, MaxSystemText); }

}  // namespace

void DesktopPrograms::WinExec(const std::string& commandLine, const platform::LaunchWrapper& wrapper) {
    platform::StartDetached(Limited(commandLine), wrapper);
}

void DesktopPrograms::OpenInEditor(const std::string& path) { platform::OpenWithDesktop(Limited(path)); }

void DesktopPrograms::OpenFolder(const std::string& path) { platform::OpenWithDesktop(Limited(path)); }

void DesktopPrograms::OpenUrl(const std::string& url) { platform::OpenWithDesktop(Limited(url)); }

// A longer command line is refused, not cut: a cut one would run something else.
bool DesktopPrograms::StartProgram(const std::string& commandLine, long long& handle) {
    if (commandLine.size() > MaxSystemText) return false;
    const platform::Watched started = platform::StartWatched(commandLine);
    if (started.pid <= 0) return false;  // no handle: the caller keeps none
    // A pid may come again after its earlier program ended unasked.
    if (const auto old = watches_.find(started.pid); old != watches_.end()) platform::CloseWatch(old->second);
    watches_[started.pid] = started.fd;
    handle = started.pid;
    return true;
}

// An ended program's descriptor is released the first time it is asked for.
bool DesktopPrograms::StillRunning(long long handle) {
    const auto found = watches_.find(handle);
    if (found == watches_.end()) return false;
    if (platform::WatchedRunning(found->second)) return true;
    platform::CloseWatch(found->second);
    watches_.erase(found);
    return false;
}

DesktopPrograms::~DesktopPrograms() {
    for (const auto& [pid, fd] : watches_) platform::CloseWatch(fd);
}

}  // namespace kr
