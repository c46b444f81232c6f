// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop entries (the .desktop files of the freedesktop.org menus): quoting of
// the Exec line and of text values, and the entry of a shortcut that starts
// one configuration.
#pragma once

#include <string>
#include <vector>

namespace kr {

// A text for a value of type string or localestring: backslash, newline, tab
// and carriage return written as \\, \n, \t and \r; a leading blank as \s.
std::string EscapeEntryValue(const std::string& text);

// One argument of an Exec line, before the value escaping: an argument that is
// empty or holds a reserved character (blank, tab, newline, " ' \ > < ~ | & ;
// $ * ? # ( ) `) is put in double quotes, with " ` $ and \ escaped by a
// backslash inside them; every % is doubled, since a single one starts a field code.
std::string QuoteExecArgument(const std::string& argument);

// The value of an Exec key that runs these arguments (program first): each
// quoted, joined by blanks, then escaped as a string value.
std::string ExecValue(const std::vector<std::string>& arguments);

// The program of an Exec value as written in a desktop entry: its first
// argument, with the value's escapes and the argument's quoting undone.
std::string ExecProgram(const std::string& execValue);

// The file name of the shortcut for a configuration: configurations whose
// names differ only in ASCII letter case (which the settings tree takes as
// the same) get the same file. Letters and digits stay, every other byte is
// written as "_" and two hex digits; a name longer than that allows is cut
// and followed by "-" and eight hex digits of a hash of the whole name, so
// the file name stays well within what a file system takes.
std::string ShortcutFileName(const std::string& configName);

// A name as a desktop entry's texts may hold it: its control characters
// (bytes below 32, and 127) and every byte that is not part of a UTF-8
// sequence (a name another tool wrote) as "\x" and two hex digits.
std::string ShownForEntry(const std::string& name);

// The name that launchArgument stands for among the stored names: the one
// that matches it (as configuration names match), else the one whose
// ShownForEntry form matches it; "" when none does.
std::string NameForLaunchArgument(const std::vector<std::string>& storedNames, const std::string& launchArgument);

// The whole desktop entry of the shortcut that runs
// program --launch configName, titled "Quake: " and the name. A name with
// control characters or bytes that are not UTF-8 is shown and passed to
// --launch as ShownForEntry gives it. TryExec names the program, so the entry leaves the menus when the
// program is gone.
std::string ShortcutEntry(const std::string& program, const std::string& configName);

// True when the text is valid UTF-8 (desktop entries are UTF-8 files).
bool IsUtf8(const std::string& text);

}  // namespace kr
