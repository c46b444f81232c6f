// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerScan.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>

namespace kr::servers {

namespace {

using platform::Endpoint;

// Asks servers, masters and the LAN over UDP and gathers the answers into rows, reporting changes
// on the way. Queries are named by their index in queries_: they wait in waiting_, move to active_
// when sent, and are sent again or given up by ExpireAt. A packet finds its query through at_ by
// its sender, and an answer may add rows and queries, as a master's list does. pendingOf_ tells
// when a row has nothing left to wait for. Scan adds its targets first; Run then works until both
// queues are empty or stop returns true.
enum class Ask { QuakeWorldStatus, NetQuakeInfo, NetQuakePlayer, MasterList, LanQuakeWorld, LanNetQuake };

// One request to one endpoint. open turns false once it is answered, given up or no longer needed,
// but the entry stays in queries_, so the indexes held in the other containers remain valid.
struct Query {
    Endpoint to;
    Ask ask;
    std::size_t owner = 0;  // the server's row, or the master's
    int player = 0;         // NetQuake's player number
    int sends = 0;
    std::int64_t sentAt = 0;
    bool open = true;
};

// Bounds the queries that one reply can cause, as its player count is a byte and may say 255.
constexpr int MaxNetQuakePlayers = 64;
// Caps a single wait for a packet, so that a quiet scan still asks stop often.
constexpr int SliceMs = 20;

class Scanner {
public:
    Scanner(const ScanOptions& options, const std::function<void(const ScanReport&)>& report)
        : options_(options), report_(report) {}

    void AddTyped(const std::string& typed) {
        const std::optional<TypedAddress> address = ParseTypedAddress(typed);
        // The row is made before the address is judged, so a bad one is still shown, as an unknown
        // host.
        const std::size_t row = NewRow(typed, Source::Typed);
        if (!address) {
            result_.servers[row].state = RowState::UnknownHost;
            return;
        }
        result_.servers[row].address = AddressText(address->host, address->port);
        const auto ask = [&](std::uint16_t port, Ask kind) {
            const std::vector<Endpoint> found = platform::Resolve(address->host, port);
            if (found.empty()) return;
            // emplace keeps an earlier row of the same endpoint, so with a typed port the second
            // protocol changes nothing here.
            known_.emplace(found.front(), row);
            Enqueue(found.front(), kind, row);
        };
        // The protocol is not known from the address, so both are tried: at their own default
        // ports, or both at the typed one.
        ask(address->port != 0 ? address->port : QuakeWorldPort, Ask::QuakeWorldStatus);
        ask(address->port != 0 ? address->port : NetQuakePort, Ask::NetQuakeInfo);
        // Enqueue raises the count, so 0 means that neither lookup found an endpoint.
        if (pendingOf_[row] == 0) result_.servers[row].state = RowState::UnknownHost;
    }

    void AddMaster(const std::string& typed) {
        const std::optional<TypedAddress> address = ParseTypedAddress(typed);
        const std::size_t index = result_.masters.size();
        result_.masters.push_back({typed, RowState::Asking, 0});
        std::vector<Endpoint> found;
        if (address) {
            result_.masters[index].address = AddressText(address->host, address->port);
            found = platform::Resolve(address->host, address->port != 0 ? address->port : QuakeWorldMasterPort);
        }
        if (found.empty()) {
            result_.masters[index].state = RowState::UnknownHost;
            return;
        }
        // Stays after the query is closed, so that further packets of the list are still credited
        // to this master.
        masterAt_[found.front()] = index;
        Enqueue(found.front(), Ask::MasterList, index);
    }

    void AddLan(Endpoint broadcast) {
        // The owner 0 given below is not used: a broadcast belongs to no row, and AnswerLan makes
        // one for a server that answers.
        broadcast.port = NetQuakePort;
        Enqueue(broadcast, Ask::LanNetQuake, 0);
        broadcast.port = QuakeWorldPort;
        Enqueue(broadcast, Ask::LanQuakeWorld, 0);
    }

    void ReportAll() {
        for (std::size_t i = 0; i < result_.servers.size(); ++i) ReportServer(i);
        for (std::size_t i = 0; i < result_.masters.size(); ++i) ReportMaster(i);
    }

    ScanResult Run(const std::function<bool()>& stop) {
        if (!sockets_.Usable()) {
            for (Query& q : queries_) q.open = false;
            for (std::size_t row = 0; row < result_.servers.size(); ++row) Settle(row);
            for (std::size_t i = 0; i < result_.masters.size(); ++i)
                if (result_.masters[i].state == RowState::Asking) SetMaster(i, RowState::Silent);
            return result_;
        }
        std::string bytes;
        Endpoint from;
        while (!(stop && stop())) {
            SendWaiting();
            const std::int64_t now = platform::NowMicroseconds();
            ExpireAt(now);
            // ExpireAt has just dropped the closed queries, so an empty active_ means that no
            // answer is awaited.
            if (active_.empty() && waiting_.empty()) break;
            // Read everything that is there, then wait until the next timeout at most.
            int waitMs = std::clamp(static_cast<int>((NextTimeout() - now) / 1000) + 1, 0, SliceMs);
            // Only the first call may wait; the later ones empty what has already arrived. The + 1
            // above rounds up, so with 3400 us left the wait is 4 ms and does not end just short
            // of the timeout.
            while (sockets_.Receive(waitMs, bytes, from)) {
                Answer(from, bytes);
                waitMs = 0;
            }
        }
        return result_;
    }

private:
    std::size_t NewRow(const std::string& address, Source source) {
        result_.servers.push_back({address, source, RowState::Asking, {}, -1});
        // Runs parallel to result_.servers, so both must grow together.
        pendingOf_.push_back(0);
        return result_.servers.size() - 1;
    }

    void Enqueue(const Endpoint& to, Ask ask, std::size_t owner, int player = 0) {
        const std::size_t id = queries_.size();
        // This may move the queries, so a Query reference taken earlier must not be used after a
        // call of Enqueue.
        queries_.push_back({to, ask, owner, player, 0, 0, true});
        // Only the status and info queries decide whether a row falls silent; a player query that
        // gets no reply leaves the row answered.
        if (IsServerAsk(ask)) ++pendingOf_[owner];
        at_[to].push_back(id);
        waiting_.push_back(id);
    }

    static bool IsServerAsk(Ask ask) { return ask == Ask::QuakeWorldStatus || ask == Ask::NetQuakeInfo; }
    static bool IsLan(Ask ask) { return ask == Ask::LanNetQuake || ask == Ask::LanQuakeWorld; }

    static std::string RequestOf(const Query& q) {
        switch (q.ask) {
        case Ask::QuakeWorldStatus:
        case Ask::LanQuakeWorld:
            return QuakeWorldStatusRequest();
        case Ask::NetQuakeInfo:
        case Ask::LanNetQuake:
            return NetQuakeServerInfoRequest();
        case Ask::NetQuakePlayer:
            return NetQuakePlayerInfoRequest(q.player);
        case Ask::MasterList:
            return MasterListRequest();
        }
        return {};
    }

    void Send(std::size_t id) {
        Query& q = queries_[id];
        ++q.sends;
        q.sentAt = platform::NowMicroseconds();
        sockets_.Send(q.to, RequestOf(q));  // a refused send is a try without an answer
    }

    void SendWaiting() {
        while (!waiting_.empty() && active_.size() < static_cast<std::size_t>(options_.inFlight)) {
            const std::size_t id = waiting_.front();
            waiting_.pop_front();
            // It may have been closed while it waited, when the row's other protocol answered
            // first.
            if (!queries_[id].open) continue;
            Send(id);
            active_.push_back(id);
        }
    }

    std::int64_t NextTimeout() const {
        std::int64_t next = platform::NowMicroseconds() + SliceMs * 1000;
        for (std::size_t id : active_)
            next = std::min(next, queries_[id].sentAt + std::int64_t{options_.retryMs} * 1000);
        return next;
    }

    void ExpireAt(std::int64_t now) {
        std::vector<std::size_t> still;
        still.reserve(active_.size());
        for (std::size_t id : active_) {
            Query& q = queries_[id];
            if (!q.open) continue;
            // Send sets sentAt anew, so with tries at 3 a query goes out at most three times and
            // is given up one retryMs after the last.
            if (now - q.sentAt < std::int64_t{options_.retryMs} * 1000) {
                still.push_back(id);
            } else if (q.sends < options_.tries) {
                Send(id);
                still.push_back(id);
            } else {
                // Must come before Fail, whose call of Settle marks the row silent only when
                // pendingOf_ has already dropped to 0.
                Close(id);
                Fail(q);
            }
        }
        active_.swap(still);
    }

    void Close(std::size_t id) {
        Query& q = queries_[id];
        // A second close must not lower pendingOf_ again.
        if (!q.open) return;
        q.open = false;
        if (IsServerAsk(q.ask)) --pendingOf_[q.owner];
    }

    void Fail(const Query& q) {
        if (IsServerAsk(q.ask)) Settle(q.owner);
        else if (q.ask == Ask::MasterList && result_.masters[q.owner].state == RowState::Asking)
            SetMaster(q.owner, RowState::Silent);
    }

    // A row whose queries have all ended without an answer is silent.
    void Settle(std::size_t row) {
        ServerRow& server = result_.servers[row];
        if (server.state == RowState::Asking && pendingOf_[row] == 0) {
            server.state = RowState::Silent;
            ReportServer(row);
        }
    }

    // The 500 rounds to the nearest millisecond: 23500 us gives 24. The time runs from the latest
    // send, not the first.
    int PingOf(const Query& q) const { return static_cast<int>((platform::NowMicroseconds() - q.sentAt + 500) / 1000); }

    void Answer(const Endpoint& from, const std::string& bytes) {
        const auto found = at_.find(from);
        if (found != at_.end()) {
            // Taking an answer may add to this same vector through Enqueue, so the loop must
            // return at once and not go on to the next id.
            for (std::size_t id : found->second)
                if (AnswerQuery(id, from, bytes)) return;
        }
        // Further packets of a master's list, after its first.
        const auto master = masterAt_.find(from);
        if (master != masterAt_.end()) {
            if (std::optional<std::vector<ListedServer>> list = ParseMasterList(bytes))
                AddListed(master->second, *list);
            // A packet from a master ends here, so a master is not taken for a LAN server.
            return;
        }
        AnswerLan(from, bytes);
    }

    bool AnswerQuery(std::size_t id, const Endpoint& from, const std::string& bytes) {
        Query& q = queries_[id];
        if (!q.open) return false;
        switch (q.ask) {
        case Ask::QuakeWorldStatus:
            if (std::optional<ServerInfo> info = ParseQuakeWorldStatus(bytes)) {
                Answered(q, std::move(*info), from);
                return true;
            }
            return false;
        case Ask::NetQuakeInfo:
            if (std::optional<ServerInfo> info = ParseNetQuakeServerInfo(bytes)) {
                Answered(q, std::move(*info), from);
                return true;
            }
            return false;
        case Ask::NetQuakePlayer:
            if (std::optional<Player> player = ParseNetQuakePlayerInfo(bytes)) {
                // The player queries of a server share its endpoint, so a reply for player 2 is
                // turned down by those for 0 and 1 and goes on to its own.
                if (player->id != q.player) return false;
                Close(id);
                std::vector<Player>& list = result_.servers[q.owner].info.playerList;
                list.push_back(std::move(*player));
                // Replies may arrive in another order than they were asked for.
                std::sort(list.begin(), list.end(), [](const Player& a, const Player& b) { return a.id < b.id; });
                ReportServer(q.owner);
                return true;
            }
            return false;
        case Ask::MasterList:
            if (std::optional<std::vector<ListedServer>> list = ParseMasterList(bytes)) {
                Close(id);
                SetMaster(q.owner, RowState::Answered);
                AddListed(q.owner, *list);
                return true;
            }
            return false;
        case Ask::LanQuakeWorld:
        case Ask::LanNetQuake:
            // Servers answer a broadcast from their own addresses, so AnswerLan takes those
            // packets. The query stays open meanwhile, as several servers may answer it.
            return false;
        }
        return false;
    }

    void Answered(const Query& q, ServerInfo info, const Endpoint& from) {
        // Copied now, because Enqueue at the end may move the query that q refers to.
        const std::size_t row = q.owner;
        // The first answer counts; the row's other queries end with it.
        for (std::size_t other = 0; other < queries_.size(); ++other)
            if (IsServerAsk(queries_[other].ask) && queries_[other].owner == row) Close(other);
        ServerRow& server = result_.servers[row];
        if (server.state != RowState::Asking) return;
        server.state = RowState::Answered;
        server.pingMs = PingOf(q);
        if (server.source == Source::Typed) {
            const std::optional<TypedAddress> typed = ParseTypedAddress(server.address);
            // Keeps the typed host and fills in the port that answered: "host" becomes
            // "host:26000" when the NetQuake query got the reply.
            if (typed) server.address = AddressText(typed->host, from.port);
        }
        const int players = info.protocol == Protocol::NetQuake ? std::min(info.players, MaxNetQuakePlayers) : 0;
        if (info.protocol == Protocol::NetQuake) info.playerList.clear();  // they come one by one
        server.info = std::move(info);
        // Sent to the endpoint that answered; the row counts as answered without waiting for them.
        for (int i = 0; i < players; ++i) Enqueue(from, Ask::NetQuakePlayer, row, i);
        ReportServer(row);
    }

    void AddListed(std::size_t master, const std::vector<ListedServer>& list) {
        for (const ListedServer& listed : list) {
            Endpoint e;
            std::copy(listed.address, listed.address + 4, e.address.begin());
            e.port = listed.port;
            // A server on the lists of two masters gets one row and is counted only for the master
            // whose list came first.
            if (known_.count(e) != 0) continue;
            const std::size_t row = NewRow(platform::EndpointText(e), Source::Master);
            known_[e] = row;
            Enqueue(e, Ask::QuakeWorldStatus, row);
            ++result_.masters[master].listed;
            ReportServer(row);
        }
        ReportMaster(master);
    }

    // A server of the LAN that answers a broadcast: a row of its own, once.
    void AnswerLan(const Endpoint& from, const std::string& bytes) {
        const Query* lan = nullptr;
        for (std::size_t id : active_)
            if (IsLan(queries_[id].ask) && queries_[id].open) lan = &queries_[id];
        // An unknown sender counts only while a broadcast is open. A known one gets no second row,
        // for instance when it answers a repeated broadcast.
        if (lan == nullptr || known_.count(from) != 0) return;
        std::optional<ServerInfo> info = ParseNetQuakeServerInfo(bytes);
        if (!info) info = ParseQuakeWorldStatus(bytes);
        if (!info) return;
        // A copy, because the push_back below may move the query that lan points to.
        const Query sent = *lan;
        const std::size_t row = NewRow(platform::EndpointText(from), Source::Lan);
        known_[from] = row;
        const std::size_t id = queries_.size();
        // Stored as already closed: the new row has a pending count of 0, which Close in Answered
        // would otherwise take to -1. It carries the broadcast's send time, from which PingOf
        // measures.
        queries_.push_back({from, info->protocol == Protocol::NetQuake ? Ask::NetQuakeInfo : Ask::QuakeWorldStatus, row,
                            0, sent.sends, sent.sentAt, false});
        at_[from].push_back(id);
        Answered(queries_[id], std::move(*info), from);
    }

    void SetMaster(std::size_t index, RowState state) {
        result_.masters[index].state = state;
        ReportMaster(index);
    }

    void ReportServer(std::size_t row) {
        if (report_) report_({false, row, result_.servers[row], {}});
    }
    void ReportMaster(std::size_t index) {
        // The first value tells masters from servers, and with it which of the two lists index
        // counts in.
        if (report_) report_({true, index, {}, result_.masters[index]});
    }

    // Both references point to the caller's objects, which must outlive the scanner, as the
    // parameters of Scan do.
    const ScanOptions& options_;
    const std::function<void(const ScanReport&)>& report_;
    platform::UdpSockets sockets_;
    ScanResult result_;
    std::vector<int> pendingOf_;  // open server queries of each row
    std::vector<Query> queries_;
    std::deque<std::size_t> waiting_;
    std::vector<std::size_t> active_;
    std::map<Endpoint, std::vector<std::size_t>> at_;  // the queries sent to each endpoint
    std::map<Endpoint, std::size_t> masterAt_;
    // Typed servers are entered here too, which keeps a master's list or the LAN from adding them
    // a second time.
    std::map<Endpoint, std::size_t> known_;  // rows of listed and LAN servers
};

}  // namespace

ScanResult Scan(const ScanPlan& plan, const ScanOptions& options, const std::function<void(const ScanReport&)>& report,
                const std::function<bool()>& stop) {
    Scanner scanner(options, report);
    for (const std::string& typed : plan.servers) scanner.AddTyped(typed);
    for (const std::string& master : plan.masters) scanner.AddMaster(master);
    for (const platform::Endpoint& lan : plan.lan) scanner.AddLan(lan);
    // AddTyped and AddMaster do not report by themselves, so this shows the starting rows, among
    // them those already marked as unknown hosts.
    scanner.ReportAll();
    return scanner.Run(stop);
}

platform::Endpoint LanBroadcast() {
    platform::Endpoint all;
    // The limited broadcast address, which routers do not pass on. AddLan sets the port for each
    // protocol.
    all.address = {255, 255, 255, 255};
    return all;
}

}  // namespace kr::servers
