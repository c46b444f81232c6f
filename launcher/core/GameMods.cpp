// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameMods.h"

#include "platform/files.h"
#include "text.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace kr {

namespace {

// Finds the mods in a game directory and gives each a title to show. ListGameMods puts the folders
// of a fixed table first, with the table's titles, then the other folders that hold mod data. For
// those, OwnTitle reads the start of modinfo.txt, then of a readme, and the text goes through
// ModInfoTitle or FirstLineTitle to CleanTitle. The parsing helpers pass string views into the
// text they were given, so that text must outlive their results.
struct KnownFolder {
    const char* folder;
    const char* title;
    ModKind kind;
};

// clang-format off
const KnownFolder KnownFolders[] = {
    {"hipnotic", "Scourge of Armagon",       ModKind::MissionPack},
    {"rogue",    "Dissolution of Eternity",  ModKind::MissionPack},
    {"mg1",      "Dimension of the Machine", ModKind::AddOn},
    {"dopa",     "Dimension of the Past",    ModKind::AddOn},
    {"ctf",      "Capture the Flag",         ModKind::AddOn},
};
// clang-format on

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The lines of text, a UTF-8 byte order mark at its start skipped.
std::vector<std::string_view> Lines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<std::string_view> lines;
    // A CR before the line feed stays in the line and is left to Trimmed. A text ending in a line
    // feed gives no extra empty line: "a\n" is one line.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// A "key = value" or "key: value" line, the key a single word.
struct KeyLine {
    std::string key;  // lower case
    char mark;        // '=' or ':'
    std::string_view value;
};

std::optional<KeyLine> KeyOf(std::string_view line) {
    line = Trimmed(line);
    // The first mark of either kind splits the line, so "title: A=B" has the key "title" and the
    // value "A=B". "My mod: x" is no key line, as its key holds a blank.
    const std::size_t mark = line.find_first_of("=:");
    if (mark == std::string_view::npos || mark == 0) return std::nullopt;
    const std::string_view key = Trimmed(line.substr(0, mark));
    const bool word = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
    if (!word) return std::nullopt;
    return KeyLine{AsciiLower(key), line[mark], Trimmed(line.substr(mark + 1))};
}

std::string Unquoted(std::string_view value) {
    // Only a pair of quotes around the whole value is dropped; the size test keeps a lone quote
    // from counting as both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return CleanTitle(value);
}

// The first ModTitleReadSize bytes of a file; empty when it cannot be read.
std::string StartOfFile(const std::string& path) {
    std::FILE* file = platform::OpenFile(path, "rb");
    if (!file) return {};
    std::string bytes(ModTitleReadSize, '\0');
    // Shrinks the buffer to what was read, so a short file leaves no NULs at its end and a failed
    // read gives an empty text.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

// The title a mod's folder gives itself; empty when none.
std::string OwnTitle(const std::string& dir, const std::string& folder) {
    const std::vector<std::string> texts = platform::ListFiles(dir, "*.txt");
    // Compares lower-case names, so name must be given in lower case; of two spellings the first
    // listed is taken.
    const auto find = [&](const std::string& name) -> std::optional<std::string> {
        for (const std::string& file : texts)
            if (AsciiLower(file) == name) return platform::JoinPath(dir, file);
        return std::nullopt;
    };
    if (const auto info = find("modinfo.txt")) {
        // A modinfo.txt that yields no title does not end the search; the readme files are tried
        // next.
        if (std::string title = ModInfoTitle(StartOfFile(*info)); !title.empty()) return title;
    }
    for (const std::string& readme : {std::string("readme.txt"), AsciiLower(folder) + ".txt"}) {
        if (const auto file = find(readme)) {
            if (std::string title = FirstLineTitle(StartOfFile(*file)); !title.empty()) return title;
        }
    }
    return {};
}

bool HoldsModData(const std::string& dir) {
    if (platform::FileTest(platform::JoinPath(dir, "progs.dat"))) return true;
    if (!platform::ListFiles(dir, "pak*.pak").empty()) return true;
    const auto maps = platform::FindPath(platform::JoinPath(dir, "maps"));
    return maps && platform::IsDirectory(*maps);
}

}  // namespace

std::string CleanTitle(std::string_view line) {
    std::string clean;
    for (const std::string_view c : Characters(line)) {
        const auto first = static_cast<unsigned char>(c.front());
        if (c.size() == 1 && first == '\t') {
            clean += ' ';
            continue;
        }
        if (c.size() == 1 && (first < 0x20 || first == 0x7f)) continue;
        // U+0080 to U+009F are the bytes C2 80 to C2 9F; from C2 A0 on the characters are
        // printable or blanks and stay.
        if (c.size() == 2 && first == 0xc2 && static_cast<unsigned char>(c[1]) < 0xa0) continue;  // C1
        clean += c;
    }
    // Trimmed before counting, so leading blanks use up none of the allowed length.
    std::string_view kept = Trimmed(clean);
    std::size_t bytes = 0, count = 0;
    for (const std::string_view c : Characters(kept)) {
        // Counts characters but adds up bytes, so the cut never splits a UTF-8 character.
        if (count++ == MaxModTitleLength) break;
        bytes += c.size();
    }
    // The cut can fall just after a blank, hence the second trim.
    return std::string(Trimmed(kept.substr(0, bytes)));
}

std::string FirstLineTitle(std::string_view text) {
    for (const std::string_view line : Lines(text)) {
        std::string title = CleanTitle(line);
        if (!title.empty()) return title;
    }
    return {};
}

// Works in two passes: the first looks for keys over the whole text, the second takes the first
// line with visible text when no key gave a title.
std::string ModInfoTitle(std::string_view text) {
    std::string name;
    for (const std::string_view line : Lines(text)) {
        const auto key = KeyOf(line);
        if (!key) continue;
        if (key->key == "title") {
            // A title wins at once, even below a name line; a name is only remembered, the first
            // non-empty one, until all lines are seen.
            if (std::string title = Unquoted(key->value); !title.empty()) return title;
        } else if (key->key == "name" && name.empty()) {
            name = Unquoted(key->value);
        }
    }
    if (!name.empty()) return name;
    for (const std::string_view line : Lines(text)) {
        if (CleanTitle(line).empty()) continue;
        const auto key = KeyOf(line);
        // A first line such as "version = 2" is a setting and gives no title, while "Fortress:
        // Part 2" is kept whole, since a colon is common in titles.
        return key && key->mark == '=' ? std::string() : CleanTitle(line);
    }
    return {};
}

std::vector<GameMod> ListGameMods(const std::string& gameDir) {
    const std::optional<std::vector<std::string>> folders = platform::ListDirectories(gameDir);
    if (!folders) return {};
    std::vector<GameMod> mods;
    // The known folders first, in their release order.
    for (const KnownFolder& known : KnownFolders)
        for (const std::string& folder : *folders)
            if (AsciiLower(folder) == known.folder) mods.push_back({folder, known.title, known.kind});
    const auto isKnown = [](const std::string& lower) {
        return std::any_of(std::begin(KnownFolders), std::end(KnownFolders),
                           [&](const KnownFolder& k) { return lower == k.folder; });
    };
    for (const std::string& folder : *folders) {
        const std::string lower = AsciiLower(folder);
        // Skips hidden folders, the base game's own data and what the first loop already listed.
        if (folder.front() == '.' || lower == "id1" || isKnown(lower)) continue;
        const std::string dir = platform::JoinPath(gameDir, folder);
        if (!HoldsModData(dir)) continue;
        const std::string title = OwnTitle(dir, folder);
        // Without a title of its own the folder name stands in, which ModListText recognises by
        // the two being equal.
        mods.push_back({folder, title.empty() ? folder : title, ModKind::Mod});
    }
    return mods;
}

std::string ModListText(const GameMod& mod) {
    // The comparison heeds letter case: the title "Foo" of folder "foo" shows as "Foo (foo)".
    return mod.title == mod.folder ? mod.folder : mod.title + " (" + mod.folder + ")";
}

}  // namespace kr
