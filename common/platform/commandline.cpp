// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/commandline.h"
#include "platform/files.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <cctype>
#include <string_view>

namespace kr::platform {

namespace {

// The span is half-open and includes the quotes that text lacks: in the line "a b" c, quotes as
// shown, the first word has the text a b with begin 0 and end 5, the second begin 6 and end 7.
struct Word {
    std::string text;       // quotes removed
    std::size_t begin = 0;  // its span in the command line
    std::size_t end = 0;
};

// A quote only switches grouping on or off, also in the middle of a word, and nothing escapes it:
// a backslash is an ordinary character, as Windows paths need. Runs of blanks make no empty words,
// and an unclosed quote takes the rest of the line into its word.
std::vector<Word> SplitWords(const std::string& commandLine) {
    std::vector<Word> words;
    Word word;
    bool inWord = false, quoted = false;
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) {
                word.end = i;
                words.push_back(word);
            }
            word = {};
            inWord = false;
            continue;
        }
        if (!inWord) word.begin = i;
        inWord = true;  // "" is an empty word
        if (c == '"') quoted = !quoted;
        else word.text += c;
    }
    // The last word has no blank after it to end it in the loop.
    if (inWord) {
        word.end = commandLine.size();
        words.push_back(word);
    }
    return words;
}

std::string WithoutQuotes(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    return text;
}

// A word as a shell reads it back: as it stands when it holds only characters
// that a shell takes literally, else in single quotes.
std::string ShellWord(const std::string& word) {
    // The parameter is unsigned because std::isalnum is undefined for negative values, which a
    // plain char above 127 can have.
    const auto literal = [](unsigned char c) {
        return std::isalnum(c) != 0 ||
               std::string_view("_@%+=:,./-").find(static_cast<char>(c)) != std::string_view::npos;
    };
    // An empty word has to become '' or the shell would drop it.
    if (!word.empty() && std::all_of(word.begin(), word.end(), literal)) return word;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote closes them, stands escaped, and
    // opens them again: it's becomes 'it'\''s'.
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool IsVariableName(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])) != 0) return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) != 0 || c == '_'; });
}

}  // namespace

// A line of n words gives n readings, an empty one none. My Quake -x gives "My" with two
// arguments, "My Quake" with "-x", and "My Quake -x" with none.
std::vector<CommandLineReading> CommandLineReadings(const std::string& commandLine) {
    const std::vector<Word> words = SplitWords(commandLine);
    std::vector<CommandLineReading> readings;
    for (std::size_t count = 1; count <= words.size(); ++count) {
        CommandLineReading reading;
        // The first words with the blanks between them as they stand.
        reading.program =
            count == 1 ? words[0].text
                       : WithoutQuotes(commandLine.substr(words[0].begin, words[count - 1].end - words[0].begin));
        for (std::size_t i = count; i < words.size(); ++i) reading.arguments.push_back(words[i].text);
        readings.push_back(std::move(reading));
    }
    return readings;
}

std::vector<std::string> CommandLineWords(const std::string& text) {
    std::vector<std::string> words;
    for (Word& word : SplitWords(text)) words.push_back(std::move(word.text));
    return words;
}

LaunchWrapper ReadLaunchWrapper(const std::string& prefix, const std::string& environment) {
    return {CommandLineWords(prefix), CommandLineWords(environment)};
}

// The pointer leads into wrapper.environment, so it is valid only while that wrapper lives and its
// list is unchanged.
const std::string* BadEnvironmentWord(const LaunchWrapper& wrapper) {
    for (const std::string& word : wrapper.environment) {
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos || !IsVariableName(std::string_view(word).substr(0, equals))) return &word;
    }
    return nullptr;
}

std::string WrappedCommandLine(const LaunchWrapper& wrapper, const std::string& commandLine) {
    std::string line;
    for (const std::string& word : wrapper.environment) {
        // The first '=' ends the name, so A=b=c sets A to "b=c".
        const std::size_t equals = word.find('=');
        const bool variable = equals != std::string::npos && IsVariableName(std::string_view(word).substr(0, equals));
        // A word that is no NAME=value is not refused here but quoted whole; BadEnvironmentWord is
        // the check for it.
        line += (variable ? word.substr(0, equals + 1) + ShellWord(word.substr(equals + 1)) : ShellWord(word)) + " ";
    }
    for (const std::string& word : wrapper.prefix) line += ShellWord(word) + " ";
    return line + commandLine;
}

std::optional<ProgramWords> ProgramWordsOf(const std::string& commandLine, const FindsProgramFile& find) {
    for (CommandLineReading& reading : CommandLineReadings(commandLine)) {
        std::string program = find(reading.program);
        if (program.empty()) continue;
        // The words begin with the name as the command line gives it, while program holds the file
        // that find returned for it; the two can differ.
        std::vector<std::string> words{std::move(reading.program)};
        words.insert(words.end(), reading.arguments.begin(), reading.arguments.end());
        return ProgramWords{std::move(program), std::move(words)};
    }
    return std::nullopt;
}

// The path is made whole by text alone: "." and ".." are folded without following links, and the
// file need not exist. The result depends on the current directory at the time of the call. On an
// error the name comes back as given.
std::string WholeProgramPath(const std::string& programFile) {
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(FilePath(programFile), error);
    return error ? programFile : PathText(whole.lexically_normal());
}

std::optional<ProgramWords> WrappedWords(ProgramWords inner, const std::vector<std::string>& prefix,
                                         const FindsProgramFile& find) {
    if (prefix.empty()) return inner;
    std::string first = find(prefix.front());
    if (first.empty()) return std::nullopt;
    std::vector<std::string> words = prefix;
    words.push_back(WholeProgramPath(inner.program));
    // inner.words must hold at least one word, as those from ProgramWordsOf do. With the prefix
    // wrap -v, the words quake -game x and the file /opt/q/quake, the result is wrap -v
    // /opt/q/quake -game x.
    words.insert(words.end(), inner.words.begin() + 1, inner.words.end());
    return ProgramWords{std::move(first), std::move(words)};
}

}  // namespace kr::platform
