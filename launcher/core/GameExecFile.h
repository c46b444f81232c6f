// SPDX-License-Identifier: GPL-3.0-or-later
// The game's start-up script "ID1\KR.CFG" in the game directory (run by the
// "+exec kr.cfg" of every command line) and the user's own "EXTRA.CFG" beside
// it. One console command a line, every line ended by CR LF, texts as they stand.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace kr {

inline const std::string GameExecFileName = "ID1\\KR.CFG";
inline const std::string ExtraCfgName = "EXTRA.CFG";

// The player lines: "name <name>", "color <top> <pants>" (item indexes, -1 for
// a box without selection) and "+MLook" when mouse look is on. A name holding
// a semicolon or a double quote is written in double quotes, its own double
// quotes dropped (so "x;quit" cannot end the game).
std::vector<std::string> PlayerLines(const std::string& name, int color1, int color2, bool mlook);

// The server line: "hostname <name>", the name in double quotes (its own
// dropped) when it holds a blank, a tab, a semicolon or a double quote: the
// console gives a variable one word.
std::string ServerLine(const std::string& serverName);

// The lines of a text, each without its line end (CR LF or LF). A last line
// without a line end counts as a line; an empty text has no lines. A CR that
// does not stand before an LF is part of its line.
std::vector<std::string> SplitLines(const std::string& bytes);

// Where the script of a game directory is opened or created: "id1/kr.cfg"
// found in any letter case, the missing part created lowercase.
std::string GameExecFilePath(const std::string& gameDir);

// Where the script is written, and why there.
struct GameExecFileTarget {
    enum class Place {
        GameFolder,        // the game folder's id1/kr.cfg, as always
        GameFolderLocked,  // the engine's user folder: the game folder's id1 cannot be written
        UserScript,        // the engine's user folder: it holds a kr.cfg, which the engine runs first
        LowerCaseView,     // the game folder's view of lower-case names, in which the engine starts
    };
    std::string path;
    Place place = Place::GameFolder;
    bool operator==(const GameExecFileTarget&) const = default;
};

// The game folder's script (GameExecFilePath), unless the engine has a user
// folder (platform::EngineUserFolder, below home) whose id1 already holds a
// kr.cfg: then that one. Else, when the game folder's names need a view of
// lower-case names (platform/lowercase.h; not for a Flatpak engine), the
// view's id1/kr.cfg (the writer makes the folder, as for the user folder's):
// the player's folder gets no file. Else, when the game folder's id1 exists but cannot be
// written and the engine has a user folder, the user folder's id1/kr.cfg. A
// game folder without id1 keeps its path (and its error when written).
GameExecFileTarget GameExecFileFor(const std::string& gameDir, const std::string& gameExe, const std::string& home);

// The user's EXTRA.CFG of a game directory when it exists as a regular file
// (any letter case); empty otherwise.
std::string FindExtraCfg(const std::string& gameDir);

// Where the editor opens EXTRA.CFG: the existing file, or a new lowercase one.
std::string ExtraCfgEditPath(const std::string& gameDir);

// EXTRA.CFG made ready for the editor, which opens no missing file: the
// existing entry (any letter case), or a new empty "extra.cfg". Throws
// kr::Error naming the file when it cannot be created.
std::string CreateExtraCfgForEditing(const std::string& gameDir);

// A text file opened for writing lines with CR LF ends. Every step is checked:
// a failure throws kr::Error naming the file. The file is always closed, also
// when an error ends the caller.
class LineWriter {
public:
    // Opens for writing: an existing file is truncated, a missing one created.
    static LineWriter Create(const std::string& path);
    // Opens for appending at the end; the file must exist (it is never created).
    static LineWriter Append(const std::string& path);

    LineWriter(LineWriter&& other) noexcept;
    LineWriter& operator=(LineWriter&&) = delete;
    LineWriter(const LineWriter&) = delete;
    ~LineWriter();

    // Writes one line and its CR LF, and hands it to the system at once.
    void WriteLine(const std::string& text);
    // Closes the file, reporting a failure to store what was written.
    void Close();

private:
    LineWriter(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}
    std::FILE* file_;
    std::string path_;
};

// The lines of a text file (see SplitLines); throws kr::Error naming the file
// when it cannot be read.
std::vector<std::string> ReadLines(const std::string& path);

}  // namespace kr
