// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/commandline.h"

#include <algorithm>

namespace kr::platform {

namespace {

struct Word {
    std::string text;       // quotes removed
    std::size_t begin = 0;  // its span in the command line
    std::size_t end = 0;
};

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

}  // namespace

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

}  // namespace kr::platform
