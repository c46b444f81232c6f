// SPDX-License-Identifier: GPL-3.0-or-later
// The queries by which Quake servers and QuakeWorld masters are asked what
// they are, as the engines answer them: the requests as bytes, and the
// replies read into values. Every reply is outside input: each length in it
// is checked against the bytes there are and against a limit of its own, and
// a reply that is not whole is refused (nullopt), never read past its end.
//
//   QuakeWorld server  "\xff\xff\xff\xffstatus\n" -> "\xff\xff\xff\xffn" + "\key\value..." + "\n" + a line a player
//   QuakeWorld master  "c\n" -> "\xff\xff\xff\xffd\n" + 6 bytes a server (IPv4 address, port; big-endian)
//   NetQuake server    control packets: a 4-byte big-endian header 0x8000xxxx (xxxx the packet's length),
//                      then CCREQ_SERVER_INFO (0x02 "QUAKE\0" 3) -> CCREP_SERVER_INFO (0x83 ...),
//                      CCREQ_PLAYER_INFO (0x03 index) -> CCREP_PLAYER_INFO (0x84 ...)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kr::servers {

inline constexpr std::uint16_t QuakeWorldPort = 27500;
inline constexpr std::uint16_t QuakeWorldMasterPort = 27000;
inline constexpr std::uint16_t NetQuakePort = 26000;

// Limits of what a reply may hold: more than this is refused, or cut for a text.
inline constexpr std::size_t MaxText = 255;      // a name, a map, a key or value (cut beyond)
inline constexpr std::size_t MaxRules = 128;     // key/value pairs of a QuakeWorld status
inline constexpr std::size_t MaxPlayers = 255;   // player lines of a status
inline constexpr std::size_t MaxListed = 10922;  // servers of one master reply (64 KiB / 6)

enum class Protocol { QuakeWorld, NetQuake };

struct Player {
    int id = 0;  // QuakeWorld's user id; NetQuake's player number
    int frags = 0;
    int minutes = 0;   // connected for; NetQuake gives seconds, shown as minutes
    int ping = -1;     // ms; NetQuake gives none (-1)
    std::string name;  // plain text (as PlainTitle makes a map's title)
    std::string skin;  // QuakeWorld only
    int top = 0;       // colours, 0 to 13
    int bottom = 0;
    bool spectator = false;
    bool operator==(const Player&) const = default;
};

struct ServerInfo {
    Protocol protocol = Protocol::QuakeWorld;
    std::string name;    // host name, plain text (as PlainTitle makes a map's title)
    std::string map;     // the map's name, as "map" takes it
    int players = 0;     // players in the game (spectators not counted)
    int maxPlayers = 0;  // 0 when the server does not say
    int version = 0;     // NetQuake: the protocol version (3); QuakeWorld: 0
    std::string game;    // QuakeWorld's "*gamedir", or the server's "*version"
    std::vector<std::pair<std::string, std::string>> rules;  // QuakeWorld's key/value pairs, in order
    std::vector<Player> playerList;
    bool operator==(const ServerInfo&) const = default;
};

// A server's address as a player types it: "host", "host:port", an IPv6
// address alone ("::1") or in brackets with a port ("[::1]:26000"). port is
// 0 when none was typed.
struct TypedAddress {
    std::string host;
    std::uint16_t port = 0;
    bool operator==(const TypedAddress&) const = default;
};
// nullopt for an empty host, a port that is no number from 1 to 65535, or a
// bracket without its pair.
std::optional<TypedAddress> ParseTypedAddress(std::string_view text);
// The text a client connects to: "host:port", an IPv6 host in brackets; the
// host alone when port is 0.
std::string AddressText(const std::string& host, std::uint16_t port);

// QuakeWorld.
std::string QuakeWorldStatusRequest();
std::optional<ServerInfo> ParseQuakeWorldStatus(std::string_view reply);
std::string MasterListRequest();
// The servers of one master reply as IPv4 addresses (4 bytes) and ports;
// nullopt when it is no list. Entries of address 0 or port 0 are left out.
struct ListedServer {
    std::uint8_t address[4];
    std::uint16_t port;
};
std::optional<std::vector<ListedServer>> ParseMasterList(std::string_view reply);

// NetQuake.
std::string NetQuakeServerInfoRequest();
std::optional<ServerInfo> ParseNetQuakeServerInfo(std::string_view reply);
std::string NetQuakePlayerInfoRequest(int index);
std::optional<Player> ParseNetQuakePlayerInfo(std::string_view reply);

}  // namespace kr::servers
