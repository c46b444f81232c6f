// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds the readers of the servers' replies damaged datagrams: every cut of
// good replies of a QuakeWorld server and master and of a NetQuake server,
// then random changes of them. Built with the address and undefined-behaviour
// sanitizers; any crash or sanitizer report ends the run, a case that takes
// longer than a few seconds counts as a hang.
#include "ServerQuery.h"

#include "FuzzDriver.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace std::string_literals;

namespace {

long long taken = 0;  // cases that some reader still took

void Check(const kr::servers::ServerInfo& server) {
    ++taken;
    if (server.name.size() > kr::servers::MaxText || server.map.size() > kr::servers::MaxText ||
        server.rules.size() > kr::servers::MaxRules || server.playerList.size() > kr::servers::MaxPlayers)
        std::abort();
    for (const auto& [key, value] : server.rules)
        if (key.size() > kr::servers::MaxText || value.size() > kr::servers::MaxText) std::abort();
}

void Exercise(const std::string& bytes) {
    if (const auto server = kr::servers::ParseQuakeWorldStatus(bytes)) Check(*server);
    if (const auto server = kr::servers::ParseNetQuakeServerInfo(bytes)) Check(*server);
    if (const auto player = kr::servers::ParseNetQuakePlayerInfo(bytes)) {
        ++taken;
        if (player->name.size() > kr::servers::MaxText) std::abort();
    }
    if (const auto list = kr::servers::ParseMasterList(bytes)) {
        ++taken;
        if (list->size() > kr::servers::MaxListed || list->size() > bytes.size() / 6) std::abort();
    }
    kr::servers::ParseTypedAddress(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    kr::fuzz::Plan plan;
    plan.name = "fuzz_servers";
    plan.seeds = {
        "\xff\xff\xff\xffn\\*gamedir\\ktx\\maxclients\\24\\hostname\\Kestrune Test\\map\\dm4\n"
        "12 5 31 48 \"\xd2\xe1\xee\xe7\xe5\xf2\" \"base\" 4 13\n13 -9999 2 20 \"\\s\\Watcher\" \"\" 0 0\n\0"s,
        "\x80\x00\x00\x23\x83"
        "0.0.0.0:26099\0DP Test\0test\0\x02\x08\x03"s,
        "\x80\x00\x00\x2a\x84\x01Grunt\0\x4d\x00\x00\x00\xfd\xff\xff\xff\x7d\x00\x00\x00"
        "192.168.1.5:26000\0"s,
        "\xff\xff\xff\xff"
        "d\n\x7f\x00\x00\x01\x6b\x6c\x0a\x00\x00\x07\x6b\x6d"s,
        "[::1]:26000"s,
    };
    // Replies as long as a datagram gets: many rules, many players, a long master list.
    std::string rules = "\xff\xff\xff\xffn";
    for (int i = 0; i < 3000; ++i) rules += "\\k\\" + std::string(20, 'v');
    rules += "\n";
    for (int i = 0; i < 600; ++i) rules += "1 2 3 4 \"" + std::string(60, 'n') + "\" \"s\" 1 2\n";
    std::string master = "\xff\xff\xff\xff"
                         "d\n";
    for (int i = 0; i < 10900; ++i) master += "\x7f\x00\x00\x01\x6b\x6c"s;
    plan.hostile = {rules.substr(0, 65507), master.substr(0, 65507)};
    const kr::fuzz::Count count = kr::fuzz::Run(argc, argv, plan, Exercise);
    std::printf("fuzz_servers: %lld cases (%lld cuts of good replies, %lld random; %lld still read), "
                "no crash, no hang, %.1f s\n",
                count.cases, count.cuts, count.cases - count.cuts, taken, count.seconds);
    return 0;
}
