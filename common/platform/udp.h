// SPDX-License-Identifier: GPL-3.0-or-later
// Datagrams to and from game servers: addresses of both IP families, name
// lookup and one non-blocking UDP socket per family. On Windows the same over
// Winsock (started on first use).
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kr::platform {

// An IPv4 or IPv6 address with its port.
struct Endpoint {
    bool v6 = false;
    std::array<std::uint8_t, 16> address{};  // IPv4 in the first four bytes
    std::uint16_t port = 0;
    auto operator<=>(const Endpoint&) const = default;
};

// "1.2.3.4:27500" or "[::1]:27500".
std::string EndpointText(const Endpoint& endpoint);

// The endpoint of a numeric IPv4 ("1.2.3.4") or IPv6 ("::1", without
// brackets) address; false when the text is neither.
bool NumericEndpoint(const std::string& host, std::uint16_t port, Endpoint& out);

// The addresses of a host name or numeric address, IPv4 ones first; empty
// when it has none. Waits for the system's name service.
std::vector<Endpoint> Resolve(const std::string& host, std::uint16_t port);

// One UDP socket for each family the system offers, unbound (the system
// picks a port), non-blocking, with room for the replies of many servers.
class UdpSockets {
public:
    UdpSockets();
    ~UdpSockets();
    UdpSockets(const UdpSockets&) = delete;
    UdpSockets& operator=(const UdpSockets&) = delete;

    // False when not even one socket could be made.
    bool Usable() const;
    // Sends one datagram (to a broadcast address too); false when the system refused it.
    bool Send(const Endpoint& to, std::string_view bytes);
    // Waits up to waitMs (0: not at all) for a datagram on either socket.
    // True with its bytes and sender; false when none came.
    bool Receive(int waitMs, std::string& bytes, Endpoint& from);

private:
    std::intptr_t v4_;
    std::intptr_t v6_;
};

// A monotonic clock in microseconds, for round trips and timeouts.
std::int64_t NowMicroseconds();

}  // namespace kr::platform
