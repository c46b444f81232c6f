// SPDX-License-Identifier: GPL-3.0-or-later
// Asking many servers at once: the servers a player typed (or keeps as
// favourites), those the QuakeWorld masters list and those of the LAN that
// answer a broadcast. Every query has its timeout and a few tries; each
// answer's round trip is its ping. The scan is one call that waits on the
// sockets; a window runs it on a thread of its own and shows each report as
// it comes.
#pragma once

#include "ServerQuery.h"
#include "platform/udp.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kr::servers {

struct ScanPlan {
    std::vector<std::string> servers;     // typed addresses: both protocols are asked, the first answer counts
    std::vector<std::string> masters;     // typed addresses of QuakeWorld masters (port 27000 unless given)
    std::vector<platform::Endpoint> lan;  // broadcast addresses, asked on both protocols' default ports
};

struct ScanOptions {
    int tries = 3;       // sends of a query before its server counts as silent
    int retryMs = 500;   // the wait for an answer after each send
    int inFlight = 256;  // queries waiting for an answer at once
};

enum class Source { Typed, Master, Lan };
enum class RowState { Asking, Answered, Silent, UnknownHost };

struct ServerRow {
    std::string address;  // what a client connects to
    Source source = Source::Typed;
    RowState state = RowState::Asking;
    ServerInfo info;  // once answered
    int pingMs = -1;  // once answered
};

struct MasterRow {
    std::string address;
    RowState state = RowState::Asking;
    std::size_t listed = 0;  // servers it listed
};

// What changed: a server's row (new or changed) or a master's.
struct ScanReport {
    bool master = false;
    std::size_t index = 0;  // in ScanResult's servers or masters
    ServerRow server;
    MasterRow masterRow;
};

struct ScanResult {
    std::vector<ServerRow> servers;  // typed ones first, in their order, then as they were found
    std::vector<MasterRow> masters;
};

// Runs the scan to its end: every query answered or out of tries. report
// (when given) is called on the scanning thread for each change; stop (when
// given) is asked between waits of at most 20 ms and ends the scan early.
// Host names are looked up first, one after the other.
ScanResult Scan(const ScanPlan& plan, const ScanOptions& options,
                const std::function<void(const ScanReport&)>& report = {}, const std::function<bool()>& stop = {});

// The default broadcast address of the LAN (255.255.255.255).
platform::Endpoint LanBroadcast();

}  // namespace kr::servers
