// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameExecFile.h"

#include "platform/engines.h"
#include "platform/files.h"
#include "platform/flatpak.h"
#include "platform/lowercase.h"
#include "text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <filesystem>

namespace kr {

namespace {

// Builds the console script that sets up the player and server for a launch, chooses where it
// goes, and writes it. GameExecFileToWrite gives the path and makes its folder where needed;
// WriteLaunchScript then turns the configuration and the player's extra script into lines and
// writes them. ScriptAsItStands has to run before that write, since PutScriptBack can restore only
// what it recorded. Failures to open or read a file are thrown as Error with the reason from
// errno, which is cleared before a file is opened so that an old value is not reported.
std::string Reason() { return errno != 0 ? std::strerror(errno) : "unknown error"; }

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    throw Error(what + " \"" + path + "\": " + Reason());
}

// Reads an open file to its end into bytes and closes it; false when a read failed.
bool ReadToEnd(std::FILE* file, std::string& bytes) {
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    // Asked before fclose, after which the stream may no longer be used.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return !failed;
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

// The console drops the rest of a line after //, so a name such as a//b would lose its end without
// quotes.
bool HoldsComment(const std::string& text) {
    return text.find("//") != std::string::npos || text.find("/*") != std::string::npos;
}

// Bytes the console reads as blanks between words: every byte up to the blank,
// and, as it reads them as signed characters, every byte above 127.
bool ConsoleBlank(char c) { return static_cast<signed char>(c) <= ' '; }

}  // namespace

// A line break inside a name would end the command and let the rest run as another one. Each such
// byte becomes one blank, so the length stays the same.
std::string ConsoleText(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\n' || c == '\r' || c == '\0') c = ' ';
    return out;
}

std::vector<std::string> PlayerLines(const std::string& name, int color1, int color2, bool mlook) {
    // "name" takes the rest of its line, so blanks alone need no quotes; a
    // byte above 127 would be a blank, and one standing first would be lost.
    const std::string text = ConsoleText(name);
    // A semicolon separates commands outside quotes: Bob;quit has to be written as name "Bob;quit"
    // to stay one name. A double quote in the text also leads to quoting, and Quoted then drops
    // it.
    const bool quote =
        text.find_first_of(";\"") != std::string::npos || HoldsComment(text) ||
        std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 127; });
    std::vector<std::string> lines{"name " + (quote ? Quoted(text) : text),
                                   "color " + IntToStr(color1) + " " + IntToStr(color2)};
    if (mlook) lines.push_back("+MLook");
    return lines;
}

// A variable takes one word, and the console of 1996 cuts a word at each of
// { } ( ) ' : as well.
std::string ServerLine(const std::string& serverName) {
    const std::string text = ConsoleText(serverName);
    // Unlike the player's name, a blank is enough to need quotes here: My Game becomes hostname
    // "My Game", as otherwise only My would be taken.
    const bool quote = text.find_first_of(";\"{}()':") != std::string::npos || HoldsComment(text) ||
                       std::any_of(text.begin(), text.end(), ConsoleBlank);
    return "hostname " + (quote ? Quoted(text) : text);
}

// Takes both kinds of line ends. "a\r\n\r\nb" gives a, an empty line and b; a line end at the very
// end adds no empty line, and empty input gives no lines.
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
    // An engine that runs as a Flatpak app gets no such view, nor does a folder that needs none.
    // In both cases the caller goes on to the next place.
    if (!platform::FlatpakAppOf(gameExe).empty() || !platform::NeedsLowerCaseView(gameDir)) return std::nullopt;
    return platform::LowerCaseViewFolder(gameDir) + "/id1/kr.cfg";
}

}  // namespace

// Only looks and creates nothing. The order of the tests is the order of preference: a script
// already in the engine's user folder, the lower-case view, the game folder, and the user folder
// again when the game folder cannot be written.
GameExecFileTarget GameExecFileFor(const std::string& gameDir, const std::string& gameExe, const std::string& home) {
    using Place = GameExecFileTarget::Place;
    const std::string inGameFolder = GameExecFilePath(gameDir);
    const std::string folder = platform::EngineUserFolder(gameExe);
    // Without a user folder or a home there is no second place to fall back on, so write
    // protection is not asked about.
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
    // An existing script is tested itself, since it can be protected in a folder that is not. When
    // there is none, the folder that would receive it counts.
    if (platform::WriteProtected(script ? *script : *id1)) return {inUserFolder, Place::GameFolderLocked};
    return {inGameFolder, Place::GameFolder};
}

GameExecFileTarget GameExecFileToWrite(const std::string& gameDir, const std::string& gameExe) {
    GameExecFileTarget target = GameExecFileFor(gameDir, gameExe, platform::EngineHomeFolder());
    // The game folder is used as it stands; only the other places may have to be created.
    if (target.place == GameExecFileTarget::Place::GameFolder) return target;
    const std::filesystem::path folder = platform::FilePath(target.path).parent_path();
    std::error_code error;
    // A folder that exists already is no error here.
    std::filesystem::create_directories(folder, error);
    if (error) throw Error("Cannot create the folder \"" + platform::PathText(folder) + "\": " + error.message());
    return target;
}

// Gives the path in the spelling found on disk, or an empty string when there is no such file.
std::string FindExtraCfg(const std::string& gameDir) {
    const std::string named = platform::JoinPath(gameDir, ExtraCfgName);
    if (!platform::FileTest(named)) return {};
    return platform::FindPath(named).value_or(std::string());
}

std::string ExtraCfgEditPath(const std::string& gameDir) { return platform::PathForFile(gameDir, ExtraCfgName); }

std::string CreateExtraCfgForEditing(const std::string& gameDir) {
    std::string path = ExtraCfgEditPath(gameDir);
    // A file that exists in any letter case is kept, so no second one is created beside it.
    if (platform::FindPath(path)) return path;
    errno = 0;
    std::FILE* file = platform::OpenFile(path, "ab");  // never truncates
    if (!file) Fail("Cannot create the file", path);
    errno = 0;
    if (std::fclose(file) != 0) Fail("Cannot create the file", path);
    return path;
}

// Each line ends with \r\n, the last one too, so the console runs it. SplitLines gives the same
// lines back when none of them holds a line break.
std::string GameExecFileText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

void WriteGameExecFile(const std::string& path, const std::vector<std::string>& lines) {
    platform::WriteWholeFile(path, GameExecFileText(lines), "the console script");
}

// Has three results: path and bytes for a regular file, a path without bytes when no regular file
// is there, and an empty path when the file cannot be read. PutScriptBack tells them apart to
// restore, remove or do nothing.
ScriptBefore ScriptAsItStands(const std::string& path) {
    ScriptBefore before{path, std::nullopt};
    std::error_code error;
    // symlink_status does not follow links, so a symbolic link does not count as a regular file
    // and its target is not read.
    if (std::filesystem::symlink_status(platform::FilePath(path), error).type() != std::filesystem::file_type::regular)
        return before;
    // A file that cannot be read is left alone afterwards: no path, nothing put back.
    std::FILE* file = platform::OpenFile(path, "rb");
    if (!file) return {};
    std::string bytes;
    if (!ReadToEnd(file, bytes)) return {};
    before.bytes = std::move(bytes);
    return before;
}

void PutScriptBack(const ScriptBefore& before) noexcept {
    if (before.path.empty()) return;
    try {
        if (before.bytes) {
            platform::WriteWholeFile(before.path, *before.bytes, "the console script");
            return;
        }
        std::error_code error;
        const std::filesystem::path path = platform::FilePath(before.path);
        // There was no regular file before, so one standing here now is removed. Anything else,
        // such as a folder or a link, stays.
        if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::regular)
            std::filesystem::remove(path, error);
    } catch (...) {  // NOLINT(bugprone-empty-catch): the caller says what was not kept
    }
}

std::vector<std::string> LaunchScriptLines(const Configuration& values, const std::vector<std::string>& extraLines) {
    using V = Value;
    std::vector<std::string> lines =
        PlayerLines(values.Text(V::PlayerName), ShownIndex(V::PlayerColor1, values.Index(V::PlayerColor1)),
                    ShownIndex(V::PlayerColor2, values.Index(V::PlayerColor2)), values.Flag(V::MLook));
    // The server's name is written for the game type with shown index 2 only.
    if (ShownIndex(V::GameType, values.Index(V::GameType)) == 2)
        lines.push_back(ServerLine(values.Text(V::ServerName)));
    // The extra lines come last, so a setting in them takes over from one made above.
    lines.insert(lines.end(), extraLines.begin(), extraLines.end());
    return lines;
}

void WriteLaunchScript(const std::string& path, const Configuration& values, const std::string& gameDir) {
    const std::string extra = FindExtraCfg(gameDir);
    // The extra script is read before the writing starts, so when it cannot be read the Error
    // leaves the old script untouched.
    WriteGameExecFile(path, LaunchScriptLines(values, extra.empty() ? std::vector<std::string>{} : ReadLines(extra)));
}

std::vector<std::string> ReadLines(const std::string& path) {
    errno = 0;
    std::FILE* file = platform::OpenFile(path, "rb");
    if (!file) Fail("Cannot open the file", path);
    std::string bytes;
    if (!ReadToEnd(file, bytes)) Fail("Cannot read the file", path);
    return SplitLines(bytes);
}

}  // namespace kr
