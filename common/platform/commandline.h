// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a command line as the launch reads it: words split at blanks, double
// quotes grouping them, and the ways the first words can name the program.
// Text alone, the same on every system.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kr::platform {

// The ways a command line names its program, in the order a start tries them
// (as Windows does): the first word; then, when no such program exists, the
// first two words with the blanks between them ("My Quake"), and so on. Words
// are split at blanks; double quotes group blanks into one word and are
// removed. The rest of the line is the arguments, one a word.
struct CommandLineReading {
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const CommandLineReading&) const = default;
};
std::vector<CommandLineReading> CommandLineReadings(const std::string& commandLine);

// What a start runs: the program's file and the words it is given (the first
// one as the command line names the program).
struct ProgramWords {
    std::string program;
    std::vector<std::string> words;
};

// Gives the file of a program name, "" when there is none (each system's own
// lookup).
using FindsProgramFile = std::function<std::string(const std::string& name)>;

// The first reading of CommandLineReadings whose program find names; nullopt
// when none does.
std::optional<ProgramWords> ProgramWordsOf(const std::string& commandLine, const FindsProgramFile& find);

// The words inside a wrapper's prefix: the prefix's first word, found by find,
// is the program, then the prefix's words, the inner program by its whole
// path (a wrapper may run it from elsewhere) and the inner words after the
// first. An empty prefix leaves inner as it is; nullopt when the prefix's
// program is not found.
std::optional<ProgramWords> WrappedWords(ProgramWords inner, const std::vector<std::string>& prefix,
                                         const FindsProgramFile& find);

// The word a wrapper is given for a program's file: its whole path, from the
// current directory ("./quake" in "/home/p/Quake": "/home/p/Quake/quake").
std::string WholeProgramPath(const std::string& programFile);

// grouping and removed.
std::vector<std::string> CommandLineWords(const std::string& text);

// What a launch puts around the game's own command line: words before it (a
// wrapper such as "gamemoderun mangohud", whose first word is the program
// started) and variables added to the environment ("NAME=value" words).
struct LaunchWrapper {
    std::vector<std::string> prefix;
    std::vector<std::string> environment;
    bool operator==(const LaunchWrapper&) const = default;
};

// The wrapper of a configuration's prefix and environment texts, each split
// as a command line is.
LaunchWrapper ReadLaunchWrapper(const std::string& prefix, const std::string& environment);

// The first environment word that is no NAME=value (a name of letters, digits
// and '_', not beginning with a digit), or nullptr.
const std::string* BadEnvironmentWord(const LaunchWrapper& wrapper);

// The launch as a shell would read it: the variables, the prefix's words, then
// the game's command line as it stands. A word that a shell would read
// otherwise is put in single quotes (a variable's value alone, so that the
// shell still takes it for a variable).
std::string WrappedCommandLine(const LaunchWrapper& wrapper, const std::string& commandLine);

}  // namespace kr::platform
