// SPDX-License-Identifier: GPL-3.0-or-later
// How Quake's console reads a script, for checking what Kestrune writes: the
// text is cut into commands at each line feed and at each ';' outside double
// quotes, and each command into words. A word ends at a byte up to the blank,
// where the engines read bytes as signed characters, so bytes above 127 end a
// word too; a double quote starts a word that runs to the next one; "//"
// starts a comment to the end of the command, and each of { } ( ) ' is a
// word of its own. The console of 1996 also makes ':' a word of its own;
// QuakeSpasm's does not (so "connect host:port" stays one word), and skips
// "/* ... */" as a comment. A NUL ends the script's text.
#pragma once

#include <string>
#include <vector>

namespace kr::test {

enum class Console { Quake1996, QuakeSpasm };

struct ConsoleCommand {
    std::vector<std::string> words;
    std::string rest;  // the text from the second word on, as the command gets it ("" with one word)
};

// The commands the console runs from a script's text, in order; a command of
// no words runs nothing and is left out.
std::vector<ConsoleCommand> ConsoleCommands(const std::string& text, Console console);

// The console text that an engine makes of its command line, argv[0] its
// program: the arguments joined with blanks (QuakeSpasm's from argv[0] on,
// the 1996 engine's from argv[1]), a '+' anywhere starting a command that
// runs to the next '+' or, in the 1996 engine, the next '-', in QuakeSpasm
// the next '-' at a word's start. ConsoleCommands reads the text.
std::string CommandLineText(const std::vector<std::string>& argv, Console console);

// The value that "name" sets from its command: the one word after it, or
// with more words the rest of the command; "" when it has none.
std::string NameValue(const ConsoleCommand& command);

// The value that a variable such as "hostname" is set to: the word after it;
// "" when there is none (the console then only shows the variable).
std::string VariableValue(const ConsoleCommand& command);

}  // namespace kr::test
