// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameExecFile.h"

#include "platform/engines.h"
#include "platform/files.h"
#include "platform/flatpak.h"
#include "platform/lowercase.h"
#include "text.h"

#include <cerrno>
#include <cstring>
#include <optional>

namespace kr {

namespace {

std::string Reason() { return errno != 0 ? std::strerror(errno) : "unknown error"; }

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw Error(what + " \"" + path + "\": " + Reason());
}

}  // namespace

namespace {

// A text in double quotes, its own double quotes dropped: the console has no
// escape for them.
std::string Quoted(const std::string& text) {
    std::string inner;
    for (char c : text)
        if (c != '"') inner += c;
    return "\"" + inner + "\"";
}

// The console splits a line at a semicolon outside double quotes, and a
// variable takes one word: a text holding one of these characters goes in
// double quotes.
std::string Argument(const std::string& text, const char* special) {
    return text.find_first_of(special) == std::string::npos ? text : Quoted(text);
}

}  // namespace

std::vector<std::string> PlayerLines(const std::string& name, int color1, int color2, bool mlook) {
    // "name" takes the rest of its line, so blanks alone need no quotes.
    std::vector<std::string> lines{"name " + Argument(name, ";\""),
                                   "color " + IntToStr(color1) + " " + IntToStr(color2)};
    if (mlook) lines.push_back("+MLook");
    return lines;
}

std::string ServerLine(const std::string& serverName) { return "hostname " + Argument(serverName, " \t;\""); }

std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        std::size_t stop = end;
        if (stop > start && bytes[stop - 1] == '\r') --stop;
        lines.push_back(bytes.substr(start, stop - start));
        start = end + 1;
    }
    return lines;
}

std::string GameExecFilePath(const std::string& gameDir) { return platform::PathForFile(gameDir, GameExecFileName); }

namespace {

// The script in the game folder's view, when the engine is started there.
std::optional<std::string> InLowerCaseView(const std::string& gameDir, const std::string& gameExe) {
    if (!platform::FlatpakAppOf(gameExe).empty() || !platform::NeedsLowerCaseView(gameDir)) return std::nullopt;
    return platform::LowerCaseViewFolder(gameDir) + "/id1/kr.cfg";
}

}  // namespace

GameExecFileTarget GameExecFileFor(const std::string& gameDir, const std::string& gameExe, const std::string& home) {
    using Place = GameExecFileTarget::Place;
    const std::string inGameFolder = GameExecFilePath(gameDir);
    const std::string folder = platform::EngineUserFolder(gameExe);
    if (folder.empty() || home.empty()) {
        if (auto view = InLowerCaseView(gameDir, gameExe)) return {*view, Place::LowerCaseView};
        return {inGameFolder, Place::GameFolder};
    }
    const std::string inUserFolder = platform::JoinPath(home, folder + "/id1/kr.cfg");
    if (platform::FileTest(inUserFolder)) return {inUserFolder, Place::UserScript};
    if (auto view = InLowerCaseView(gameDir, gameExe)) return {*view, Place::LowerCaseView};
    const auto id1 = platform::FindPath(platform::JoinPath(gameDir, "id1"));
    if (!id1) return {inGameFolder, Place::GameFolder};
    const auto script = platform::FindPath(inGameFolder);
    if (platform::WriteProtected(script ? *script : *id1)) return {inUserFolder, Place::GameFolderLocked};
    return {inGameFolder, Place::GameFolder};
}

std::string FindExtraCfg(const std::string& gameDir) {
    const std::string named = platform::JoinPath(gameDir, ExtraCfgName);
    if (!platform::FileTest(named)) return {};
    return platform::FindPath(named).value_or(std::string());
}

std::string ExtraCfgEditPath(const std::string& gameDir) { return platform::PathForFile(gameDir, ExtraCfgName); }

std::string CreateExtraCfgForEditing(const std::string& gameDir) {
    std::string path = ExtraCfgEditPath(gameDir);
    if (platform::FindPath(path)) return path;
    errno = 0;
    std::FILE* file = platform::OpenFile(path, "ab");  // never truncates
    if (!file) Fail("Cannot create the file", path);
    errno = 0;
    if (std::fclose(file) != 0) Fail("Cannot create the file", path);
    return path;
}

LineWriter LineWriter::Create(const std::string& path) {
    errno = 0;
    std::FILE* file = platform::OpenFile(path, "wb");
    if (!file) Fail("Cannot create the file", path);
    return LineWriter(file, path);
}

LineWriter LineWriter::Append(const std::string& path) {
    errno = 0;
    std::FILE* file = platform::OpenFile(path, "r+b");  // never creates the file
    if (!file) Fail("Cannot open the file for appending", path);
    LineWriter writer(file, path);
    errno = 0;
    if (std::fseek(file, 0, SEEK_END) != 0) Fail("Cannot append to the file", path);
    return writer;
}

LineWriter::LineWriter(LineWriter&& other) noexcept : file_(other.file_), path_(std::move(other.path_)) {
    other.file_ = nullptr;
}

LineWriter::~LineWriter() {
    if (file_) std::fclose(file_);
}

void LineWriter::WriteLine(const std::string& text) {
    const std::string line = text + "\r\n";
    errno = 0;
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0)
        Fail("Cannot write to the file", path_);
}

void LineWriter::Close() {
    std::FILE* file = file_;
    file_ = nullptr;
    errno = 0;
    if (std::fclose(file) != 0) Fail("Cannot close the file", path_);
}

std::vector<std::string> ReadLines(const std::string& path) {
    errno = 0;
    std::FILE* file = platform::OpenFile(path, "rb");
    if (!file) Fail("Cannot open the file", path);
    std::string bytes;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) Fail("Cannot read the file", path);
    return SplitLines(bytes);
}

}  // namespace kr
