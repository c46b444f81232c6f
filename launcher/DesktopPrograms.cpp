/*
 * Hands the launcher's requests to start programs and open files, folders or addresses on to the
 * platform functions, each text first cut to the system's limit.
 */
#include "DesktopPrograms.h"

#include "platform/process.h"
#include "text.h"

namespace kr {

namespace {

// Texts reach the system through 255-byte buffers.
std::string Limited(const std::string& text) { return CutBytes(text, MaxSystemText); }

}  // namespace

void DesktopPrograms::WinExec(const std::string& commandLine) { platform::StartDetached(Limited(commandLine)); }

void DesktopPrograms::OpenInEditor(const std::string& path) { platform::OpenWithDesktop(Limited(path)); }

void DesktopPrograms::OpenFolder(const std::string& path) { platform::OpenWithDesktop(Limited(path)); }

void DesktopPrograms::OpenUrl(const std::string& url) { platform::OpenWithDesktop(Limited(url)); }

// Runs the program as a child and uses its process id as the handle, which StillRunning takes
// later. On failure, handle is left untouched.
bool DesktopPrograms::StartProgram(const std::string& commandLine, long long& handle) {
    const long long pid = platform::StartChild(Limited(commandLine));
    if (pid <= 0) return false;  // no handle: the caller keeps none
    handle = pid;
    return true;
}

bool DesktopPrograms::StillRunning(long long handle) { return platform::StillRunning(handle); }

}  // namespace kr
