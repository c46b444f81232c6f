// SPDX-License-Identifier: GPL-3.0-or-later
#include "UdpResponders.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace kr::test {

namespace {

// Runs UDP servers on loopback for tests: the constructor binds the sockets, then one thread polls
// them all and sends back what the test's function answers. Binding to port 0 lets the system
// choose, and getsockname reads the choice.
int BoundSocket(std::uint16_t& port) {
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no UDP socket on 127.0.0.1");
    port = ntohs(address.sin_port);
    return s;
}

}  // namespace

UdpResponders::UdpResponders(std::size_t count, Answer answer)
    : answer_(std::move(answer)), ports_(count), counts_(count) {
    for (std::size_t i = 0; i < count; ++i) sockets_.push_back(BoundSocket(ports_[i]));
    // Started last, because Run copies the socket list once at its beginning.
    thread_ = std::thread([this] { Run(); });
}

UdpResponders::~UdpResponders() {
    stop_ = true;
    // Joined before the sockets close, so Run never polls a closed descriptor.
    thread_.join();
    for (int s : sockets_) close(s);
}

void UdpResponders::Run() {
    std::vector<pollfd> watched;
    for (int s : sockets_) watched.push_back({s, POLLIN, 0});
    std::string buffer(65536, '\0');
    while (!stop_) {
        // The 20 ms timeout lets the loop notice stop_ even when no request comes.
        if (poll(watched.data(), watched.size(), 20) <= 0) continue;
        for (std::size_t i = 0; i < watched.size(); ++i) {
            if ((watched[i].revents & POLLIN) == 0) continue;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t got =
                recvfrom(watched[i].fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (got < 0) continue;
            // Counted before the reply goes out, so a client holding its reply is already included
            // in Requests.
            const int count = ++counts_[i];
            const std::optional<std::string> reply = answer_(i, buffer.substr(0, static_cast<std::size_t>(got)), count);
            if (reply && from.sin_addr.s_addr == htonl(INADDR_LOOPBACK))
                sendto(watched[i].fd, reply->data(), reply->size(), 0, reinterpret_cast<sockaddr*>(&from), length);
        }
    }
}

std::uint16_t FreeUdpPort() {
    std::uint16_t port = 0;
    close(BoundSocket(port));
    return port;
}

std::string MasterReplyOf(const std::vector<std::uint16_t>& ports) {
    // Two literals, because a d directly after \xff would be read as another hex digit.
    std::string reply = "\xff\xff\xff\xff"
                        "d\n";
    for (std::uint16_t port : ports) {
        // The explicit length keeps the zero bytes, which would otherwise end the string.
        reply += std::string("\x7f\x00\x00\x01", 4);
        // High byte first: port 26000 (0x6590) becomes 0x65, 0x90.
        reply += static_cast<char>(port >> 8);
        reply += static_cast<char>(port & 0xff);
    }
    return reply;
}

}  // namespace kr::test
