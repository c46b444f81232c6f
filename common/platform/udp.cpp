// SPDX-License-Identifier: GPL-3.0-or-later
#include "udp.h"

#include <chrono>
#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace kr::platform {

namespace {

// Sends and receives datagrams over one non-blocking socket per IP family, and turns host names
// into endpoints. An Endpoint keeps its port in host byte order; ToSockaddr and FromSockaddr
// change it to and from the system's form. A family whose socket could not be opened holds
// NoSocket, which is tested before the socket is used. Receive hands out one datagram a call, so a
// caller calls again until it returns false.
constexpr std::intptr_t NoSocket = -1;
constexpr int ReceiveRoom = 1 << 21;  // the replies of a few hundred servers at once
constexpr std::size_t LargestDatagram = 65536;

#ifdef _WIN32
using Length = int;
// The static is set once, on the first call, even with several threads; a failed start is
// remembered and not tried again.
bool StartSockets() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}
void CloseSocket(std::intptr_t s) { closesocket(static_cast<SOCKET>(s)); }
std::intptr_t OpenSocket(int family) {
    if (!StartSockets()) return NoSocket;
    const SOCKET s = socket(family, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return NoSocket;
    u_long nonBlocking = 1;
    // Receive reads before it waits, so a blocking socket would hang there when no datagram has
    // come.
    ioctlsocket(s, FIONBIO, &nonBlocking);
    return static_cast<std::intptr_t>(s);
}
#else
using Length = socklen_t;
void CloseSocket(std::intptr_t s) { close(static_cast<int>(s)); }
std::intptr_t OpenSocket(int family) {
    // Both flags are set as the socket is made, so a program started meanwhile by another thread
    // cannot inherit it.
    const int s = socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    return s < 0 ? NoSocket : s;
}
#endif

using Native = decltype(socket(0, 0, 0));
// The members hold std::intptr_t, which fits a SOCKET as well as an int, so the header needs no
// system headers.
Native NativeOf(std::intptr_t s) { return static_cast<Native>(s); }

// The result is ignored: a socket whose option is refused is still used, with the system's
// default.
void SetOption(std::intptr_t s, int level, int name, int value) {
    setsockopt(NativeOf(s), level, name, reinterpret_cast<const char*>(&value), sizeof value);
}

// Returns the size of the family's own structure, not of the whole storage, as the length sendto
// is given. Fields not set here, such as the IPv6 scope id, stay 0.
Length ToSockaddr(const Endpoint& e, sockaddr_storage& out) {
    std::memset(&out, 0, sizeof out);
    if (e.v6) {
        auto& a = reinterpret_cast<sockaddr_in6&>(out);
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(e.port);
        std::memcpy(&a.sin6_addr, e.address.data(), 16);
        return sizeof a;
    }
    auto& a = reinterpret_cast<sockaddr_in&>(out);
    a.sin_family = AF_INET;
    a.sin_port = htons(e.port);
    std::memcpy(&a.sin_addr, e.address.data(), 4);
    return sizeof a;
}

bool FromSockaddr(const sockaddr* sa, Endpoint& out) {
    // Clearing first leaves the last twelve bytes of an IPv4 address zero; Endpoint's comparison
    // covers all sixteen, so leftovers would make equal addresses differ.
    out = Endpoint{};
    if (sa->sa_family == AF_INET) {
        const auto* a = reinterpret_cast<const sockaddr_in*>(sa);
        std::memcpy(out.address.data(), &a->sin_addr, 4);
        out.port = ntohs(a->sin_port);
        return true;
    }
    if (sa->sa_family == AF_INET6) {
        const auto* a = reinterpret_cast<const sockaddr_in6*>(sa);
        out.v6 = true;
        std::memcpy(out.address.data(), &a->sin6_addr, 16);
        out.port = ntohs(a->sin6_port);
        return true;
    }
    return false;
}

}  // namespace

std::string EndpointText(const Endpoint& e) {
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(e.v6 ? AF_INET6 : AF_INET, e.address.data(), text, sizeof text);
    std::string out;
    if (e.v6) out += '[';
    out += text;
    if (e.v6) out += ']';
    out += ':';
    out += std::to_string(e.port);
    return out;
}

bool NumericEndpoint(const std::string& host, std::uint16_t port, Endpoint& out) {
    out = Endpoint{};
    out.port = port;
    if (inet_pton(AF_INET, host.c_str(), out.address.data()) == 1) return true;
    out.v6 = true;
    return inet_pton(AF_INET6, host.c_str(), out.address.data()) == 1;
}

std::vector<Endpoint> Resolve(const std::string& host, std::uint16_t port) {
    Endpoint numeric;
    if (NumericEndpoint(host, port, numeric)) return {numeric};
#ifdef _WIN32
    if (!StartSockets()) return {};
#endif
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // With one socket type asked for, getaddrinfo does not repeat each address for stream and raw
    // sockets.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return {};
    std::vector<Endpoint> v4;
    std::vector<Endpoint> v6;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        Endpoint e;
        if (!FromSockaddr(a->ai_addr, e)) continue;
        // The lookup was given no service, so its ports are 0; the caller's port is filled in
        // here.
        e.port = port;
        std::vector<Endpoint>& list = e.v6 ? v6 : v4;
        bool seen = false;
        for (const Endpoint& other : list) seen = seen || other == e;
        if (!seen) list.push_back(e);
    }
    freeaddrinfo(found);
    v4.insert(v4.end(), v6.begin(), v6.end());
    return v4;
}

UdpSockets::UdpSockets() : v4_(OpenSocket(AF_INET)), v6_(OpenSocket(AF_INET6)) {
    if (v4_ != NoSocket) {
        // Without this option the system refuses a send to a broadcast address.
        SetOption(v4_, SOL_SOCKET, SO_BROADCAST, 1);
        SetOption(v4_, SOL_SOCKET, SO_RCVBUF, ReceiveRoom);
    }
    if (v6_ != NoSocket) {
        // Keeps IPv4 traffic off this socket, so no IPv4 sender shows up as a mapped IPv6 address.
        SetOption(v6_, IPPROTO_IPV6, IPV6_V6ONLY, 1);
        SetOption(v6_, SOL_SOCKET, SO_RCVBUF, ReceiveRoom);
    }
}

UdpSockets::~UdpSockets() {
    if (v4_ != NoSocket) CloseSocket(v4_);
    if (v6_ != NoSocket) CloseSocket(v6_);
}

bool UdpSockets::Usable() const { return v4_ != NoSocket || v6_ != NoSocket; }

bool UdpSockets::Send(const Endpoint& to, std::string_view bytes) {
    const std::intptr_t s = to.v6 ? v6_ : v4_;
    if (s == NoSocket) return false;
    sockaddr_storage address;
    const Length length = ToSockaddr(to, address);
    // An error gives -1, which matches no size; an empty datagram counts as sent when the result
    // is 0.
    return sendto(NativeOf(s), bytes.data(), static_cast<int>(bytes.size()), 0,
                  reinterpret_cast<const sockaddr*>(&address), length) == static_cast<long>(bytes.size());
}

bool UdpSockets::Receive(int waitMs, std::string& bytes, Endpoint& from) {
#ifdef _WIN32
    WSAPOLLFD watched[2] = {};
#else
    pollfd watched[2] = {};
#endif
    int count = 0;
    for (std::intptr_t s : {v4_, v6_}) {
        if (s == NoSocket) continue;
        // Open sockets are packed to the front: with IPv6 alone, it sits in watched[0] and count
        // is 1.
        watched[count].fd = NativeOf(s);
        watched[count].events = POLLIN;
        ++count;
    }
    if (count == 0) return false;
    // Whatever is waiting first; a wait only when nothing is.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass reads without waiting, the second after one wait. If the wait ends but
        // neither socket yields a datagram, the result is false, possibly before waitMs is over.
        if (pass == 1) {
            if (waitMs <= 0) return false;
#ifdef _WIN32
            if (WSAPoll(watched, static_cast<ULONG>(count), waitMs) <= 0) return false;
#else
            if (poll(watched, static_cast<nfds_t>(count), waitMs) <= 0) return false;
#endif
        }
        for (int i = 0; i < count; ++i) {
            // Full size again for each try, since an earlier datagram shrank the string; a shorter
            // buffer would cut a datagram off.
            bytes.resize(LargestDatagram);
            sockaddr_storage sender{};
            Length senderLength = sizeof sender;
            const auto got = recvfrom(watched[i].fd, bytes.data(), static_cast<int>(bytes.size()), 0,
                                      reinterpret_cast<sockaddr*>(&sender), &senderLength);
            // Nothing waiting is reported as an error on a non-blocking socket, so the other
            // socket gets its turn.
            if (got < 0) continue;
            bytes.resize(static_cast<std::size_t>(got));
            if (FromSockaddr(reinterpret_cast<const sockaddr*>(&sender), from)) return true;
        }
    }
    return false;
}

std::int64_t NowMicroseconds() {
    // The steady clock has no fixed starting point, so only differences between two results mean
    // anything.
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace kr::platform
