// SPDX-License-Identifier: GPL-3.0-or-later
// Files in the game directory with the name rules the launcher relies on.
// On Linux a path component that has no exact match is matched without regard
// to letter case, so names written as "ID1\KR.CFG" find "id1/kr.cfg". On
// Windows the system itself matches names without regard to case, paths are
// joined with '\', and the programs are the "*.exe" files. Paths are UTF-8
// text on both.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kr::platform {

// dir joined with a relative path whose components are separated by '\' or '/'.
// dir "/" gives "/name"; an empty dir gives "/name" (the root), as on Windows.
// On Windows the components are joined with '\' ("\name" for an empty dir).
std::string JoinPath(const std::string& dir, const std::string& relative);

// The existing path that the given one names, each component matched exactly
// or else without regard to case; nullopt when some component has no match.
// On Windows the path as given, when it exists.
std::optional<std::string> FindPath(const std::string& path);

// The file test: true when the path names a regular file. The last component
// may be a mask ("*.exe", "*.txt;*.diz;*.doc"): then true when at least one
// regular file of that directory matches. "*.exe" matches regular files with
// the execute bit (links followed) on Linux, and the names ending in ".exe" on
// Windows; other masks match names without regard to case.
bool FileTest(const std::string& pathOrMask);

// The regular files of dir that match mask (as FileTest matches them), names
// as the file system reports them, sorted without regard to case.
std::vector<std::string> ListFiles(const std::string& dir, const std::string& mask);

// True when path names a regular file (links followed) that we may execute:
// one with the execute bit for us on Linux, an "*.exe" file on Windows.
bool IsExecutableFile(const std::string& path);

// True when path names a regular file (links followed), as written; false
// for a path the system refuses (a name longer than a file name may be).
bool IsRegularFile(const std::string& path);

// True when path names a directory (links followed), as written.
bool IsDirectory(const std::string& path);

// The sub-directories of dir (links to directories count), sorted without
// regard to case; nullopt when dir cannot be read (on Linux errno says why).
std::optional<std::vector<std::string>> ListDirectories(const std::string& dir);

// Creates path as a new empty file inside the folder root, never through a
// link: the folder it is made in must be root or lie below it once every link
// is resolved, and the name itself is never a link (created exclusively, not
// following one). A regular file that is already there is left as it is.
// Throws kr::Error naming the path.
void CreateEmptyFileInside(const std::string& path, const std::string& root);

// True when dir holds an "id1" directory (any case; links followed).
bool HoldsGameData(const std::string& dir);

// The first start's test of a game directory: it holds an "id1" directory and
// either an executable file of its own or a Quake engine is installed on the
// system (InstalledEngines), which runs with the directory as its current one.
bool IsGameDir(const std::string& dir);

// The directory on disk that dir names, each component matched as the file
// tests match it ("/Games/QUAKE" gives "/games/quake"); dir itself when it
// names no directory.
std::string DirectoryOnDisk(const std::string& dir);

// Where a file named by relative (e.g. "ID1\\KR.CFG") is opened or created:
// every existing component as found (any case); the missing rest lowercase.
// On Windows simply JoinPath: the name as written.
std::string PathForFile(const std::string& dir, const std::string& relative);

// The launcher's own directory (buttons file, glyphs): the folder of the store
// file on Linux, the folder of the program's own executable on Windows.
std::string LauncherDirectory();

// Uses this folder as the launcher's own directory instead (tests use it, as
// the executable's folder is no place for their files); nullopt: the default.
void UseLauncherDirectory(std::optional<std::string> dir);

// A path of ours as the standard library's file system takes it, and back.
std::filesystem::path FilePath(const std::string& path);
std::string PathText(const std::filesystem::path& path);

// std::fopen for a path of ours.
std::FILE* OpenFile(const std::string& path, const char* mode);

// True when path names an existing file that we may not write to; errno then
// says why.
bool WriteProtected(const std::string& path);

// Writes bytes as the whole new content of the file at path: into a new file
// of a unique name in the same folder, then put in the file's place in one
// step, so a reader sees the old content or the new, never a part, and two
// writers at once never mix. Nothing is ever written through a link: a path
// that names a link or anything but a regular file is refused, as is a file
// the user made read-only. Throws kr::Error naming what (e.g. "the buttons
// file") and the path.
void WriteWholeFile(const std::string& path, const std::string& bytes, const std::string& what);

}  // namespace kr::platform
