// SPDX-License-Identifier: GPL-3.0-or-later
#include "names.h"

#include <cwctype>

#ifdef _WIN32
#include <windows.h>
#else
#include <clocale>
#include <locale.h>
#endif

namespace kr::store {

namespace {

// The code point of the valid UTF-8 sequence at s[i] and its length; length 0
// when the bytes there are not one (overlong forms and surrogates included).
std::pair<char32_t, std::size_t> DecodeAt(const std::string& s, std::size_t i) {
    // The caller keeps i below the size of s, since the lead byte is read without a check.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return {lead, 1};
    std::size_t length;
    char32_t cp;
    char32_t min;
    if ((lead & 0xE0) == 0xC0) {
        // min is the smallest code point that needs this length. The bytes C0 80 decode to 0,
        // which is below 0x80, so the last check refuses them as overlong.
        length = 2, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return {0, 0};
    }
    // Must come before the loop: a sequence cut off by the end of the text is refused here, so the
    // loop stays inside s.
    if (i + length > s.size()) return {0, 0};
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {cp, length};
}

// Surrogates are not refused here, unlike in DecodeAt: FromUtf16 relies on this to write a lone
// one as three bytes. 0xE9 gives C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

#ifndef _WIN32
// Lower case of one code unit by the Unicode tables, whatever the user's locale.
char16_t Lower(char16_t u) {
    if (u < 0x80) return (u >= 'A' && u <= 'Z') ? static_cast<char16_t>(u - 'A' + 'a') : u;
    // Half of a pair has no case of its own, and the units that stand for invalid bytes must stay
    // as they are. Letters above 0xFFFF are therefore compared exactly.
    if (IsHigh(u) || IsLow(u)) return u;
    // Made once, at the first non-ASCII letter, and kept for the run. If the system lacks this
    // locale, only A to Z are folded.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!unicode) return u;
    const wint_t lower = towlower_l(static_cast<wint_t>(u), unicode);
    return lower <= 0xFFFF ? static_cast<char16_t>(lower) : u;
}
#else
// The system's own case mapping of every letter (the C library's towlower maps
// only A to Z in its "C" locale, while the registry folds every letter).
char16_t Lower(char16_t u) {
    if (IsHigh(u) || IsLow(u)) return u;
    wchar_t in = static_cast<wchar_t>(u), out = in;
    // A result other than 1 means that no single unit was written, so the letter stays as it is.
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, &in, 1, &out, 1, nullptr, nullptr, 0) != 1) return u;
    return static_cast<char16_t>(out);
}
#endif

}  // namespace

std::u16string ToUtf16(const std::string& bytes) {
    std::u16string out;
    // Enough for the whole result: no sequence gives more units than it has bytes.
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto [cp, length] = DecodeAt(bytes, i);
        if (length == 0) {
            // ASCII always decodes, so the byte is at least 0x80 and the unit lies in 0xDC80 to
            // 0xDCFF. Only this byte is skipped; decoding resumes at the next one.
            out += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 after the subtraction, giving 0xD83D and 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += length;
    }
    return out;
}

std::string FromUtf16(const std::u16string& units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        // Both halves are consumed together, or a low half in 0xDC80 to 0xDCFF would be taken for
        // an escaped byte. ToUtf16 writes a high unit only with its low one, so its escaped bytes
        // never pair up here.
        if (IsHigh(u) && i + 1 < units.size() && IsLow(units[i + 1])) {
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xDC80 && u <= 0xDCFF) {
            out += static_cast<char>(u - 0xDC00);  // a byte that was not UTF-8
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

std::u16string FoldedName(const std::string& name) {
    std::u16string folded = ToUtf16(name);
    // Folding unit by unit keeps the length: "É" (C3 89) becomes 0x00C9, then 0x00E9, the same as
    // "é".
    for (char16_t& u : folded) u = Lower(u);
    return folded;
}

}  // namespace kr::store
