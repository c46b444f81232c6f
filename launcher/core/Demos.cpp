// SPDX-License-Identifier: GPL-3.0-or-later
#include "Demos.h"
#include "text.h"

#include "GameArchives.h"
#include "MapTitle.h"
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace kr {

namespace {

// Reads the heads of demos and gathers the demos a game's folders offer. ListGameDemos passes one
// map, keyed by the lower-case name, through AddFolderDemos for each folder, and Add runs
// ReadDemoHead on each candidate and then overwrites or erases its key. The order of the calls
// therefore decides which file wins: loose files, then pk3 archives, then paks by rising number,
// one folder after the other. Bad demo content is reported in DemoHead::error.
constexpr unsigned char SvcNop = 1, SvcPrint = 8, SvcStuffText = 9, SvcServerInfo = 11;
constexpr int MessagesLookedAt = 4;

// Checks no bounds: the caller makes sure that four bytes follow at. Putting the value together by
// shifts makes it independent of the machine's byte order; the bytes 01 02 00 00 give 513.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Reading a message forward; a read past its end fails.
class Message {
public:
    // Keeps a reference, so the string has to outlive the Message, as body does in ReadDemoHead.
    explicit Message(const std::string& bytes) : bytes_(bytes) {}
    bool AtEnd() const { return at_ >= bytes_.size(); }
    bool Byte(unsigned char& out) {
        if (at_ >= bytes_.size()) return false;
        out = static_cast<unsigned char>(bytes_[at_++]);
        return true;
    }
    bool Long(std::uint32_t& out) {
        // The subtraction cannot wrap, because at_ stays at or below the size: Byte advances only
        // from inside the text, and String moves at most one past a NUL it found.
        if (bytes_.size() - at_ < 4) return false;
        out = Le32(bytes_, at_);
        at_ += 4;
        return true;
    }
    // A string ends at a NUL inside the message.
    bool String(std::string& out) {
        const std::size_t end = bytes_.find('\0', at_);
        if (end == std::string::npos) return false;
        out = bytes_.substr(at_, end - at_);
        at_ = end + 1;
        return true;
    }

private:
    const std::string& bytes_;
    std::size_t at_ = 0;
};

DemoHead Refused(std::string why) {
    DemoHead head;
    head.error = std::move(why);
    return head;
}

// The server information of a message, or a reason.
DemoHead ServerInfo(Message& message) {
    // Each read moves the position, so the fields have to be read in the order of the message.
    std::uint32_t protocol = 0;
    if (!message.Long(protocol)) return Refused("the server information is cut off");
    DemoHead head;
    head.protocol = static_cast<int>(protocol);
    if (protocol != NetQuakeProtocol && protocol != FitzQuakeProtocol && protocol != RmqProtocol)
        return Refused("protocol " + std::to_string(protocol) + " is none of 15, 666 and 999");
    std::uint32_t flags = 0;
    // Only RMQ has these four bytes. They are read to get past them; otherwise the number of
    // players would be taken from the flags.
    if (protocol == RmqProtocol && !message.Long(flags)) return Refused("the server information is cut off");
    unsigned char players = 0, gameType = 0;
    std::string level, model;
    if (!message.Byte(players) || !message.Byte(gameType) || !message.String(level) || !message.String(model))
        return Refused("the server information is cut off");
    if (players < 1) return Refused("the server information names no players");
    // The first model is the map itself: "maps/e1m1.bsp".
    const std::string lower = AsciiLower(model);
    // 9 is the length of "maps/" and ".bsp" together, so a longer text has at least one character
    // of a map name between them.
    if (lower.size() <= 9 || lower.compare(0, 5, "maps/") != 0 || lower.compare(lower.size() - 4, 4, ".bsp") != 0)
        return Refused("the first model is no map");
    // The second argument is a length: "maps/e1m1.bsp" has 13 characters, which leaves 4 from
    // position 5, "e1m1". It is cut from model, not lower, to keep the letter case.
    head.map = model.substr(5, model.size() - 9);
    head.title = PlainTitle(level);
    return head;
}

}  // namespace

DemoHead ReadDemoHead(const ByteSource& dem) {
    std::string bytes;
    // The CD track: a number as text, then a line break.
    const std::size_t trackLength = static_cast<std::size_t>(std::min<std::uint64_t>(dem.Size(), 16));
    // The line break that ends the track has to be among these first 16 bytes, or the file is
    // refused.
    if (!dem.Read(0, trackLength, bytes)) return Refused("too short for a demo");
    const std::size_t newline = bytes.find('\n');
    if (newline == std::string::npos || newline == 0) return Refused("no CD track at the start (no demo)");
    for (std::size_t i = 0; i < newline; ++i) {
        const char c = bytes[i];
        if (!std::isdigit(static_cast<unsigned char>(c)) && !(c == '-' && i == 0) && c != '\r')
            return Refused("no CD track at the start (no demo)");
    }
    // For "-1\n" the line break is at 2 and the first message starts at 3.
    std::uint64_t at = newline + 1;
    for (int n = 0; n < MessagesLookedAt; ++n) {
        std::string header;
        // Four bytes of length and twelve of view angles; only the length is used.
        if (!dem.Read(at, 16, header)) return Refused("the first message is cut off");
        const std::uint32_t length = Le32(header, 0);
        // Tested before the body is read, so a file of another kind cannot ask for a read of up to
        // 4 GB.
        if (length > MaxDemoMessage) return Refused("a message of " + std::to_string(length) + " bytes (no demo)");
        std::string body;
        if (!dem.Read(at + 16, length, body)) return Refused("the first message is cut off");
        // Moves to the next message now, for the case that this one holds nothing but prints,
        // stuffed texts and nops.
        at += 16 + std::uint64_t(length);
        Message message(body);
        while (!message.AtEnd()) {
            unsigned char command = 0;
            message.Byte(command);
            std::string text;
            if (command == SvcNop) continue;
            if (command == SvcPrint || command == SvcStuffText) {
                if (!message.String(text)) return Refused("the first message is cut off");
                continue;
            }
            if (command == SvcServerInfo) return ServerInfo(message);
            // Other commands have contents whose length is not known here, so there is no way to
            // step over them to a later server information.
            return Refused("the first message holds no server information");
        }
    }
    return Refused("the first messages hold no server information");
}

std::optional<std::string> DemoNameOfEntry(const std::string& entryName) {
    // The size test refuses a bare ".dem", which would give an empty name.
    if (entryName.size() <= 4 || AsciiLower(entryName.substr(entryName.size() - 4)) != ".dem") return std::nullopt;
    if (entryName.find('/') != std::string::npos || entryName.find('\\') != std::string::npos) return std::nullopt;
    return entryName.substr(0, entryName.size() - 4);
}

namespace {

using Found = std::map<std::string, GameDemo>;

std::string FolderName(const std::string& folder) {
    // Trailing separators are passed over first: "/games/id1/" gives "id1". A path of separators
    // alone comes back unchanged.
    const std::size_t end = folder.find_last_not_of("/\\");
    if (end == std::string::npos) return folder;
    const std::size_t slash = folder.find_last_of("/\\", end);
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return folder.substr(start, end - start + 1);
}

// A file that is no demo hides an earlier one all the same: the engine would play it.
void Add(Found& found, const std::string& folder, const std::string& name, const ByteSource* dem,
         const std::string& where) {
    // A null dem stands for a file that could not be opened and is treated like one that is no
    // demo.
    const DemoHead head = dem ? ReadDemoHead(*dem) : Refused("cannot be read");
    if (!head.error.empty()) {
        found.erase(AsciiLower(name));
        return;
    }
    found[AsciiLower(name)] = GameDemo{name, head.map, head.title, where, FolderName(folder)};
}

// The number of a "pakN.pak" in any letter case, or -1: "PAK10.PAK" gives 10, while "pak01.pak" is
// refused for its leading zero. At most six digits are taken, which keeps std::stol within range.
long PakNumber(const std::string& file) {
    const std::string lower = AsciiLower(file);
    if (lower.size() < 8 || lower.compare(0, 3, "pak") != 0 || lower.compare(lower.size() - 4, 4, ".pak") != 0)
        return -1;
    const std::string digits = lower.substr(3, lower.size() - 7);
    if (digits.empty() || digits.size() > 6 || (digits.size() > 1 && digits[0] == '0') ||
        !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return -1;
    return std::stol(digits);
}

void AddFolderDemos(Found& found, const std::string& folder) {
    // Loose files go in first, so a demo of the same name in one of the folder's archives replaces
    // them.
    for (const std::string& file : platform::ListFiles(folder, "*.dem")) {
        const auto name = DemoNameOfEntry(file);
        if (!name) continue;
        const FileSource dem(platform::JoinPath(folder, file));
        Add(found, folder, *name, dem.Opened() ? &dem : nullptr, file);
    }
    if (ReadsZipArchives()) {
        for (const std::string& file : platform::ListFiles(folder, "*.pk3")) {
            std::string error;
            const auto zip = ZipArchive::Open(platform::JoinPath(folder, file), &error);
            if (!zip) continue;
            for (std::size_t i = 0; i < zip->Entries().size(); ++i) {
                const auto name = DemoNameOfEntry(zip->Entries()[i].name);
                if (!name) continue;
                const auto dem = zip->OpenEntry(i);
                Add(found, folder, *name, dem.get(), file);
            }
        }
    }
    // Keyed by number, so pak10 comes after pak2 whatever order the listing has. Of two files with
    // one number, such as "pak0.pak" and "PAK0.PAK", emplace keeps the first.
    std::map<long, std::string> paks;
    for (const std::string& file : platform::ListFiles(folder, "pak*.pak")) {
        const long n = PakNumber(file);
        if (n >= 0) paks.emplace(n, file);
    }
    // Stops at the first gap: with pak0, pak1 and pak3 present, pak3 is not looked at.
    for (long n = 0; paks.count(n); ++n) {
        const FileSource pak(platform::JoinPath(folder, paks[n]));
        // A pak that cannot be opened leaves no gap; the numbers after it are still read.
        if (!pak.Opened()) continue;
        for (const ArchiveEntry& entry : ReadPakDirectory(pak).entries) {
            const auto name = DemoNameOfEntry(entry.name);
            if (!name) continue;
            // The slice reads through pak, which stays open until the end of this round.
            const SliceSource dem(pak, entry.offset, entry.size);
            Add(found, folder, *name, &dem, paks[n]);
        }
    }
}

}  // namespace

GameDemoList ListGameDemos(const std::string& gameDir, const std::optional<std::string>& patchDir) {
    GameDemoList list;
    Found found;
    list.folders = GameSearchFolders(gameDir, patchDir);
    // Later folders replace the entries of earlier ones, so the order of list.folders matters.
    for (const std::string& folder : list.folders) AddFolderDemos(found, folder);
    // The map runs through its lower-case keys in order, which gives the sorting without regard to
    // case.
    for (auto& [key, demo] : found) list.demos.push_back(std::move(demo));
    return list;
}

}  // namespace kr
