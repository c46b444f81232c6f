// SPDX-License-Identifier: GPL-3.0-or-later
#include "QuakeConsole.h"

#include <optional>
#include <string_view>

namespace kr::test {

namespace {

// The engines compare signed characters with the blank: bytes above 127 are
// blanks to them.
bool Blank(char c) { return static_cast<signed char>(c) <= ' '; }

// Quake1996 splits "a:b" into three words, while QuakeSpasm keeps it as one.
bool OwnWord(char c, Console console) {
    return std::string_view(console == Console::Quake1996 ? "{})(':" : "{})('").find(c) != std::string_view::npos;
}

// The next word of a command from at, comments skipped; nullopt at its end.
std::optional<std::string> NextWord(const std::string& command, std::size_t& at, Console console) {
    // Gives NUL past the end, so a '/' as the last byte is an ordinary word.
    const auto next = [&command](std::size_t i) { return i + 1 < command.size() ? command[i + 1] : '\0'; };
    // Repeats because blanks and further comments can follow a skipped comment.
    for (;;) {
        while (at < command.size() && Blank(command[at])) ++at;
        if (at >= command.size()) return std::nullopt;
        if (command[at] == '/' && next(at) == '/') {
            at = command.size();  // a command holds no line feed: the comment runs to its end
        } else if (console == Console::QuakeSpasm && command[at] == '/' && next(at) == '*') {
            const std::size_t end = command.find("*/", at + 2);
            at = end == std::string::npos ? command.size() : end + 2;
        } else {
            break;
        }
    }
    std::string word;
    // Blanks, comment signs and single-character words lose their meaning inside quotes. An empty
    // pair gives an empty word, which differs from the nullopt at the end.
    if (command[at] == '"') {
        for (++at; at < command.size() && command[at] != '"'; ++at) word += command[at];
        if (at < command.size()) ++at;  // the closing quote
        return word;
    }
    if (OwnWord(command[at], console)) return std::string(1, command[at++]);
    // Quotes and comment signs count at a word's start alone: "a//b" stays one word.
    do {
        word += command[at++];
    } while (at < command.size() && !Blank(command[at]) && !OwnWord(command[at], console));
    return word;
}

ConsoleCommand Words(const std::string& command, Console console) {
    ConsoleCommand out;
    std::size_t at = 0;
    for (;;) {
        while (at < command.size() && Blank(command[at])) ++at;
        if (at >= command.size()) break;
        // Must come before NextWord moves the position. The text is kept raw: for name "a b" c it
        // is "a b" c, quotes included.
        if (out.words.size() == 1) out.rest = command.substr(at);
        std::optional<std::string> word = NextWord(command, at, console);
        if (!word) break;
        out.words.push_back(std::move(*word));
    }
    return out;
}

}  // namespace

std::vector<ConsoleCommand> ConsoleCommands(const std::string& text, Console console) {
    const std::string script = text.substr(0, text.find('\0'));
    std::vector<ConsoleCommand> commands;
    for (std::size_t begin = 0;;) {
        std::size_t end = begin;
        // The count starts anew with each command, and a line feed cuts even inside open quotes.
        // So a "b;c";d gives two commands, split at the second semicolon.
        int quotes = 0;
        for (; end < script.size(); ++end) {
            if (script[end] == '"') ++quotes;
            if ((quotes % 2 == 0 && script[end] == ';') || script[end] == '\n') break;
        }
        ConsoleCommand command = Words(script.substr(begin, end - begin), console);
        if (!command.words.empty()) commands.push_back(std::move(command));
        if (end >= script.size()) return commands;
        begin = end + 1;
    }
}

std::string CommandLineText(const std::vector<std::string>& argv, Console console) {
    std::string line;
    for (std::size_t i = console == Console::QuakeSpasm ? 0 : 1; i < argv.size(); ++i) {
        if (!line.empty()) line += ' ';
        line += argv[i];
    }
    std::string text;
    bool inCommand = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '+') {
            // QuakeSpasm puts "; " over the last byte before it (the blank
            // before the '+', or the command's own last letter); the 1996
            // engine ends each command with a line feed.
            if (console == Console::QuakeSpasm && !text.empty()) {
                // With "+map e1m1 +skill 2" the blank before the second '+' is overwritten, giving
                // "map e1m1; skill 2".
                text.back() = ';';
                text += ' ';
            } else if (console == Console::Quake1996 && inCommand) {
                text += '\n';
            }
            inCommand = true;
        } else if (c == '-' && (console == Console::Quake1996 || i == 0 || line[i - 1] == ' ')) {
            // Here a '-' inside a word also ends the command: "+map a-b" leaves "map a" and a line
            // feed, and the "b" is dropped.
            if (console == Console::Quake1996 && inCommand) text += '\n';
            inCommand = false;
        } else if (inCommand) {
            text += c;
        }
    }
    return text;
}

std::string NameValue(const ConsoleCommand& command) {
    if (command.words.size() < 2) return {};
    // One quoted word loses its quotes, but with more words the raw rest keeps them: name "a" b
    // gives "a" b.
    return command.words.size() == 2 ? command.words[1] : command.rest;
}

std::string VariableValue(const ConsoleCommand& command) {
    return command.words.size() < 2 ? std::string() : command.words[1];
}

}  // namespace kr::test
