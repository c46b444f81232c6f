// SPDX-License-Identifier: GPL-3.0-or-later
#include "ConsoleWords.h"

#include "platform/flatpak.h"
#include "text.h"

#include <algorithm>
#include <array>

namespace kr {

namespace {

// The engines, by the start of their file name in lower case, that end a
// command at any '-': tyr-quake (and tyr-glquake) and id's own programs.
constexpr std::array<const char*, 3> AnyDashEngines = {"tyr-", "winquake", "glquake"};

bool StartsWithOneOf(const std::string& lowerName, const auto& starts) {
    return std::any_of(starts.begin(), starts.end(),
                       [&lowerName](const char* start) { return lowerName.starts_with(start); });
}

// The file name of a game executable: after its last '/' or '\'.
std::string FileNameOf(const std::string& gameExe) {
    const std::size_t slash = gameExe.find_last_of("/\\");
    return slash == std::string::npos ? gameExe : gameExe.substr(slash + 1);
}

bool HasWordStartingWithDash(const std::string& value) {
    return value.starts_with('-') || value.find(" -") != std::string::npos;
}

}  // namespace

CommandLineRule CommandLineRuleOf(const std::string& gameExe) {
    // The engines there are as Flatpaks (QuakeSpasm, vkQuake, Ironwail,
    // ezQuake) all end a command only at a word's start.
    if (!platform::FlatpakAppOf(gameExe).empty()) return CommandLineRule::DashAfterBlank;
    return StartsWithOneOf(AsciiLower(FileNameOf(gameExe)), AnyDashEngines) ? CommandLineRule::AnyDash
                                                                            : CommandLineRule::DashAfterBlank;
}

std::string WordFault(const std::string& value, WordPlace place, CommandLineRule rule) {
    if (value.find('"') != std::string::npos) return "holds a double quote, which no command line can pass to the game";
    if (place == WordPlace::Program) {
        // Only the engines whose console text begins with their own path read it.
        if (rule == CommandLineRule::DashAfterBlank && value.find('+') != std::string::npos)
            return "holds a '+', which the engine reads as the start of a console command";
        return {};
    }
    if (value.find('+') != std::string::npos)
        return "holds a '+', which the game reads as the start of a console command of its own";
    if (place == WordPlace::Option) return {};

    for (const char c : value) {
        if (c == '\n' || c == '\r') return "holds a line break, which ends the console command";
        if (static_cast<unsigned char>(c) >= 0x80)
            return "holds a letter beyond ASCII, which the console reads as a blank between two words";
        if (c == ' ' && place == WordPlace::CommandArgument)
            return "holds a blank, which cuts it into two words of the console command";
        if (static_cast<unsigned char>(c) < ' ') return "holds a control character, which cuts the console command";
    }
    if (value.find(';') != std::string::npos) return "holds a ';', which ends the console command and starts another";
    if (value.starts_with("//") || value.find(" //") != std::string::npos)
        return "holds a word beginning with \"//\", which the console reads as the start of a comment";
    if (HasWordStartingWithDash(value)) return "holds a word beginning with '-', which ends the console command";
    if (value.find_first_of("{}()'") != std::string::npos)
        return "holds one of { } ( ) ', which the console reads as a word of its own";
    if (rule == CommandLineRule::AnyDash) {
        if (value.find('-') != std::string::npos)
            return "holds a '-', which ends the console command in this engine (tyr-quake and id's engines "
                   "of 1996 end a command at any '-'; QuakeSpasm, vkQuake, Ironwail and DarkPlaces take it "
                   "inside a word)";
        if (value.find(':') != std::string::npos)
            return "holds a ':', which the console of this engine reads as a word of its own";
    }
    return {};
}

std::string WordFaultText(const std::string& what, const std::string& value, const std::string& fault) {
    return "The " + what + " \"" + value + "\" " + fault;
}

}  // namespace kr
