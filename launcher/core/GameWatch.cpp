// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameWatch.h"

#include "ByteSource.h"
#include "platform/folders.h"
#include "text.h"

#include <algorithm>
#include <vector>

namespace kr {

namespace {

constexpr std::size_t MaxShownLine = 200;      // bytes of one line of output in the message
constexpr std::size_t LogTailRead = 8u << 10;  // the log's last bytes read for its last lines

bool IsBlankLine(const std::string& line) {
    return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

std::string GameLogPath() {
    const std::string state = platform::StateHome();
    return state.empty() ? std::string() : state + "/kestrune/game.log";
}

std::string LastLines(std::string_view output, std::size_t count) {
    std::vector<std::string> lines(1);
    for (const char c : output) {
        if (c == '\n') lines.emplace_back();
        else if (c == '\t' || static_cast<unsigned char>(c) >= 0x20) lines.back() += c;
        // other control characters (a carriage return, a colour's escape) are left out
    }
    while (!lines.empty() && IsBlankLine(lines.back())) lines.pop_back();
    const std::size_t first = lines.size() > count ? lines.size() - count : 0;
    std::string text;
    for (std::size_t i = first; i < lines.size(); ++i) {
        if (!text.empty()) text += '\n';
        text += CutBytes(lines[i], MaxShownLine);
    }
    return text;
}

std::string LastLinesOfLog(const std::string& path, std::size_t count) {
    if (path.empty()) return {};
    std::string tail;
    try {
        const FileSource log(path);
        if (!log.Opened()) return {};
        const std::uint64_t from = log.Size() > LogTailRead ? log.Size() - LogTailRead : 0;
        if (!log.Read(from, static_cast<std::size_t>(log.Size() - from), tail)) return {};
        // From the start the command line goes (it is no output); from within,
        // the line cut at the front.
        const std::size_t end = tail.find('\n');
        tail.erase(0, end == std::string::npos ? tail.size() : end + 1);
    } catch (const Error&) {
        return {};
    }
    return LastLines(tail, count);
}

std::string FailureLines(const std::string& errors, const std::string& logPath) {
    std::string lines = LastLines(errors, GameFailureLines);
    return lines.empty() ? LastLinesOfLog(logPath, GameFailureLines) : lines;
}

std::string GameFailureMessage(const std::string& program, const std::string& howItEnded, const std::string& lastLines,
                               const std::string& logPath) {
    std::string text = "The game \"" + program + "\" ended within its first seconds, with " + howItEnded + ".";
    text += lastLines.empty() ? " It wrote nothing." : " Its last lines of output:\n\n" + lastLines;
    if (!logPath.empty()) text += "\n\nIts output is kept in " + logPath + ".";
    return text;
}

}  // namespace kr
