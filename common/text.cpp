// SPDX-License-Identifier: GPL-3.0-or-later
#include "text.h"

#include <climits>

namespace kr {

int StrToInt(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t firstDigit = i;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Stopping here keeps value far from overflowing, however many digits follow. One past
        // INT_MAX gets through because -2147483648 needs it; without the minus the fits test
        // rejects it.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    const bool fits = negative ? value <= static_cast<long long>(INT_MAX) + 1 : value <= INT_MAX;
    // Without a digit (empty text, blanks, a lone sign) i stays at firstDigit; a stray character
    // or a trailing blank, as in "12 ", leaves it short of the end.
    if (i == firstDigit || i != text.size() || !fits) throw Error("'" + text + "' is not a valid integer value");
    return static_cast<int>(negative ? -value : value);
}

std::string ErrorReportText(const std::string& what) {
    if (!what.empty() && what.back() == '.') return what;
    return what + ".";
}

std::vector<std::string> SplitNonEmpty(const std::string& s, std::string_view separators) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : s) {
        if (separators.find(c) == std::string_view::npos) {
            part += c;
        } else if (!part.empty()) {
            // The move leaves part with unspecified content, so it must be cleared before the next
            // part is gathered.
            parts.push_back(std::move(part));
            part.clear();
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

std::string IntToStr(long long value) { return std::to_string(value); }

std::string Copy(const std::string& s, int index, int count) {
    if (index < 1) index = 1;
    if (count <= 0 || s.empty() || static_cast<std::size_t>(index) > s.size()) return {};
    // Raising the index does not shorten the count: "hello" from 0 for 2 gives "he".
    return s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
}

std::string CutBytes(const std::string& s, std::size_t maxBytes) {
    if (s.size() <= maxBytes) return s;
    // A UTF-8 sequence is at most four bytes: look back at most three for the
    // lead byte of a sequence that the cut would split. Bytes that are not
    // UTF-8 are cut where they stand.
    auto continuation = [&](std::size_t i) { return (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; };
    std::size_t end = maxBytes;
    // s[end] is the first byte dropped; it exists because s is longer than maxBytes. For 61 C3 A9
    // cut at 2, end steps back from A9 to C3 and only 61 is kept.
    for (int back = 0; back < 3 && end > 0 && continuation(end); ++back) --end;
    // When the walk back meets no lead byte, the whole maxBytes are kept.
    if (continuation(end) || static_cast<unsigned char>(s[end]) < 0xC0) end = maxBytes;
    return s.substr(0, end);
}

std::vector<std::string_view> Characters(std::string_view s) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // The length of the sequence that a lead byte begins; 1 for any other byte.
    auto sequenceLength = [](unsigned char lead) -> std::size_t {
        if (lead >= 0xC2 && lead <= 0xDF) return 2;
        if (lead >= 0xE0 && lead <= 0xEF) return 3;
        if (lead >= 0xF0 && lead <= 0xF4) return 4;
        return 1;
    };
    std::vector<std::string_view> characters;
    characters.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t size = sequenceLength(byte(i));
        if (i + size > s.size()) size = 1;
        // Setting size to 1 also ends this loop: C3 41 becomes two characters of one byte each.
        for (std::size_t k = 1; k < size; ++k)
            if ((byte(i + k) & 0xC0) != 0x80) size = 1;
        // The views point into the bytes of s, so they are valid only while those bytes are.
        characters.push_back(s.substr(i, size));
        i += size;
    }
    return characters;
}

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace kr
