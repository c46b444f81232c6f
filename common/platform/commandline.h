// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a command line as the launch reads it: words split at blanks, double
// quotes grouping them, and the ways the first words can name the program.
// Text alone, the same on every system.
#pragma once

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

}  // namespace kr::platform
