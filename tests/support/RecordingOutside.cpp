// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordingOutside.h"

#include <filesystem>

namespace kr::test {

namespace {
// Logs start requests for a test: each appends one Start, with the working directory of that
// moment, before the success flag is consulted, so a refused start is recorded too. When the
// directory can't be read, Cwd yields an empty string instead of throwing.
std::string Cwd() {
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}
}  // namespace

bool RecordingOutside::WinExec(const std::string& commandLine, const platform::LaunchWrapper& wrapper) {
    starts.push_back({"exec", commandLine, Cwd(), wrapper});
    return gameStarts;
}
void RecordingOutside::OpenInEditor(const std::string& path) { starts.push_back({"editor", path, Cwd(), {}}); }
void RecordingOutside::OpenFolder(const std::string& path) { starts.push_back({"folder", path, Cwd(), {}}); }
void RecordingOutside::OpenUrl(const std::string& url) { starts.push_back({"url", url, Cwd(), {}}); }

bool RecordingOutside::StartProgram(const std::string& commandLine, long long& handle) {
    starts.push_back({"program", commandLine, Cwd(), {}});
    if (!programStarts) return false;
    // The length of starts after this entry: a program recorded third gets 3, so handles begin at
    // 1.
    handle = static_cast<long long>(starts.size());
    running.insert(handle);
    return true;
}

bool RecordingOutside::StillRunning(long long handle) { return running.count(handle) != 0; }

}  // namespace kr::test
