// SPDX-License-Identifier: GPL-3.0-or-later
// The server queries' requests and the readers of their replies (real replies
// of mvdsv and DarkPlaces among the cases, and each cut short), the typed
// addresses, and the server browser's lists in the settings tree.
#include "ConfigNames.h"
#include "FreshTree.h"
#include "Repair.h"
#include "ServerLists.h"
#include "ServerQuery.h"
#include "regunit.h"

#include <gtest/gtest.h>

#include <string>

using namespace kr::servers;
using namespace std::string_literals;

namespace {

// mvdsv 0.35 with ktx 1.42, as it answered "status" (with the NUL it sends at the end).
const std::string MvdsvStatus =
    "\xff\xff\xff\xffn\\*gamedir\\ktx\\maxfps\\77\\maxclients\\24\\maxspectators\\8\\deathmatch\\3\\pm_ktjump\\1"
    "\\*version\\MVDSV 0.35\\*z_ext\\511\\hostname\\Kestrune Test\\*qvm\\so\\*progs\\so\\ktxver\\1.42"
    "\\timelimit\\30\\map\\dm4\\status\\Standby\n"
    "12 5 31 48 \"\xd2\xe1\xee\xe7\xe5\xf2\" \"base\" 4 13\n"
    "13 -9999 2 20 \"\\s\\Watcher\" \"\" 0 0\n"
    "14 0 0 99 \"no colours\" \"base\"\n"
    "this is no player line\n\0"s;

// DarkPlaces (Debian's 20180908) with +sv_protocolname QUAKE, as it answered CCREQ_SERVER_INFO.
const std::string DarkPlacesInfo = "\x80\x00\x00\x23\x83"
                                   "0.0.0.0:26099\0DP Test\0test\0\x02\x08\x03"s;

// Builds a player's reply as a server would send it: a four-byte header, the reply code, the
// player's number, the name with its NUL, three 32-bit numbers and the address with its NUL. The
// number goes in as a char, so player 0 really adds a zero byte.
std::string NetQuakePlayer(int number, const std::string& name, int colours, int frags, int seconds) {
    std::string body = "\x84"s + static_cast<char>(number) + name + '\0';
    // Low byte first, four bytes each. The cast to unsigned makes negative frags plain bits: -3 is
    // sent as fd ff ff ff.
    for (int value : {colours, frags, seconds})
        for (int i = 0; i < 4; ++i) body += static_cast<char>((static_cast<unsigned>(value) >> (8 * i)) & 0xff);
    body += "192.168.1.5:26000\0"s;
    // The length counts the header's own four bytes and, unlike the numbers above, goes high byte
    // first. For "Grunt" the body is 38 bytes, so the header ends in 00 2a (42).
    const std::size_t length = body.size() + 4;
    return "\x80\x00"s + static_cast<char>(length >> 8) + static_cast<char>(length & 0xff) + body;
}

}  // namespace

TEST(ServerQuery, RequestsAreTheBytesTheEnginesExpect) {
    EXPECT_EQ(QuakeWorldStatusRequest(), "\xff\xff\xff\xffstatus\n");
    EXPECT_EQ(MasterListRequest(), "c\n");
    // The suffix s keeps the zero bytes; a plain literal would end after the first byte. The
    // fourth byte is the whole packet's length: 4 of header, 1 of command, 6 of "QUAKE" with its
    // NUL and 1 of version make 12.
    EXPECT_EQ(NetQuakeServerInfoRequest(), "\x80\x00\x00\x0c\x02QUAKE\0\x03"s);
    EXPECT_EQ(NetQuakePlayerInfoRequest(2), "\x80\x00\x00\x06\x03\x02"s);
}

TEST(ServerQuery, QuakeWorldStatusGivesNameMapPlayersAndSpectators) {
    const auto server = ParseQuakeWorldStatus(MvdsvStatus);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->name, "Kestrune Test");
    EXPECT_EQ(server->map, "dm4");
    EXPECT_EQ(server->maxPlayers, 24);
    EXPECT_EQ(server->game, "ktx");
    // Every key and value pair of the first line is kept, also those that fill a field of their
    // own, such as hostname and map.
    EXPECT_EQ(server->rules.size(), 15u);
    EXPECT_EQ(server->players, 2);  // the spectator does not count
    // The list holds the spectator too, so it is one longer than the player count. The last line
    // of the reply starts with no numbers and is passed over without spoiling the rest.
    ASSERT_EQ(server->playerList.size(), 3u);
    const Player& ranger = server->playerList[0];
    EXPECT_EQ(ranger.name, "Ranger");  // Quake's gold letters read as plain ones
    EXPECT_EQ((std::vector<int>{ranger.id, ranger.frags, ranger.minutes, ranger.ping, ranger.top, ranger.bottom}),
              (std::vector<int>{12, 5, 31, 48, 4, 13}));
    // The "\s\" before the name marks a spectator and is taken off the name.
    EXPECT_TRUE(server->playerList[1].spectator);
    EXPECT_EQ(server->playerList[1].name, "Watcher");
    // This line ends after the skin, with no colours, and still counts as a player.
    EXPECT_EQ(server->playerList[2].name, "no colours");
}

TEST(ServerQuery, RepliesThatAreNotWholeAreRefused) {
    const struct {
        std::string reply;
        // Chooses the reader that gets the reply.
        bool quakeWorld;
    } refused[] = {
        {"\xff\xff\xff\xffl\\hostname\\x\n", true},  // another kind of reply
        {"\xff\xff\xff\xffn", true},                 // no server info
        {"\xff\xff\xff\xffnhostname\\x\n", true},
        {"\x80\x00\x00\x23\x83"s, false},  // the header says more than there is
        {"\x80\x00\x00\x10\x83"
         "0.0.0.0\0name\0map"s,
         false},  // no NUL after the map
        {"\x00\x00\x00\x0a\x83"
         "a\0b\0c\0"s,
         false},  // no control packet
        {"\x80\x00\x00\x0c\x84"
         "a\0b\0c\0\x01\x02\x03"s,
         false},  // a player's reply
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.reply);
        if (c.quakeWorld) EXPECT_FALSE(ParseQuakeWorldStatus(c.reply));
        else EXPECT_FALSE(ParseNetQuakeServerInfo(c.reply));
    }
}

TEST(ServerQuery, NetQuakeServerAndPlayerInfo) {
    const auto server = ParseNetQuakeServerInfo(DarkPlacesInfo);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->protocol, Protocol::NetQuake);
    EXPECT_EQ(server->name, "DP Test");
    EXPECT_EQ(server->map, "test");
    // The last three bytes of the reply are the players, the most allowed and the protocol
    // version: 2, 8 and 3.
    EXPECT_EQ(server->players, 2);
    EXPECT_EQ(server->maxPlayers, 8);
    EXPECT_EQ(server->version, 3);

    // Both colours share one number, the top one in the upper four bits: 0x4d is 4 and 13. The 125
    // seconds come back as 2 whole minutes.
    const auto player = ParseNetQuakePlayerInfo(NetQuakePlayer(1, "Grunt", 0x4d, -3, 125));
    ASSERT_TRUE(player);
    EXPECT_EQ(player->id, 1);
    EXPECT_EQ(player->name, "Grunt");
    EXPECT_EQ((std::vector<int>{player->top, player->bottom, player->frags, player->minutes}),
              (std::vector<int>{4, 13, -3, 2}));
}

// Every reply cut short at any byte is refused or read within the bytes it
// has (the sanitizer build sees any read beyond them).
TEST(ServerQuery, EveryShortenedReplyIsReadWithinItsBytes) {
    const std::string player = NetQuakePlayer(0, "Grunt", 0, 1, 2);
    // The literal is split before the "d" because that is a hex digit, which the escape before it
    // would swallow.
    const std::string master = "\xff\xff\xff\xff"
                               "d\n\x7f\x00\x00\x01\x6b\x6c"s;
    // A status reply is text with no length in it, so a cut one may still read as a shorter reply.
    // What must hold is that cutting never adds players to the three of the whole.
    for (std::size_t n = 0; n < MvdsvStatus.size(); ++n) {
        const auto server = ParseQuakeWorldStatus(std::string_view(MvdsvStatus).substr(0, n));
        if (server) {
            EXPECT_LE(server->playerList.size(), 3u);
        }
    }
    // These replies state their length in the header, so each cut, even by one byte, must be
    // refused.
    for (std::size_t n = 0; n < DarkPlacesInfo.size(); ++n)
        EXPECT_FALSE(ParseNetQuakeServerInfo(std::string_view(DarkPlacesInfo).substr(0, n))) << n;
    for (std::size_t n = 0; n < player.size(); ++n)
        EXPECT_FALSE(ParseNetQuakePlayerInfo(std::string_view(player).substr(0, n))) << n;
    // The only entry is complete only with the last byte, so a cut reply is either refused or an
    // empty list.
    for (std::size_t n = 0; n < master.size(); ++n) {
        const auto list = ParseMasterList(std::string_view(master).substr(0, n));
        if (list) {
            EXPECT_TRUE(list->empty()) << n;
        }
    }
}

// An oversized reply is not refused: it is read up to the limits and the rest is dropped. The
// reply exceeds them all, with 1001 rules, 1000 players, values of 400 characters and names of
// 600.
TEST(ServerQuery, LongRepliesAreBounded) {
    std::string status = "\xff\xff\xff\xffn";
    for (int i = 0; i < 1000; ++i) status += "\\k" + std::to_string(i) + "\\" + std::string(400, 'v');
    status += "\\hostname\\late\n";
    for (int i = 0; i < 1000; ++i) status += "1 2 3 4 \"" + std::string(600, 'n') + "\" \"s\" 1 2\n";
    const auto server = ParseQuakeWorldStatus(status);
    ASSERT_TRUE(server);
    EXPECT_EQ(server->rules.size(), MaxRules);
    EXPECT_EQ(server->rules[0].second.size(), MaxText);
    EXPECT_EQ(server->name, "");  // beyond the rules read
    EXPECT_EQ(server->playerList.size(), MaxPlayers);
    EXPECT_LE(server->playerList[0].name.size(), MaxText);
}

TEST(ServerQuery, MasterListGivesEachServerOnce) {
    const std::string reply = "\xff\xff\xff\xff"
                              "d\n"
                              "\x7f\x00\x00\x01\x6b\x6c"  // 127.0.0.1:27500
                              "\x00\x00\x00\x00\x6b\x6c"  // no address
                              "\xc0\xa8\x01\x02\x00\x00"  // no port
                              "\x0a\x00\x00\x07\x6b\x6d"  // 10.0.0.7:27501
                              "\x0a\x00"s;                // cut short
    const auto list = ParseMasterList(reply);
    ASSERT_TRUE(list);
    // Entries are six bytes: four of address, then the port with its high byte first, so 6b 6c is
    // 107 * 256 + 108 = 27500. The two entries that lack an address or a port are dropped, and so
    // are the two bytes left over at the end.
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0].address[0], 127);
    EXPECT_EQ((*list)[0].port, 27500);
    EXPECT_EQ((*list)[1].address[3], 7);
    EXPECT_EQ((*list)[1].port, 27501);
    // The letter "c" belongs to the request; a list must answer with "d".
    EXPECT_FALSE(ParseMasterList("\xff\xff\xff\xff"
                                 "c\n"));
}

TEST(ServerQuery, TypedAddresses) {
    const struct {
        const char* typed;
        // Nothing here means the text is refused. A port of 0 means none was typed, which is why a
        // typed 0 is an error and not the same as leaving it out.
        std::optional<TypedAddress> read;
        const char* text;  // AddressText of what was read
    } cases[] = {
        {"quake.example.org", TypedAddress{"quake.example.org", 0}, "quake.example.org"},
        {" 10.0.0.7:27501 ", TypedAddress{"10.0.0.7", 27501}, "10.0.0.7:27501"},
        {"[::1]:26000", TypedAddress{"::1", 26000}, "[::1]:26000"},
        {"fe80::1", TypedAddress{"fe80::1", 0}, "fe80::1"},
        {"[::1]", TypedAddress{"::1", 0}, "::1"},
        {"host:0", std::nullopt, ""},
        {"host:65536", std::nullopt, ""},
        {"host:-1", std::nullopt, ""},
        {"host:", std::nullopt, ""},
        {"host:27x", std::nullopt, ""},
        {"[::1", std::nullopt, ""},
        {"[::1]x", std::nullopt, ""},
        {"two words", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto read = ParseTypedAddress(c.typed);
        EXPECT_EQ(read, c.read);
        if (read) {
            // Writing the address back puts brackets round an IPv6 host only when a port follows,
            // so brackets typed without a port are lost. Spaces at the ends go too.
            EXPECT_EQ(AddressText(read->host, read->port), c.text);
        }
    }
}

TEST(ServerLists, FavouritesAndMastersAreKeptBesideTheConfigurations) {
    // The tree must exist before the first read or write, since it points the settings at an empty
    // store of its own.
    kr::test::FreshTree tree;
    // With nothing stored the masters are the default ones, while the favourites are empty.
    EXPECT_EQ(ReadMasters(), DefaultMasters());
    EXPECT_TRUE(ReadFavourites().empty());
    WriteFavourites({"10.0.0.7:27500", "[::1]:26000"});
    WriteMasters({"127.0.0.1:27000"});
    EXPECT_EQ(ReadFavourites(), (std::vector<std::string>{"10.0.0.7:27500", "[::1]:26000"}));
    EXPECT_EQ(ReadMasters(), std::vector<std::string>{"127.0.0.1:27000"});
    WriteFavourites({"10.0.0.8"});  // a shorter list leaves nothing of the longer one
    EXPECT_EQ(ReadFavourites(), std::vector<std::string>{"10.0.0.8"});
    WriteMasters({});  // no masters at all is the player's choice too
    EXPECT_TRUE(ReadMasters().empty());
    // An emptied list stays empty, so returning to the defaults takes this call of its own.
    ResetMasters();
    EXPECT_EQ(ReadMasters(), DefaultMasters());
}

TEST(ServerLists, TheirKeyIsNoConfigurationAndTamblorLeavesItAlone) {
    kr::test::FreshTree tree;
    const std::string root = "SOFTWARE\\Ondrevik\\Kestrune";
    WriteRegString(HKEY_LOCAL_MACHINE, root, "QuakeDir", "/games/quake");
    // Duel gets every value the repair tool knows, at its default, so that a finding below could
    // come only from the server browser's key.
    for (std::size_t i = 0; i < kr::repair::RepairValueNames.size(); ++i)
        WriteRegString(HKEY_LOCAL_MACHINE, root + "\\Duel", kr::repair::RepairValueNames[i],
                       kr::repair::RepairDefaults[i]);
    WriteFavourites({"10.0.0.7:27500"});
    EXPECT_EQ(kr::ConfigurationNames(), std::vector<std::string>{"Duel"});
    EXPECT_EQ(kr::EnumerationPosition("Duel"), 0);  // "Server browser" lists before it
    // The name is refused in any case of letters, so no configuration can be made on top of the
    // server lists.
    EXPECT_NE(kr::NameProblem("server BROWSER"), "");
    EXPECT_EQ(kr::repair::Diagnose().finding, kr::repair::Finding::NoErrors);
    kr::repair::UpdateEntries({});
    // GameType is a value of configurations. Had the update taken this key for one, it would have
    // filled the value in here.
    EXPECT_FALSE(RegValueExists(HKEY_LOCAL_MACHINE, root + "\\Server browser", "GameType"));
    EXPECT_EQ(ReadFavourites(), std::vector<std::string>{"10.0.0.7:27500"});
}

TEST(ServerLists, AddressListsKeepEachAddressOnce) {
    std::vector<std::string> refused;
    // Commas, spaces and line ends all separate. Letter case is ignored when comparing and the
    // first spelling stays, so "A:27000" is dropped as a repeat without being reported; only
    // "c:x", whose port is no number, is.
    EXPECT_EQ(AddressesOfText("a:27000, b\nA:27000 [::1]:27000 c:x", &refused),
              (std::vector<std::string>{"a:27000", "b", "[::1]:27000"}));
    EXPECT_EQ(refused, std::vector<std::string>{"c:x"});
    EXPECT_EQ(WithAddress({"Host:1"}, "host:1"), std::vector<std::string>{"Host:1"});
    EXPECT_EQ(WithAddress({"host:1"}, "host:2"), (std::vector<std::string>{"host:1", "host:2"}));
    // Removing takes out every entry that matches, whatever its case, not just the first.
    EXPECT_EQ(WithoutAddress({"host:1", "HOST:1", "x"}, "host:1"), std::vector<std::string>{"x"});
}
