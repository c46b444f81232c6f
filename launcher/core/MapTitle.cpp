// SPDX-License-Identifier: GPL-3.0-or-later
#include "MapTitle.h"

#include <algorithm>
#include <cstring>

namespace kr {

namespace {

constexpr std::size_t HeaderSize = 4 + 15 * 8;  // version and fifteen lumps
// The first entity is read from the lump's start, in steps up to this much;
// a worldspawn larger than that is taken as damaged.
constexpr std::size_t FirstReadSize = 4 * 1024, MaxEntityRead = 1024 * 1024;

std::uint32_t Le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The engine's tokens: quoted strings, the single characters { } ( ) ' :, or
// words up to a blank or one of those; "//" comments run to the line's end.
class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {}
    // The next token; nullopt at the end of the text or in an unclosed quote.
    std::optional<std::string_view> Next() {
        for (;;) {
            while (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) <= ' ') ++at_;
            if (text_.compare(at_, 2, "//") != 0) break;
            while (at_ < text_.size() && text_[at_] != '\n') ++at_;
        }
        if (at_ >= text_.size()) return std::nullopt;
        if (text_[at_] == '"') {
            const std::size_t end = text_.find('"', at_ + 1);
            if (end == std::string_view::npos) return std::nullopt;
            const std::string_view token = text_.substr(at_ + 1, end - at_ - 1);
            at_ = end + 1;
            return token;
        }
        constexpr std::string_view Singles = "{})(':";
        if (Singles.find(text_[at_]) != std::string_view::npos) return text_.substr(at_++, 1);
        const std::size_t start = at_;
        while (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) > ' ' &&
               Singles.find(text_[at_]) == std::string_view::npos)
            ++at_;
        return text_.substr(start, at_ - start);
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// The first entity's message, and whether the entity was whole.
struct FirstEntity {
    bool whole = false;
    std::optional<std::string> message;
};

FirstEntity ParseFirstEntity(std::string_view entities) {
    FirstEntity result;
    Tokens tokens(entities);
    const auto open = tokens.Next();
    if (!open || *open != "{") return result;
    for (;;) {
        auto key = tokens.Next();
        if (!key) return result;
        if (*key == "}") break;
        const auto value = tokens.Next();
        if (!value || *value == "}") return result;
        while (!key->empty() && key->back() == ' ') key->remove_suffix(1);  // as the engine trims keys
        if (*key != "message") continue;
        // The engine turns "\n" into a line break; a backslash before
        // anything else stays a backslash and the character is dropped.
        std::string text;
        for (std::size_t i = 0; i < value->size(); ++i) {
            if ((*value)[i] == '\\' && i + 1 < value->size()) {
                text += (*value)[++i] == 'n' ? '\n' : '\\';
            } else {
                text += (*value)[i];
            }
        }
        result.message = std::move(text);  // the last one counts, as in the engine
    }
    result.whole = true;
    return result;
}

// The plain letter for one character of the game's set (its low seven bits).
// 0 drops it.
char PlainCharacter(unsigned char c) {
    c &= 0x7f;  // the high-bit half is the same set in gold
    if (c >= 0x20 && c < 0x7f) return static_cast<char>(c);
    if (c >= 0x12 && c <= 0x1b) return static_cast<char>('0' + (c - 0x12));  // the gold digits
    switch (c) {
    case '\t':
    case '\n':
    case '\r':
        return ' ';
    case 0x10:
        return '[';
    case 0x11:
        return ']';
    case 0x05:
    case 0x0e:
    case 0x0f:
    case 0x1c:
        return '.';  // dots and bullets
    case 0x1d:
    case 0x1e:
    case 0x1f:
        return '-';  // the pieces of a bar
    default:
        return 0;  // frames, arrows and the rest
    }
}

}  // namespace

std::optional<std::string> WorldspawnMessage(std::string_view entities) {
    FirstEntity first = ParseFirstEntity(entities);
    if (!first.whole) return std::nullopt;
    return first.message;
}

std::string PlainTitle(std::string_view message) {
    std::string plain;
    for (const char raw : message) {
        const char c = PlainCharacter(static_cast<unsigned char>(raw));
        if (c == 0) continue;
        if (c == ' ' && (plain.empty() || plain.back() == ' ')) continue;
        plain += c;
    }
    if (plain.size() > MaxTitleLength) {
        // Cut at the last blank of the allowed length when it is near the end.
        const std::size_t blank = plain.rfind(' ', MaxTitleLength);
        plain.resize(blank != std::string::npos && blank >= MaxTitleLength - 16 ? blank : MaxTitleLength);
    }
    while (!plain.empty() && plain.back() == ' ') plain.pop_back();
    return plain;
}

MapTitleRead ReadMapTitle(const ByteSource& bsp) {
    MapTitleRead result;
    const std::uint64_t size = bsp.Size();
    std::string headerBytes;
    if (size < HeaderSize || !bsp.Read(0, 12, headerBytes)) {
        result.error = "too short for a map header";
        return result;
    }
    const auto* header = reinterpret_cast<const unsigned char*>(headerBytes.data());
    const bool bsp29 = Le32(header) == 29;
    if (!bsp29 && std::memcmp(header, "BSP2", 4) != 0 && std::memcmp(header, "2PSB", 4) != 0) {
        result.error = "no Quake map (unknown version)";
        return result;
    }
    // The entity lump is the first of the directory, in the same place for all three.
    const std::uint32_t offset = Le32(header + 4), length = Le32(header + 8);
    if (offset > 0x7fffffffu || length > 0x7fffffffu || offset < HeaderSize || offset > size ||
        length > size - offset) {
        result.error = "the entity lump lies outside the file";
        return result;
    }
    std::string text;
    std::size_t want = std::min<std::size_t>(length, FirstReadSize);
    for (;;) {
        const std::size_t have = text.size();
        std::string more;
        if (!bsp.Read(offset + have, want - have, more)) {
            result.error = "the entity lump cannot be read";
            return result;
        }
        text += more;
        // The lump's text ends at its first NUL.
        const std::size_t nul = text.find('\0', have);
        const bool complete = nul != std::string::npos || want == length;
        const FirstEntity first = ParseFirstEntity(std::string_view(text).substr(0, nul));
        if (first.whole) {
            if (first.message) result.title = PlainTitle(*first.message);
            return result;
        }
        if (complete || want >= MaxEntityRead) {
            result.error = "the first entity is not whole";
            return result;
        }
        want = std::min<std::size_t>({std::size_t(length), want * 4, MaxEntityRead});
    }
}

}  // namespace kr
