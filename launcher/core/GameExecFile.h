// SPDX-License-Identifier: GPL-3.0-or-later
// The game's start-up script "ID1\KR.CFG" in the game directory (run by the
// "+exec kr.cfg" of every command line) and the user's own "EXTRA.CFG" beside
// it. One console command a line, every line ended by CR LF.
#pragma once

#include "Configuration.h"

#include <optional>
#include <string>
#include <vector>

namespace kr {

inline const std::string GameExecFileName = "ID1\\KR.CFG";
inline const std::string ExtraCfgName = "EXTRA.CFG";

// A text as one console argument: line feeds, carriage returns and NULs
// become blanks (the console ends a command at a line feed even inside
// quotes, and the script's text at a NUL), so a name never starts a command
// of its own.
std::string ConsoleText(const std::string& text);

// The player lines: "name <name>", "color <top> <pants>" (item indexes, -1 for
// a box without selection) and "+MLook" when mouse look is on. The name is
// ConsoleText; one holding a semicolon, a double quote, a comment ("//",
// "/*") or a byte above 127 (which the console reads as a blank) is written in
// double quotes, its own double quotes dropped (so "x;quit" cannot end the
// game).
std::vector<std::string> PlayerLines(const std::string& name, int color1, int color2, bool mlook);

// The server line: "hostname <name>", the name ConsoleText and in double
// quotes (its own dropped) when it holds anything the console would read as
// more than one word: a blank, a control byte, a byte above 127, a semicolon,
// a double quote, one of { } ( ) ' : or a comment.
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

// The one choice of where Kestrune writes the script of a game folder and its
// engine, for the dialogs and every launch: GameExecFileFor with the engine's
// home folder (platform::EngineHomeFolder), the user folder's id1 made when the
// script goes there. Throws kr::Error when that folder cannot be made.
GameExecFileTarget GameExecFileToWrite(const std::string& gameDir, const std::string& gameExe);

// The user's EXTRA.CFG of a game directory when it exists as a regular file
// (any letter case); empty otherwise.
std::string FindExtraCfg(const std::string& gameDir);

// Where the editor opens EXTRA.CFG: the existing file, or a new lowercase one.
std::string ExtraCfgEditPath(const std::string& gameDir);

// EXTRA.CFG made ready for the editor, which opens no missing file: the
// existing entry (any letter case), or a new empty "extra.cfg". Throws
// kr::Error naming the file when it cannot be created.
std::string CreateExtraCfgForEditing(const std::string& gameDir);

// The script's whole text: each line ended by CR LF.
std::string GameExecFileText(const std::vector<std::string>& lines);

// Writes the lines as the whole script at path: into a new file beside it,
// then put in its place in one step (platform::WriteWholeFile), so nothing is
// ever written through a link; a link or anything but a regular file at path
// is refused. Throws kr::Error naming the file and why.
void WriteGameExecFile(const std::string& path, const std::vector<std::string>& lines);

// The script at path as it stands, taken before an Ok writes it anew: when
// the store then refuses the values it was written from (locked, read-only),
// PutScriptBack makes it what it was, so the script never holds values that
// were not kept.
struct ScriptBefore {
    std::string path;                  // "" for a file that could not be read: left as it is
    std::optional<std::string> bytes;  // nullopt: no regular file stood there (nothing to put back but none)
};
ScriptBefore ScriptAsItStands(const std::string& path);

// The script of before as it was: its bytes again, or no file where none was
// (a file the write made is removed). Says nothing when that fails: the
// caller is already saying what was not kept.
void PutScriptBack(const ScriptBefore& before) noexcept;

// The lines a launch of these values runs: the player lines, for a server
// game the server line, then the user's extra lines.
std::vector<std::string> LaunchScriptLines(const Configuration& values, const std::vector<std::string>& extraLines);

// The script a launch of these values writes at path (chosen by
// GameExecFileToWrite): LaunchScriptLines with the lines of gameDir's
// EXTRA.CFG, none when there is none. Every launch writes it this way: the
// window, the tray and kestrune --launch. Throws kr::Error naming the file
// that cannot be read or written.
void WriteLaunchScript(const std::string& path, const Configuration& values, const std::string& gameDir);

// The lines of a text file (see SplitLines); throws kr::Error naming the file
// when it cannot be read.
std::vector<std::string> ReadLines(const std::string& path);

}  // namespace kr
