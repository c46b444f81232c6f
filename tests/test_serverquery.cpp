// SPDX-License-Identifier: GPL-3.0-or-later
// Many servers asked at once, against servers of the test's own on 127.0.0.1:
// a master's list, servers that answer late or never, NetQuake's players.
#include "ServerScan.h"
#include "UdpResponders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>

using namespace kr::servers;
using kr::test::UdpResponders;
using namespace std::string_literals;

namespace {

// The map is "dm" plus the last character of name, so "server 12" runs dm2 and an empty name makes
// substr throw. The one player line is why each answering row must carry one player.
std::string Status(const std::string& name) {
    return "\xff\xff\xff\xffn\\hostname\\" + name + "\\map\\dm" + name.substr(name.size() - 1) +
           "\\maxclients\\16\n1 0 3 20 \"p\" \"base\" 0 0\n";
}

// Answers QuakeWorld's status with the socket's number as name.
std::optional<std::string> StatusOfIndex(std::size_t index, const std::string& request, int) {
    // Any other request, such as NetQuake's, goes unanswered.
    if (request != QuakeWorldStatusRequest()) return std::nullopt;
    return Status("server " + std::to_string(index));
}

// The 200 is the wait for each try in milliseconds, so two tries take a silent server through at
// least 400 ms.
ScanOptions Quick(int tries = 2) { return {tries, 200, 64}; }

}  // namespace

TEST(ServerScan, AMastersWholeListIsAskedAtOnceAndTheSilentAreMarked) {
    constexpr std::size_t count = 300;
    UdpResponders servers(count, StatusOfIndex);
    std::vector<std::uint16_t> ports;
    for (std::size_t i = 0; i < count; ++i) ports.push_back(servers.Port(i));
    const std::uint16_t dead = kr::test::FreeUdpPort();
    ports.push_back(dead);
    ports.push_back(servers.Port(0));  // listed twice: asked once
    // The lambda holds ports by reference. The list is complete before the scan starts and, being
    // declared earlier, outlives the master.
    UdpResponders master(1, [&](std::size_t, const std::string& request, int) -> std::optional<std::string> {
        if (request != MasterListRequest()) return std::nullopt;
        return kr::test::MasterReplyOf(ports);
    });
    std::size_t reports = 0;
    const ScanResult result = Scan({{}, {master.Address(0)}, {}}, Quick(), [&](const ScanReport&) { ++reports; });

    ASSERT_EQ(result.masters.size(), 1u);
    EXPECT_EQ(result.masters[0].state, RowState::Answered);
    // The master sends 302 entries, and the repeated one is not counted: 300 servers and the dead
    // port make 301.
    EXPECT_EQ(result.masters[0].listed, count + 1);
    ASSERT_EQ(result.servers.size(), count + 1);
    std::map<std::string, const ServerRow*> byAddress;
    for (const ServerRow& row : result.servers) byAddress[row.address] = &row;
    for (std::size_t i = 0; i < count; ++i) {
        const ServerRow& row = *byAddress.at(servers.Address(i));
        EXPECT_EQ(row.state, RowState::Answered);
        EXPECT_EQ(row.source, Source::Master);
        EXPECT_EQ(row.info.name, "server " + std::to_string(i));
        ASSERT_EQ(row.info.playerList.size(), 1u);  // a QuakeWorld status brings its players along
        EXPECT_GE(row.pingMs, 0);
        // A listed server gets QuakeWorld's request alone, and its first answer ends the asking.
        EXPECT_EQ(servers.Requests(i), 1);
    }
    EXPECT_EQ(byAddress.at("127.0.0.1:" + std::to_string(dead))->state, RowState::Silent);
    // The 300 answering rows make two reports each, 600, and the dead one adds at least its
    // finding.
    EXPECT_GT(reports, 2 * count);  // each row as it was found and as it answered
}

TEST(ServerScan, EachQueryHasItsTriesThenItsServerIsSilent) {
    // Socket 0 answers only the second request, socket 1 never, socket 2 with
    // a reply that is no status.
    UdpResponders servers(3,
                          [](std::size_t index, const std::string& request, int count) -> std::optional<std::string> {
                              // count runs over both protocols' requests. QuakeWorld's is number 1
                              // or 2 in the first round and at least 3 in the second, so it is
                              // answered within two tries either way.
                              if (index == 0 && count >= 2) return StatusOfIndex(index, request, count);
                              if (index == 2) return "\xff\xff\xff\xffn"s;
                              return std::nullopt;
                          });
    // Typed servers keep the plan's order in the result, so the checks below go by index.
    const ScanPlan plan{{servers.Address(0), servers.Address(1), servers.Address(2), "no such host!"}, {}, {}};
    const auto start = std::chrono::steady_clock::now();
    const ScanResult twice = Scan(plan, Quick(2));
    EXPECT_EQ(twice.servers[0].state, RowState::Answered);
    EXPECT_EQ(twice.servers[0].info.name, "server 0");
    EXPECT_EQ(twice.servers[1].state, RowState::Silent);
    EXPECT_EQ(twice.servers[2].state, RowState::Silent);
    EXPECT_EQ(twice.servers[3].state, RowState::UnknownHost);
    // Both protocols asked at the typed port, each twice.
    EXPECT_EQ(servers.Requests(1), 4);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));

    const ScanResult once = Scan({{servers.Address(0)}, {}, {}}, Quick(1));
    EXPECT_EQ(once.servers[0].state, RowState::Answered);  // its count has reached 3: it answers now
    const ScanResult silent = Scan({{servers.Address(1)}, {}, {}}, Quick(1));
    EXPECT_EQ(silent.servers[0].state, RowState::Silent);
}

TEST(ServerScan, NetQuakeServersGiveTheirPlayersOneByOne) {
    // The length counts its own four header bytes and goes high byte first: a body of 20 bytes
    // gives 24, sent as 00 18.
    const auto control = [](const std::string& body) {
        const std::size_t length = body.size() + 4;
        return "\x80\x00"s + static_cast<char>(length >> 8) + static_cast<char>(length & 0xff) + body;
    };
    UdpResponders server(1, [&](std::size_t, const std::string& request, int) -> std::optional<std::string> {
        // The literal is split after \x83 because the "a" that follows would be read as another
        // hex digit. The last three bytes are 2 players, 4 places and protocol 3.
        if (request == NetQuakeServerInfoRequest())
            return control("\x83"
                           "a:1\0Arena\0e1m1\0\x02\x04\x03"s);
        // A player request is the four header bytes, code 3 and the player's number, six bytes in
        // all.
        if (request.size() == 6 && request[4] == '\x03') {
            const int number = static_cast<unsigned char>(request[5]);
            if (number > 1) return std::nullopt;
            // After the name come three numbers, low byte first: colours 0x2d (top 2, bottom 13),
            // 7 frags and 0x78, which is 120 seconds or 2 minutes.
            return control("\x84"s + static_cast<char>(number) + (number == 0 ? "Zed" : "Amy") + "\0"s +
                           "\x2d\x00\x00\x00\x07\x00\x00\x00\x78\x00\x00\x00"
                           "a\0"s);
        }
        return std::nullopt;
    });
    const ScanResult result = Scan({{server.Address(0)}, {}, {}}, Quick());
    ASSERT_EQ(result.servers.size(), 1u);
    const ServerRow& row = result.servers[0];
    EXPECT_EQ(row.state, RowState::Answered);
    EXPECT_EQ(row.info.protocol, Protocol::NetQuake);
    // The row keeps the address that was asked, not the "a:1" the reply gives.
    EXPECT_EQ(row.address, server.Address(0));
    ASSERT_EQ(row.info.playerList.size(), 2u);
    EXPECT_EQ(row.info.playerList[0].name, "Zed");  // by player number
    EXPECT_EQ(row.info.playerList[1].name, "Amy");
    EXPECT_EQ(row.info.playerList[1].frags, 7);
    EXPECT_EQ(row.info.playerList[1].minutes, 2);
    EXPECT_EQ(row.info.playerList[1].top, 2);
}

TEST(ServerScan, StopEndsTheScanAtOnce) {
    UdpResponders silent(1, [](std::size_t, const std::string&, int) { return std::nullopt; });
    std::atomic<int> asked{0};
    const auto start = std::chrono::steady_clock::now();
    // The stop function turns true on its fourth call. A single try would wait 5 seconds, so
    // ending within 2 shows the scan asks it while waiting.
    const ScanResult result = Scan({{silent.Address(0)}, {}, {}}, {3, 5000, 8}, {}, [&] { return ++asked > 3; });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // A stopped scan leaves the row as it was; Silent is for servers whose tries have run out.
    EXPECT_EQ(result.servers[0].state, RowState::Asking);
}
