// SPDX-License-Identifier: GPL-3.0-or-later
// What the engines make of the words of their command line. Each joins its
// arguments with blanks and runs what follows a '+' as a console command, up
// to the next '+' or, depending on the engine, the next '-': a value that the
// command line carries (a patch directory, a map's, a demo's or a server's
// name) must neither start a command of its own nor end or split the command
// it belongs to. This unit holds the one rule that every composed value is
// checked by; the launch, the choosers and the fields all ask it.
//
// How the engines read it:
// - the 1996 engine and tyr-quake: a '+' anywhere, even inside a word, starts
//   a command, which ends at the next '+' or '-' anywhere ("+map my-map" runs
//   "map my"); the program's own path is not read;
// - QuakeSpasm, vkQuake and Ironwail: a '+' anywhere starts a command, a '-'
//   ends it only at a word's start ("+map my-map" runs "map my-map"); their
//   text begins with the program's own path;
// - DarkPlaces reads word by word: a word beginning with '+' starts a command,
//   one beginning with '+' or '-' ends it;
// - in all of them the command's text is then read as a console line: a ';'
//   or a line break starts another command, a word beginning with "//" a
//   comment, a blank (or any byte beyond ASCII, read as a signed character)
//   separates the command's words, and each of { } ( ) ' is a word of its own
//   (and ':' in the 1996 engine).
// An engine not named here (fteqw, ezquake, a program of the game folder such
// as Debian's "quake", which runs the engine chosen on the system) is taken
// to end a command only at a '-' beginning a word: for it the values that
// would start or split a command are refused, and a '-' inside a word that it
// might still cut there at worst gives the command a wrong value ("map my"),
// which the engine says it cannot find.
#pragma once

#include <string>

namespace kr {

enum class CommandLineRule {
    AnyDash,         // a '-' anywhere ends a command: tyr-quake, id's winquake and glquake
    DashAfterBlank,  // only a '-' at a word's start does: QuakeSpasm, vkQuake, Ironwail, DarkPlaces, others
};

// The rule of the engine that a game executable as stored names (a command
// name, a full path, "flatpak run APP-ID"), by its file name.
CommandLineRule CommandLineRuleOf(const std::string& gameExe);

// Where a value stands on the command line.
enum class WordPlace {
    Program,          // the engine's own path, the first word
    Option,           // the value of an option: "-game DIR"
    CommandArgument,  // one word of a console command: "+playdemo NAME", "+connect HOST"
    CommandWords,     // words of a console command, separated by blanks: "+map START E1M1"
};

// Why value cannot reach the engine as it stands at place, as the end of a
// sentence that begins with the value ("holds a '+', which starts a console
// command of its own"); empty when it can. A double quote is refused
// everywhere: the launch's splitting has no escape for it.
std::string WordFault(const std::string& value, WordPlace place, CommandLineRule rule);

// The message for a value that WordFault refuses: "The <what> "<value>" <fault>."
std::string WordFaultText(const std::string& what, const std::string& value, const std::string& fault);

}  // namespace kr
