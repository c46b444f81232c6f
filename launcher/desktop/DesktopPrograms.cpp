// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopPrograms.h"

#include "platform/process.h"
#include "text.h"

#include <QVariant>
#include <QTimer>

#include <optional>

namespace kr {

namespace {

// Texts reach the system through 255-byte buffers.
std::string Limited(const std::string& text) { return CutBytes(text, MaxSystemText); }

// A watch of a started game: a timer that looks for its end at every tick,
// holding the game's descriptor under this name while it watches.
constexpr const char* kWatchedFd = "watchedFd";
constexpr std::chrono::milliseconds kWatchTick(50);

}  // namespace

DesktopPrograms::DesktopPrograms(std::chrono::milliseconds watch, std::string logPath)
    : watch_(watch), logPath_(std::move(logPath)) {}

// The game's end is looked for at every tick of the watch, never waiting;
// then the descriptor goes (the game runs on, its output still kept).
bool DesktopPrograms::WinExec(const std::string& commandLine, const platform::LaunchWrapper& wrapper) {
    const platform::StartedGame game = platform::StartGame(Limited(commandLine), wrapper, logPath_);
    if (game.fd < 0) return false;
    auto* tick = new QTimer(&games_);
    tick->setProperty(kWatchedFd, game.fd);
    const auto until = std::chrono::steady_clock::now() + watch_;
    QObject::connect(tick, &QTimer::timeout, tick, [this, tick, game, until] {
        const std::optional<platform::GameEnd> end = platform::WaitForGameEnd(game.fd, 0);
        if (!end && std::chrono::steady_clock::now() < until) return;
        tick->stop();
        tick->setProperty(kWatchedFd, -1);
        tick->deleteLater();
        platform::CloseWatch(game.fd);
        if (!end || (!end->signalled && end->code == 0) || !OnGameFailed) return;
        OnGameFailed({game.program, platform::DescribeGameEnd(*end), FailureLines(end->errors, game.log), game.log});
    });
    tick->start(kWatchTick);
    return true;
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
    // The games still watched: their descriptors go, the games run on.
    for (const QTimer* tick : games_.findChildren<QTimer*>())
        if (const int fd = tick->property(kWatchedFd).toInt(); fd >= 0) platform::CloseWatch(fd);
}

}  // namespace kr
