// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the console script from arbitrary player and server names and reads
// it back as the game's console does (tests/support/QuakeConsole, both the
// console of 1996 and QuakeSpasm's): every line must be one command, the one
// it begins with, and the names must reach their commands whole. The same
// bytes, as a patch directory, maps, a demo or a server's address, go on the
// composed command line: one that the launch lets pass (UnpassableValue) must
// give the engine, read as it reads its command line, exactly the commands it
// is meant for. Any difference ends the run with the case that shows it.
#include "Composer.h"
#include "GameExecFile.h"
#include "QuakeConsole.h"
#include "StoredCommand.h"
#include "platform/commandline.h"

#include "FuzzDriver.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using kr::test::Console;

// What the game should get: the text with its line breaks and NULs as blanks
// and its double quotes dropped.
std::string Expected(const std::string& name) {
    std::string out;
    for (const char c : name) {
        if (c == '"') continue;
        out += c == '\n' || c == '\r' || c == '\0' ? ' ' : c;
    }
    return out;
}

// The console drops the blanks (bytes up to 32) at the ends of the name.
std::string Trimmed(const std::string& text) {
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

[[noreturn]] void Fail(const char* what, const std::string& name, const std::string& script) {
    std::fprintf(stderr, "fuzz_script: %s\nname (%zu bytes):", what, name.size());
    for (const char c : name) std::fprintf(stderr, " %02x", static_cast<unsigned char>(c));
    std::fprintf(stderr, "\nscript:\n%s\n", script.c_str());
    std::abort();
}

// The first byte chooses the colours and mouse look, the second where the
// player's name ends and the server's begins; each at most 254 bytes, as the
// settings keep them.
void Exercise(const std::string& bytes) {
    const unsigned flags = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
    const std::string rest = bytes.size() > 2 ? bytes.substr(2) : std::string();
    const std::size_t split = bytes.size() > 1 ? static_cast<unsigned char>(bytes[1]) % (rest.size() + 1) : 0;
    const std::string player = rest.substr(0, split).substr(0, 254);
    const std::string server = rest.substr(split).substr(0, 254);
    const bool mlook = (flags & 1) != 0;

    std::vector<std::string> lines = kr::PlayerLines(player, static_cast<int>(flags % 15) - 1, 13, mlook);
    lines.push_back(kr::ServerLine(server));
    lines.push_back("bind q +jump");  // a line of the user's EXTRA.CFG behind them
    const std::string script = kr::GameExecFileText(lines);
    std::vector<std::string> first = {"name", "color"};
    if (mlook) first.emplace_back("+MLook");
    first.insert(first.end(), {"hostname", "bind"});

    for (const Console console : {Console::Quake1996, Console::QuakeSpasm}) {
        const auto commands = kr::test::ConsoleCommands(script, console);
        if (commands.size() != lines.size())
            Fail("the script runs another number of commands than it has lines", player + "|" + server, script);
        for (std::size_t i = 0; i < commands.size(); ++i) {
            if (commands[i].words.front() != first[i])
                Fail("a line runs another command than it begins with", player + "|" + server, script);
            if (kr::test::ConsoleCommands(lines[i], console).size() != 1)
                Fail("a line is more than one command", player + "|" + server, script);
        }
        if (Trimmed(kr::test::NameValue(commands[0])) != Trimmed(Expected(player)))
            Fail("the player's name does not reach the game whole", player, script);
        if (kr::test::VariableValue(commands[lines.size() - 2]) != Expected(server))
            Fail("the server's name does not reach the game whole", server, script);
        if (commands.back().words != std::vector<std::string>{"bind", "q", "+jump"})
            Fail("the line behind the names changed", player + "|" + server, script);
    }
}

// The words of a text split at blanks, empty ones dropped, as the launch
// splits the maps.
std::vector<std::string> BlankWords(const std::string& text) {
    std::vector<std::string> words;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = std::min(text.find(' ', begin), text.size());
        if (end > begin) words.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return words;
}

// The first byte chooses the engine (QuakeSpasm or tyr-quake, the 1996
// engine's reading) and which value the rest is; at most 64 bytes of it.
void ExerciseCommandLine(const std::string& bytes) {
    const unsigned flags = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]);
    const std::string value = bytes.size() > 1 ? bytes.substr(1, 64) : std::string();
    const Console console = (flags & 1) != 0 ? Console::QuakeSpasm : Console::Quake1996;
    kr::CommandInputs in;
    in.GameExeName = console == Console::QuakeSpasm ? "quakespasm" : "tyr-quake";
    in.SndQuality = "11025";
    in.ResSelect = "0320 x 200";
    in.BPPSelect = "08 bpp";
    in.GameType = 0;
    in.LevelEdit = "start";
    using Words = std::vector<std::string>;
    const Words exec = {"exec", "kr.cfg"};
    std::vector<Words> meant = {exec, {"map", "start"}};
    switch ((flags >> 1) % 4) {
    case 0:
        in.PatchPath = value;
        break;
    case 1:
        in.LevelEdit = value;
        meant = {exec};
        if (!value.empty()) {
            meant.push_back(Words{"map"});
            for (std::string& word : BlankWords(value)) meant.back().push_back(std::move(word));
        }
        break;
    case 2:
        if (value.empty()) return;
        in.PlayDemo = value;
        meant = {exec, {"playdemo", value}};
        break;
    default:
        in.GameType = 1;
        in.IpEdit = value;
        if (kr::ClientAddressOf(value).host.empty()) return;  // "connect" alone: no server to leave for
        meant = {{"connect", kr::ClientAddressOf(value).host}, exec};
        break;
    }
    if (kr::UnpassableValue(in)) return;
    std::string line;
    kr::BuildCommandLine(in, line);
    const std::vector<kr::platform::CommandLineReading> readings = kr::platform::CommandLineReadings(line);
    if (readings.empty()) Fail("the command line names no program", value, line);
    // The system hands each word over as a C string: a NUL ends it.
    std::vector<std::string> argv = {readings.front().program};
    for (const std::string& word : readings.front().arguments) argv.push_back(word.substr(0, word.find('\0')));
    std::vector<Words> commands;
    for (const auto& command : kr::test::ConsoleCommands(kr::test::CommandLineText(argv, console), console))
        commands.push_back(command.words);
    if (commands != meant) Fail("a value the launch lets pass gives the engine other commands", value, line);
}

}  // namespace

int main(int argc, char** argv) {
    const auto seed = [](unsigned char flags, const std::string& player, const std::string& server) {
        return std::string(1, static_cast<char>(flags)) + static_cast<char>(player.size()) + player + server;
    };
    kr::fuzz::Plan plan;
    plan.name = "fuzz_script";
    plan.seeds = {
        seed(1, "Ranger", "Frag Hall"),
        seed(0, "Bob\nquit", "Arena\r\nbind x quit"),
        seed(3, "x;quit", "a\";quit;\""),
        seed(2, "a //b /*c*/", "Bob's (best): {1}"),
        seed(5, "R\xc3\xa4uber \t", " \xff\x80 "),
        seed(4, std::string("a\0quit", 6), "\"\n\";exec x"),
    };
    plan.interesting = {0, '\n', '\r', ';', '"', '/', '*', ' ', '\t', 0x0A3B0A22, 0x2F2F3B0A, 0x80, 0xFF};
    // The command line's seeds: the first byte the engine (odd: QuakeSpasm) and the value's place.
    const auto line = [](unsigned char flags, const std::string& value) {
        return std::string(1, static_cast<char>(flags)) + value;
    };
    plan.seeds.insert(plan.seeds.end(), {line(0, "a+quit"), line(3, "my-map e1m1"), line(2, "x;quit"), line(5, "d-1"),
                                         line(7, "de.quakeservers-united.org:26000"), line(6, "[::1]:26000"),
                                         line(3, "e1m1+echo cut -x //c")});
    plan.interesting.insert(plan.interesting.end(), {'+', '-', ':', '(', '\''});
    const kr::fuzz::Count count = kr::fuzz::Run(argc, argv, plan, [](const std::string& bytes) {
        Exercise(bytes);
        ExerciseCommandLine(bytes);
    });
    std::printf("fuzz_script: %lld cases (%lld cuts of good ones, %lld random), every line one command, the names "
                "whole, every command line passed its commands only, %.1f s\n",
                count.cases, count.cuts, count.cases - count.cuts, count.seconds);
    return 0;
}
