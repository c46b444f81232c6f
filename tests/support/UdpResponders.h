// SPDX-License-Identifier: GPL-3.0-or-later
// Servers of the tests' own on 127.0.0.1: sockets bound to ports the system
// picks, answered on a thread by a function of the test. Nothing is sent to
// any other address.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kr::test {

class UdpResponders {
public:
    // The reply of socket `index` to its `count`-th request (from 1); nullopt: none.
    using Answer = std::function<std::optional<std::string>(std::size_t index, const std::string& request, int count)>;
    UdpResponders(std::size_t count, Answer answer);
    ~UdpResponders();
    UdpResponders(const UdpResponders&) = delete;
    UdpResponders& operator=(const UdpResponders&) = delete;

    std::uint16_t Port(std::size_t index) const { return ports_[index]; }
    std::string Address(std::size_t index) const { return "127.0.0.1:" + std::to_string(ports_[index]); }
    // Requests each socket has had.
    int Requests(std::size_t index) const { return counts_[index].load(); }

private:
    void Run();
    Answer answer_;
    std::vector<int> sockets_;
    std::vector<std::uint16_t> ports_;
    std::vector<std::atomic<int>> counts_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A port of 127.0.0.1 that nothing listens on (bound, then given back).
std::uint16_t FreeUdpPort();

// A QuakeWorld master's reply listing these ports of 127.0.0.1.
std::string MasterReplyOf(const std::vector<std::uint16_t>& ports);

}  // namespace kr::test
