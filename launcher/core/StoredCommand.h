// SPDX-License-Identifier: GPL-3.0-or-later
// What the composer reads, from a configuration's values: the same mapping
// serves the main window (its controls' values) and the command line (the
// values read straight from the settings tree).
#pragma once

#include "Composer.h"
#include "Configuration.h"
#include "platform/commandline.h"

#include <optional>
#include <string>

namespace kr {

// What the composer reads from these values: a list's position becomes the
// item's text ("" outside its list, as a list without selection shows; the
// game type -1).
CommandInputs CommandInputsOf(const Configuration& values);

// The launch's prefix and variables from these inputs.
platform::LaunchWrapper LaunchWrapperOf(const CommandInputs& in);

// What the main window's controls would hold after loading the configuration
// at configKeyPath. A stored index that is no number throws kr::Error naming
// the value and the configuration (the window's loading stops there too).
CommandInputs StoredCommandInputs(const std::string& configKeyPath);

// The name of the stored value whose list has no selection and that the
// command line would need as a number, or empty. BuildCommandLine fails on
// such an input; this says which value is to blame.
std::string UnselectedValue(const CommandInputs& in);

// For such a value, the message naming it with what the configuration at
// configKeyPath stores (StoredIndexProblem); empty when every list the
// command line needs has its choice.
std::string UnselectedValueProblem(const CommandInputs& in, const std::string& configKeyPath);

// A value of the command line that cannot reach the game as the word it is
// meant to be (WordFault): it would start a console command of its own, end
// or split the one it belongs to, or lose a double quote.
struct UnpassableInput {
    std::string valueName;  // the stored value it comes from; "" for a launch's demo
    std::string what;       // what it is, for the player: "patch directory", "map", ...
    std::string value;
    std::string fault;  // WordFault's text
};

// The first value that BuildCommandLine would put on the command line and
// that cannot reach the game (see ConsoleWords.h), by the rule of in's engine;
// nullopt when all can. The launch refuses such a value.
std::optional<UnpassableInput> UnpassableValue(const CommandInputs& in);

// Inside a wrapper the engine is given its whole path as its first word
// (platform::WrappedProgramWord), which the stored text does not show: a game
// folder "Quake+Mods" would start a console command there. That path as an
// unpassable game executable, by the rule of gameExe's engine; nullopt when it
// can reach the engine.
std::optional<UnpassableInput> UnpassableWrappedProgram(const std::string& gameExe, const std::string& programWord);

// "The map "my-map" holds a '-', which ...": the message for such a value.
std::string UnpassableText(const UnpassableInput& input);

}  // namespace kr
