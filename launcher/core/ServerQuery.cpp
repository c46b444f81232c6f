// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerQuery.h"

#include "MapTitle.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace kr::servers {

namespace {

// Builds the request packets and turns reply bytes into values, without any network access of its
// own. QuakeWorld replies are recognised by their leading bytes and split as text; NetQuake
// replies go through ControlBody, which checks the header and the kind, and then through a Reader
// that takes the fields in wire order. A reply parser returns nullopt when the packet is not of
// its kind, so a caller can try one parser after another on the same bytes. ParseTypedAddress and
// AddressText convert between typed addresses and their parts.
constexpr std::string_view Connectionless = "\xff\xff\xff\xff";
constexpr std::uint32_t ControlFlag = 0x80000000u;
constexpr std::uint32_t LengthMask = 0x0000ffffu;
constexpr unsigned char ServerInfoRequest = 0x02, PlayerInfoRequest = 0x03;
constexpr unsigned char ServerInfoReply = 0x83, PlayerInfoReply = 0x84;
constexpr int NetQuakeVersion = 3;

std::string Cut(std::string_view text) { return std::string(text.substr(0, MaxText)); }

// A decimal number, optionally signed, the whole text; nullopt otherwise.
std::optional<int> Number(std::string_view text) {
    int value = 0;
    // Taken before the '+' is dropped; remove_prefix moves only the front, so this end stays
    // right.
    const char* end = text.data() + text.size();
    // from_chars takes a '-' but no '+', so the plus is dropped here; a lone "+" leaves nothing
    // and is refused below.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // A number too big for int comes back as an error, and "12x" stops short of the end; both give
    // nullopt.
    if (text.empty() || error != std::errc() || at != end) return std::nullopt;
    return value;
}

// The leading digits of a value such as "maxclients", 0 without any; at most 9 of them.
int LeadingNumber(std::string_view text) {
    // Nine digits make at most 999999999, which fits an int, so the sum cannot overflow. "16/32"
    // gives 16.
    int value = 0;
    for (std::size_t i = 0; i < text.size() && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// Reads a control packet's fields one after the other, never past its end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool Byte(int& out) {
        if (at_ >= bytes_.size()) return false;
        out = static_cast<unsigned char>(bytes_[at_++]);
        return true;
    }
    // A little-endian 32-bit number, as the engines write their longs.
    bool Long(int& out) {
        // at_ never passes the size, so this subtraction cannot wrap around.
        if (bytes_.size() - at_ < 4) return false;
        // Built unsigned, from the highest byte down: 05 01 00 00 gives 0x105, which is 261, and
        // ff ff ff ff becomes -1, as a negative frag count needs.
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(bytes_[at_ + static_cast<std::size_t>(i)]);
        at_ += 4;
        out = static_cast<int>(v);
        return true;
    }
    // A text up to its NUL, which must be there.
    bool String(std::string& out) {
        const std::size_t nul = bytes_.find('\0', at_);
        if (nul == std::string_view::npos) return false;
        out = Cut(bytes_.substr(at_, nul - at_));
        // Steps past the whole text and its NUL even when Cut shortened the copy, so the next
        // field starts in the right place.
        at_ = nul + 1;
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// The caller must have checked that there are at least four bytes.
std::uint32_t BigEndian32(std::string_view bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return v;
}

std::string ControlPacket(const std::string& body) {
    // The length counts the four header bytes too: the 8-byte body of a server info request makes
    // 12, sent as 80 00 00 0c.
    const auto length = static_cast<std::uint32_t>(body.size() + 4) | ControlFlag;
    std::string packet;
    for (int shift = 24; shift >= 0; shift -= 8) packet += static_cast<char>((length >> shift) & 0xff);
    return packet + body;
}

// The body of a control packet of the given kind: after its header and kind
// byte, within the length the header gives.
std::optional<std::string_view> ControlBody(std::string_view reply, unsigned char kind) {
    if (reply.size() < 5) return std::nullopt;
    const std::uint32_t header = BigEndian32(reply);
    // The inverted mask keeps the flag and bits 16 to 30, so a header with one of those bits set
    // is refused too.
    if ((header & ~LengthMask) != ControlFlag) return std::nullopt;
    const std::size_t length = header & LengthMask;
    // The lower limit keeps length - 5 from wrapping around; bytes after the stated length are
    // ignored.
    if (length < 5 || length > reply.size()) return std::nullopt;
    if (static_cast<unsigned char>(reply[4]) != kind) return std::nullopt;
    return reply.substr(5, length - 5);
}

// One player line of a QuakeWorld status:
//   id frags time ping "name" "skin" top bottom [more]
std::optional<Player> ParsePlayerLine(std::string_view line) {
    Player player;
    // In the order of the line: "7 12 4 38" gives id 7, 12 frags, 4 minutes and a ping of 38.
    int* numbers[] = {&player.id, &player.frags, &player.minutes, &player.ping};
    std::size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
    };
    for (int* number : numbers) {
        skipBlanks();
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
        const std::optional<int> value = Number(line.substr(start, at - start));
        if (!value) return std::nullopt;
        *number = *value;
    }
    std::string quoted[2];
    for (std::string& text : quoted) {
        skipBlanks();
        // Blanks inside the quotes belong to the text, so its end is found by the closing quote
        // and not by a blank.
        if (at >= line.size() || line[at] != '"') return std::nullopt;
        const std::size_t close = line.find('"', at + 1);
        if (close == std::string_view::npos) return std::nullopt;
        text = Cut(line.substr(at + 1, close - at - 1));
        at = close + 1;
    }
    int* colours[] = {&player.top, &player.bottom};
    for (int* colour : colours) {
        skipBlanks();
        // At the end of the line start equals the size, which substr allows; the empty text is no
        // number and the colour becomes 0.
        const std::size_t start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r') ++at;
        const std::optional<int> value = Number(line.substr(start, at - start));
        *colour = value ? std::clamp(*value, 0, 15) : 0;  // older servers leave them out
    }
    // A spectator's name begins with "\s\" on the servers that list them.
    if (quoted[0].rfind("\\s\\", 0) == 0) {
        player.spectator = true;
        quoted[0].erase(0, 3);
    }
    player.name = PlainTitle(quoted[0]);
    player.skin = PlainTitle(quoted[1]);
    return player;
}

}  // namespace

std::optional<TypedAddress> ParseTypedAddress(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    TypedAddress address;
    std::string_view port;
    // Brackets keep the host's colons apart from the port's: "[::1]:26000" gives the host "::1"
    // and the port 26000.
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        address.host = std::string(text.substr(1, close - 1));
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return std::nullopt;
            port = rest.substr(1);
            if (port.empty()) return std::nullopt;
        }
    } else if (std::count(text.begin(), text.end(), ':') > 1) {
        address.host = std::string(text);  // an IPv6 address without a port
    } else {
        const std::size_t colon = text.find(':');
        address.host = std::string(text.substr(0, colon));
        if (colon != std::string_view::npos) {
            port = text.substr(colon + 1);
            if (port.empty()) return std::nullopt;
        }
    }
    // Catches "[]" and ":26000" as well, whose host is empty.
    if (address.host.empty() || address.host.size() > MaxText) return std::nullopt;
    // The cast keeps bytes from 0x80 up from comparing as negative where char is signed.
    for (const char c : address.host)
        if (static_cast<unsigned char>(c) <= ' ' || c == '[' || c == ']' || c == '/' || c == '\\') return std::nullopt;
    if (!port.empty()) {
        // Number accepts a sign, but a port may not have one. 0 is refused because it stands for a
        // port that was not typed.
        const std::optional<int> number = port.front() == '+' || port.front() == '-' ? std::nullopt : Number(port);
        if (!number || *number < 1 || *number > 65535) return std::nullopt;
        address.port = static_cast<std::uint16_t>(*number);
    }
    return address;
}

std::string AddressText(const std::string& host, std::uint16_t port) {
    // Without brackets "::1" and port 26000 would read back as one longer IPv6 host.
    const bool v6 = host.find(':') != std::string::npos;
    if (port == 0) return host;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string QuakeWorldStatusRequest() { return std::string(Connectionless) + "status\n"; }

std::optional<ServerInfo> ParseQuakeWorldStatus(std::string_view reply) {
    const std::string_view head = "\xff\xff\xff\xffn";
    if (reply.substr(0, head.size()) != head) return std::nullopt;
    std::string_view text = reply.substr(head.size());
    // Only the text before the first NUL counts; without a NUL, find gives npos and the whole text
    // stays.
    text = text.substr(0, text.find('\0'));
    const std::size_t lineEnd = text.find('\n');
    std::string_view info = text.substr(0, lineEnd);
    if (info.empty() || info.front() != '\\') return std::nullopt;  // no server info
    ServerInfo server;
    server.protocol = Protocol::QuakeWorld;
    info.remove_prefix(1);
    // Takes a key and its value each turn: "map\dm6\maxclients\16" gives two pairs. A last key
    // without a value gets an empty one, and pairs past MaxRules are left unread.
    while (!info.empty() && server.rules.size() < MaxRules) {
        const std::size_t keyEnd = info.find('\\');
        const std::string_view key = info.substr(0, keyEnd);
        std::string_view value;
        if (keyEnd == std::string_view::npos) {
            info = {};
        } else {
            info.remove_prefix(keyEnd + 1);
            const std::size_t valueEnd = info.find('\\');
            value = info.substr(0, valueEnd);
            info = valueEnd == std::string_view::npos ? std::string_view() : info.substr(valueEnd + 1);
        }
        server.rules.emplace_back(Cut(key), Cut(value));
    }
    // A key sent twice sets its field twice, so the last one counts.
    for (const auto& [key, value] : server.rules) {
        if (key == "hostname") server.name = PlainTitle(value);
        else if (key == "map") server.map = value;
        else if (key == "maxclients") server.maxPlayers = LeadingNumber(value);
        else if (key == "*gamedir") server.game = value;
    }
    // A second pass, so that "*gamedir" wins wherever it stands among the pairs.
    if (server.game.empty())
        for (const auto& [key, value] : server.rules)
            if (key == "*version") server.game = value;
    std::string_view lines = lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1);
    while (!lines.empty() && server.playerList.size() < MaxPlayers) {
        const std::size_t end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
        // A line that does not parse is skipped without losing the others; a spectator is listed
        // but not counted.
        if (std::optional<Player> player = ParsePlayerLine(line)) {
            server.players += player->spectator ? 0 : 1;
            server.playerList.push_back(std::move(*player));
        }
    }
    return server;
}

std::string MasterListRequest() { return "c\n"; }

std::optional<std::vector<ListedServer>> ParseMasterList(std::string_view reply) {
    // Two literals, because 'd' is a hexadecimal digit and would otherwise be read as part of the
    // last \xff.
    const std::string_view head = "\xff\xff\xff\xff"
                                  "d\n";
    if (reply.substr(0, head.size()) != head) return std::nullopt;
    reply.remove_prefix(head.size());
    std::vector<ListedServer> list;
    const std::size_t count = std::min(reply.size() / 6, MaxListed);  // an incomplete last entry is none
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Read as unsigned so that the two port bytes join without a sign: 6b 6c is 107 * 256 +
        // 108 = 27500.
        const auto* entry = reinterpret_cast<const unsigned char*>(reply.data() + 6 * i);
        ListedServer server{{entry[0], entry[1], entry[2], entry[3]},
                            static_cast<std::uint16_t>((entry[4] << 8) | entry[5])};
        const bool noAddress = entry[0] == 0 && entry[1] == 0 && entry[2] == 0 && entry[3] == 0;
        if (!noAddress && server.port != 0) list.push_back(server);
    }
    return list;
}

std::string NetQuakeServerInfoRequest() {
    // The length 6 is given because a string made from the pointer alone would end before the NUL.
    return ControlPacket(std::string(1, static_cast<char>(ServerInfoRequest)) + std::string("QUAKE\0", 6) +
                         static_cast<char>(NetQuakeVersion));
}

std::optional<ServerInfo> ParseNetQuakeServerInfo(std::string_view reply) {
    const std::optional<std::string_view> body = ControlBody(reply, ServerInfoReply);
    if (!body) return std::nullopt;
    Reader read(*body);
    ServerInfo server;
    server.protocol = Protocol::NetQuake;
    std::string address, name;
    // The reads run from left to right and stop at the first failure, so their order here is the
    // order in the packet. The address is read only to get past it.
    if (!read.String(address) || !read.String(name) || !read.String(server.map) || !read.Byte(server.players) ||
        !read.Byte(server.maxPlayers) || !read.Byte(server.version))
        return std::nullopt;
    server.name = PlainTitle(name);
    return server;
}

std::string NetQuakePlayerInfoRequest(int index) {
    return ControlPacket(std::string(1, static_cast<char>(PlayerInfoRequest)) +
                         static_cast<char>(std::clamp(index, 0, 255)));
}

std::optional<Player> ParseNetQuakePlayerInfo(std::string_view reply) {
    const std::optional<std::string_view> body = ControlBody(reply, PlayerInfoReply);
    if (!body) return std::nullopt;
    Reader read(*body);
    Player player;
    std::string name, address;
    int colours = 0, seconds = 0;
    if (!read.Byte(player.id) || !read.String(name) || !read.Long(colours) || !read.Long(player.frags) ||
        !read.Long(seconds) || !read.String(address))
        return std::nullopt;
    player.name = PlainTitle(name);
    // Two 4-bit numbers in one: 0x4d gives top 4 and bottom 13.
    player.top = (colours >> 4) & 15;
    player.bottom = colours & 15;
    // 125 seconds become 2 minutes; a negative time becomes 0.
    player.minutes = seconds < 0 ? 0 : seconds / 60;
    return player;
}

}  // namespace kr::servers
