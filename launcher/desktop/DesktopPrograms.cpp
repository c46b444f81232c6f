// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopPrograms.h"

#include "platform/process.h"
#include "text.h"

#include <QSocketNotifier>
#include <QTimer>

#include <optional>

namespace kr {

namespace {

// Texts reach the system through 255-byte buffers.
std::string Limited(const std::string& text) { return CutBytes(text, MaxSystemText); }

}  // namespace

DesktopPrograms::DesktopPrograms(std::chrono::milliseconds watch, std::string logPath)
    : watch_(watch), logPath_(std::move(logPath)) {}

// The game's end is read once its descriptor says so, within the watch; then
// the descriptor goes (the game runs on, its output still kept).
bool DesktopPrograms::WinExec(const std::string& commandLine, const platform::LaunchWrapper& wrapper) {
    const platform::StartedGame game = platform::StartGame(Limited(commandLine), wrapper, logPath_);
    if (game.fd < 0) return false;
    auto* notifier = new QSocketNotifier(game.fd, QSocketNotifier::Read, &games_);
    auto* timer = new QTimer(notifier);
    const auto finish = [notifier, timer, fd = game.fd] {
        timer->stop();
        notifier->setEnabled(false);
        notifier->deleteLater();
        platform::CloseWatch(fd);
    };
    QObject::connect(timer, &QTimer::timeout, notifier, finish);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this, finish, game] {
        const std::optional<platform::GameEnd> end = platform::ReadGameEnd(game.fd);
        finish();
        if (!end || (!end->signalled && end->code == 0) || !OnGameFailed) return;
        OnGameFailed({game.program, platform::DescribeGameEnd(*end), FailureLines(end->errors, game.log), game.log});
    });
    timer->setSingleShot(true);
    timer->start(watch_);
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
    for (QSocketNotifier* notifier : games_.findChildren<QSocketNotifier*>())
        if (notifier->isEnabled()) platform::CloseWatch(static_cast<int>(notifier->socket()));
}

}  // namespace kr
