// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopEntry.h"

#include "ConfigNames.h"
#include "text.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace kr {

// Composes the desktop entry that starts a configuration, and its file name, and reads such values
// back. An Exec line has two layers: ExecValue quotes the arguments and joins them, then escapes
// the whole line, and ExecProgram undoes the layers in reverse. ShortcutEntry passes the name in
// the form of ShownForEntry, which NameForLaunchArgument can match to the stored name again. In a
// value only a leading blank becomes "\s"; later ones stay.
std::string EscapeEntryValue(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case ' ':
            out += i == 0 ? "\\s" : " ";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string QuoteExecArgument(const std::string& argument) {
    // The percent sign is missing here because it is doubled below with or without quotes.
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    // An empty argument needs the quotes, or it would vanish from the line.
    const bool quote = argument.empty() || argument.find_first_of(reserved) != std::string::npos;
    std::string out;
    if (quote) out += '"';
    for (const char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        out += c;
        // A single % would begin a field code of the Exec key, so "100%" is written "100%%".
        if (c == '%') out += '%';
    }
    if (quote) out += '"';
    return out;
}

std::string ExecValue(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& argument : arguments) {
        // Even an empty argument adds two quotes, so the line is empty only before the first one.
        if (!line.empty()) line += ' ';
        line += QuoteExecArgument(argument);
    }
    // Comes after the quoting, so a backslash in an argument is doubled twice: "a\b" ends up with
    // four backslashes.
    return EscapeEntryValue(line);
}

std::string ExecProgram(const std::string& execValue) {
    std::string line;  // the value's escapes undone
    for (std::size_t i = 0; i < execValue.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (execValue[i] != '\\' || i + 1 == execValue.size()) {
            line += execValue[i];
            continue;
        }
        const char next = execValue[++i];
        // After a backslash any other character stands for itself, which also turns a double
        // backslash into one.
        line += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
    }
    std::size_t i = line.find_first_not_of(' ');
    if (i == std::string::npos) return "";
    std::string program;
    if (line[i] == '"') {
        // Ends at the closing quote, or at the end of the line if there is none; an escaped quote
        // is skipped over and kept.
        for (++i; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            program += line[i];
        }
    } else {
        // Without a later blank, find gives npos and the length is still large enough for substr
        // to take the rest.
        program = line.substr(i, line.find(' ', i) - i);
    }
    std::string unpercented;  // %% stands for one %
    for (std::size_t k = 0; k < program.size(); ++k) {
        unpercented += program[k];
        if (program[k] == '%' && k + 1 < program.size() && program[k + 1] == '%') ++k;
    }
    return unpercented;
}

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// FNV-1a, 32 bits.
std::uint32_t Hash(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        // The cast gives bytes from 0x80 up the same hash whether char is signed or not.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

constexpr std::size_t MaxWrittenName = 96;  // bytes of the escaped name in a file name

}  // namespace

// Letters a to z and digits stay, other bytes become "_" and two hex digits: "My Map" gives
// "my_20map". The underscore is itself escaped, as "_5f", so it cannot be mistaken for the start
// of an escape. Names that differ only in ASCII case share one file name.
std::string ShortcutFileName(const std::string& configName) {
    std::string lower, written;
    for (const char c : configName) {
        const char l = LowerAscii(c);
        lower += l;
        const auto byte = static_cast<unsigned char>(l);
        if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) {
            written += l;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "_%02x", byte);
            written += hex;
        }
    }
    if (written.size() > MaxWrittenName) {
        // Cut before an escape, never inside one; "-" never occurs in the escaped form.
        std::size_t cut = MaxWrittenName - 8;
        // An escape has three bytes. With the cut at 88, a "_" at 87 would lose both digits and
        // one at 86 its second, so the cut moves back to just before it.
        if (written[cut - 1] == '_') cut -= 1;
        else if (written[cut - 2] == '_') cut -= 2;
        char hash[10];
        // The hash covers the whole lower-case name, so long names that share their beginning
        // still get different endings, barring a collision.
        std::snprintf(hash, sizeof hash, "-%08x", static_cast<unsigned>(Hash(lower)));
        written = written.substr(0, cut) + hash;
    }
    return "kestrune-configuration-" + written + ".desktop";
}

// Keeps printable ASCII and valid UTF-8 sequences and writes the bytes of anything else as "\x"
// and two hex digits, so a line break becomes "\x0a" and the entry stays valid text.
std::string ShownForEntry(const std::string& name) {
    std::string shown;
    for (const std::string_view character : Characters(name)) {
        const auto lead = static_cast<unsigned char>(character[0]);
        const bool shownAsItIs = character.size() == 1 ? lead >= 0x20 && lead < 0x7F : IsUtf8(std::string(character));
        if (shownAsItIs) {
            shown += character;
            continue;
        }
        for (const char c : character) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
            shown += hex;
        }
    }
    return shown;
}

std::string NameForLaunchArgument(const std::vector<std::string>& storedNames, const std::string& launchArgument) {
    // The whole list is first searched for the name itself, so an exact match wins over an earlier
    // name whose shown form is the same.
    for (const std::string& stored : storedNames)
        if (SameName(stored, launchArgument)) return stored;
    for (const std::string& stored : storedNames)
        if (SameName(ShownForEntry(stored), launchArgument)) return stored;
    return "";
}

std::string ShortcutEntry(const std::string& program, const std::string& configName) {
    const std::string shown = ShownForEntry(configName);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.4\n"
           "Name=" +
           EscapeEntryValue("Quake: " + shown) +
           "\n"
           "Comment=" +
           EscapeEntryValue("Starts the game with the Kestrune configuration " + shown) +
           "\n"
           "TryExec=" +
           EscapeEntryValue(program) +
           "\n"
           "Exec=" +
           ExecValue({program, "--launch", shown}) +
           "\n"
           "Icon=net.ondrevik.Kestrune\n"
           "Terminal=false\n"
           "Categories=Game;ActionGame;\n";
}

// Walks the text by lead bytes, each of which gives the sequence's length and the top bits of its
// code. An empty text passes.
bool IsUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        unsigned int code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            // Reached by a continuation byte without a lead, by C0 and C1, which could only begin
            // overlong forms, and by F5 and up, which lie past U+10FFFF.
            return false;
        }
        // The sequence would run past the end of the text.
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 gives 3 * 64 + 41 = 233, U+00E9.
            code = (code << 6) | (next & 0x3F);
        }
        // No overlong forms, no surrogates, nothing past U+10FFFF.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

}  // namespace kr
