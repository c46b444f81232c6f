// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/vdf.h"

#include "text.h"

namespace kr::platform {

namespace {

// Parses nested key and value text into a tree of VdfNode, then looks keys up in it regardless of
// ASCII case. Next cuts the text into tokens and Entries assembles them, calling itself for each
// block; both advance the one position pos_. The first failure sets error_ and ends every level of
// the recursion, and Read then returns the message with its byte offset and no tree.
bool SameKey(std::string_view a, std::string_view b) { return a.size() == b.size() && AsciiLower(a) == AsciiLower(b); }

// Good for one Read, as pos_ and entries_ are not reset. It holds only a view of the text and a
// reference to the limits, so both must outlive it.
class Reader {
public:
    Reader(std::string_view text, const VdfLimits& limits) : text_(text), limits_(limits) {}

    VdfRead Read() {
        VdfRead read;
        if (text_.size() > limits_.maxBytes) {
            read.error = "the file is larger than " + std::to_string(limits_.maxBytes) + " bytes";
            return read;
        }
        VdfNode root;
        root.block = true;
        if (!Entries(root, 0, false)) {
            read.error = error_ + " (at byte " + std::to_string(pos_) + ")";
            return read;
        }
        read.root = std::move(root);
        return read;
    }

private:
    enum class Token { End, Text, Open, Close, Bad };

    // Only a double slash starts a comment; a single one is left to begin a word.
    void SkipSpaceAndComments() {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
            } else {
                return;
            }
        }
    }

    // The next token; its text in word_. A condition in brackets behind a
    // key or a value ("[$WIN32]") is passed over.
    Token Next() {
        SkipSpaceAndComments();
        // The condition must close on its own line. It is not evaluated, so entries meant for
        // different platforms all stay in the tree.
        if (pos_ < text_.size() && text_[pos_] == '[') {
            while (pos_ < text_.size() && text_[pos_] != ']' && text_[pos_] != '\n') ++pos_;
            if (pos_ >= text_.size() || text_[pos_] != ']') return Fail("a condition without its ']'");
            ++pos_;
            SkipSpaceAndComments();
        }
        if (pos_ >= text_.size()) return Token::End;
        const char c = text_[pos_];
        if (c == '{') {
            ++pos_;
            return Token::Open;
        }
        if (c == '}') {
            ++pos_;
            return Token::Close;
        }
        word_.clear();
        if (c == '"') {
            ++pos_;
            while (pos_ < text_.size() && text_[pos_] != '"') {
                char got = text_[pos_++];
                // An escaped quote does not end the text. A backslash before any other character
                // stays: \g is kept as two characters, while \n becomes a line break.
                if (got == '\\' && pos_ < text_.size()) {
                    const char escaped = text_[pos_];
                    if (escaped == '\\' || escaped == '"') got = escaped, ++pos_;
                    else if (escaped == 'n') got = '\n', ++pos_;
                    else if (escaped == 't') got = '\t', ++pos_;
                }
                word_ += got;
            }
            if (pos_ >= text_.size()) return Fail("a text without its closing '\"'");
            ++pos_;
            return Token::Text;
        }
        // The first character is none of these stops, so at least one is taken and the reader
        // always moves on. A // inside a word does not start a comment.
        while (pos_ < text_.size()) {
            const char w = text_[pos_];
            if (w == ' ' || w == '\t' || w == '\r' || w == '\n' || w == '{' || w == '}' || w == '"') break;
            word_ += w;
            ++pos_;
        }
        return Token::Text;
    }

    Token Fail(const std::string& why) {
        error_ = why;
        return Token::Bad;
    }

    // The entries of a block up to its '}' (or, at the top, the end).
    bool Entries(VdfNode& block, std::size_t depth, bool closed) {
        for (;;) {
            const Token token = Next();
            if (token == Token::Bad) return false;
            if (token == Token::End) {
                // Running out of text is right only at the top level; inside a block its '}' is
                // still owed.
                if (!closed) return true;
                error_ = "a block without its '}'";
                return false;
            }
            if (token == Token::Close) {
                if (closed) return true;
                error_ = "a '}' without its block";
                return false;
            }
            if (token == Token::Open) {
                error_ = "a block without a key";
                return false;
            }
            // Counts keys over the whole text, not per block: with a limit of 2, the third key
            // fails wherever it stands.
            if (++entries_ > limits_.maxEntries) {
                error_ = "more than " + std::to_string(limits_.maxEntries) + " entries";
                return false;
            }
            VdfNode entry;
            // Copied now, because reading the value overwrites word_.
            entry.key = word_;
            const Token value = Next();
            if (value == Token::Bad) return false;
            if (value == Token::Text) {
                entry.value = word_;
            } else if (value == Token::Open) {
                // Bounds the recursion, and so the stack. With a limit of 2, a { b { } } passes,
                // but a block inside b would be depth 3 and fails.
                if (depth + 1 > limits_.maxDepth) {
                    error_ = "blocks nested deeper than " + std::to_string(limits_.maxDepth);
                    return false;
                }
                entry.block = true;
                if (!Entries(entry, depth + 1, true)) return false;
            } else {
                // Reached when the text ends or a '}' comes right after a key.
                error_ = "the key \"" + entry.key + "\" without a value";
                return false;
            }
            // Entries keep their order in the text, and repeated keys are all kept.
            block.children.push_back(std::move(entry));
        }
    }

    std::string_view text_;
    const VdfLimits& limits_;
    std::size_t pos_ = 0;
    std::size_t entries_ = 0;
    std::string word_;
    std::string error_;
};

}  // namespace

VdfRead ReadVdf(std::string_view text, const VdfLimits& limits) { return Reader(text, limits).Read(); }

// Looks at direct children only and gives the first of repeated keys. The pointer is into block,
// so it is valid only while block and its children stay unchanged.
const VdfNode* VdfChild(const VdfNode& block, std::string_view key) {
    for (const VdfNode& child : block.children)
        if (SameKey(child.key, key)) return &child;
    return nullptr;
}

std::string VdfValue(const VdfNode& block, std::string_view key) {
    const VdfNode* child = VdfChild(block, key);
    // A missing key, a block and an empty value all give ""; VdfChild tells them apart.
    return child && !child->block ? child->value : std::string();
}

}  // namespace kr::platform
