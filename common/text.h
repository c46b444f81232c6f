// SPDX-License-Identifier: GPL-3.0-or-later
// Small text helpers shared by both programs. Texts are bytes in the system's
// code page (UTF-8 on Linux); lengths and positions count bytes.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kr {

// An error that a handler does not catch itself; the general error report shows its text.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Strict decimal conversion: optional leading blanks, an optional sign, decimal
// digits and nothing else; the result must fit a 32-bit integer. Throws kr::Error
// naming the text otherwise.
int StrToInt(const std::string& text);

// Decimal text of a number ("-1", "0", "42").
std::string IntToStr(long long value);

// The run of at most count bytes of s that begins at 1-based position index.
// A position below 1 counts as 1; a position past the end, an empty s or a
// negative count give the empty text; a count past the end is cut there.
std::string Copy(const std::string& s, int index, int count);

// s cut to at most maxBytes bytes, never in the middle of a UTF-8 sequence.
std::string CutBytes(const std::string& s, std::size_t maxBytes);

// The characters of s: each well-formed UTF-8 sequence is one, and so is
// every other byte (ASCII, or a byte that begins no sequence).
std::vector<std::string_view> Characters(std::string_view s);

// The text of the general error report: the error's text with a full stop
// added when it does not end in one.
std::string ErrorReportText(const std::string& what);

// The non-empty parts of s between any of the separator characters
// ("a\\b//c" split at "\\/" gives a, b, c).
std::vector<std::string> SplitNonEmpty(const std::string& s, std::string_view separators);

// The text with A to Z in lower case and every other byte as it is: the
// engines' and archives' letter case, whatever the locale (a UTF-8 name keeps
// its bytes).
std::string AsciiLower(std::string_view text);

// The longest texts that pass through the system's fixed 255-byte buffers.
inline constexpr std::size_t MaxSystemText = 254;

}  // namespace kr
