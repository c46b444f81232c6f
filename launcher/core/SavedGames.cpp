// SPDX-License-Identifier: GPL-3.0-or-later
#include "SavedGames.h"

#include "ConfigChoices.h"
#include "ConsoleWords.h"
#include "MapTitle.h"
#include "platform/files.h"
#include "text.h"

#include <algorithm>

namespace kr {

namespace {

constexpr int SaveVersion = 5;
constexpr std::size_t SpawnParms = 16;
constexpr std::size_t CommentLength = 39;  // the engine's comment, kills included
constexpr std::size_t MaxMapName = 63;     // the engine keeps 64 bytes with the NUL

// The complete lines of head: each ended by '\n' (a '\r' before it dropped).
// A last line without its end is left out, unless the file ends there.
std::vector<std::string> Lines(const std::string& head, bool wholeFile) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < head.size()) {
        const std::size_t end = head.find('\n', start);
        if (end == std::string::npos) {
            // A last line without '\n' may have been cut by the read limit, and a cut "e1m" for
            // "e1m3" would still pass as a map's name. Only when the whole file was read is it
            // kept.
            if (wholeFile) lines.push_back(head.substr(start));
            break;
        }
        std::string line = head.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Turns the Error of StrToInt into nullopt, so that a malformed line leads to a refusal with its
// own reason instead of an exception.
std::optional<int> Number(const std::string& text) {
    try {
        return StrToInt(text);
    } catch (const Error&) {
        return std::nullopt;
    }
}

// Accepts 1 to 63 bytes of printable ASCII without blanks or quotes, so the name stays a single
// word.
bool IsMapName(const std::string& name) {
    if (name.empty() || name.size() > MaxMapName) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u > ' ' && u < 0x7f && c != '"';
    });
}

// The level's title: the comment before its kills, '_' back to blanks.
std::string TitleOfComment(std::string comment) {
    // "The_Slipgate_Complex__kills:_12/_35" is cut before "kills:", and its underscores become
    // blanks before PlainTitle sees it. A comment without "kills:" keeps up to 39 characters.
    comment = comment.substr(0, CommentLength);
    if (const std::size_t kills = comment.find("kills:"); kills != std::string::npos) comment.resize(kills);
    std::replace(comment.begin(), comment.end(), '_', ' ');
    return PlainTitle(comment);
}

// A non-empty error is what marks a head as refused for SavedGameLine, so reason must not be
// empty.
SaveHead Refused(std::string reason) {
    SaveHead head;
    head.error = std::move(reason);
    return head;
}

bool EndsWithLowercaseSav(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".sav") == 0;
}

}  // namespace

SaveHead ReadSaveHead(const ByteSource& file) {
    const std::uint64_t size = file.Size();
    // At most SaveHeadBytes are read, however large the file is. The size is compared before the
    // cast, so narrowing cannot lose bits.
    const std::size_t length = size < SaveHeadBytes ? static_cast<std::size_t>(size) : SaveHeadBytes;
    std::string bytes;
    if (!file.Read(0, length, bytes)) return Refused("the file cannot be read");
    const std::vector<std::string> lines = Lines(bytes, length == size);
    const std::size_t skillLine = 2 + SpawnParms;
    const std::size_t mapLine = skillLine + 1;
    // The empty test comes first because lines[0] needs a line. A first line that is no number
    // gives nullopt, which also differs from 5.
    if (lines.empty() || Number(lines[0]) != SaveVersion) return Refused("not a saved game of version 5");
    // From here on the comment, skill and map lines are known to exist and are indexed without
    // further tests.
    if (lines.size() <= mapLine) return Refused("the file ends before the map's name");
    const std::optional<int> skill = Number(lines[skillLine]);
    // The upper bound is the size of choices::Skill, the table from which SavedGameLine takes the
    // skill's text.
    if (!skill || *skill < 0 || static_cast<std::size_t>(*skill) >= choices::Skill.size())
        return Refused("the skill is not 0 to 3");
    if (!IsMapName(lines[mapLine])) return Refused("no map's name where it belongs");
    SaveHead head;
    head.title = TitleOfComment(lines[1]);
    head.map = lines[mapLine];
    head.skill = *skill;
    return head;
}

std::optional<std::string> LoadNameOf(const std::string& fileName) {
    if (fileName.size() <= 4) return std::nullopt;
    if (AsciiLower(fileName.substr(fileName.size() - 4)) != ".sav") return std::nullopt;
    // "quick.sav" gives "quick", but "QUICK.SAV" stays whole: an engine that adds ".sav" to
    // "QUICK" would look for another file where letter case counts.
    std::string name = EndsWithLowercaseSav(fileName) ? fileName.substr(0, fileName.size() - 4) : fileName;
    // Passed over when no engine's command line can carry it; a '-' that
    // only some engines take is refused at the launch, by the engine's rule.
    if (!WordFault(name, WordPlace::CommandArgument, CommandLineRule::DashAfterBlank).empty()) return std::nullopt;
    return name;
}

std::vector<SavedGame> ListSavedGames(const std::string& gameDir, const std::optional<std::string>& patchDir) {
    std::string folder;
    if (patchDir) {
        folder = *patchDir;
    } else {
        const std::string id1 = platform::JoinPath(gameDir, "id1");
        // FindPath may give the folder's path as it is on disk; when it finds none, the plain
        // "id1" path is listed instead.
        folder = platform::FindPath(id1).value_or(id1);
    }
    std::vector<SavedGame> games;
    for (const std::string& file : platform::ListFiles(folder, "*.sav")) {
        const std::optional<std::string> name = LoadNameOf(file);
        if (!name) continue;
        SavedGame game{*name, platform::JoinPath(folder, file), {}};
        // The try is inside the loop, so a file that fails with an Error is still listed, with its
        // reason, and the files after it are still read.
        try {
            const FileSource source(game.path);
            game.head = source.Opened() ? ReadSaveHead(source) : Refused(source.OpenError());
        } catch (const Error& e) {
            game.head = Refused(e.what());
        }
        games.push_back(std::move(game));
    }
    return games;
}

std::string SavedGameLine(const SavedGame& game, const std::string& when) {
    const SaveHead& head = game.head;
    // Tested first, because a refused head has no map, title or skill set.
    if (!head.error.empty()) return game.name + "  (cannot be loaded: " + head.error + ")";
    std::string line = game.name + "  ";
    // Title "The Slipgate Complex" and map "e1m1" give "The Slipgate Complex (e1m1)"; without a
    // title the map's name stands alone.
    line += head.title.empty() ? head.map : head.title + " (" + head.map + ")";
    line += ", " + choices::ItemText(choices::Skill, head.skill);
    if (!when.empty()) line += ", " + when;
    return line;
}

}  // namespace kr
