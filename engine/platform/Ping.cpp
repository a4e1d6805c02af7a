/*
 * Measures how long an IPv4 address takes to answer, without blocking the caller. StartPing tries
 * an ICMP echo first and falls back to a TCP connection when the echo cannot be sent. It returns a
 * probe in every case, and the caller polls IsDone until it is true, then reads Time, where -1
 * means no answer. The probes set no time limit of their own, so an echo that is never answered
 * stays unfinished until the caller gives up and destroys the probe.
 */
#include "engine/platform/Ping.h"

#ifndef __EMSCRIPTEN__
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cmath>
#include <cstring>

namespace tiptoe {

namespace {

#ifndef __EMSCRIPTEN__
// Owns the socket and the timing that both kinds of probe share. The descriptor is closed as soon
// as the probe is done, or by the destructor if it is dropped earlier.
class SocketProbe : public PingProbe {
public:
    SocketProbe(int fd, std::string method, PingClock clock)
        : fd_(fd), method_(std::move(method)), clock_(std::move(clock)), sent_(clock_ ? clock_() : 0.0) {}
    ~SocketProbe() override {
        if (fd_ >= 0) ::close(fd_);
    }
    int Time() const override { return time_; }
    std::string Method() const override { return method_; }

protected:
    // The time runs up to the poll that notices the answer, so a reply that arrives after 12 ms
    // but is seen at 16 ms counts as 16.
    void Answered() {
        time_ = static_cast<int>(std::lround(clock_() - sent_));
        // A clock that ran backwards must not produce a negative time, since -1 stands for no
        // answer.
        if (time_ < 0) time_ = 0;
        Close();
    }
    void Close() {
        if (fd_ >= 0) ::close(fd_);
        // Keeps the destructor from closing the same descriptor number twice.
        fd_ = -1;
        done_ = true;
    }
    int fd_ = -1;
    bool done_ = false;
    int time_ = -1;
    std::string method_;
    PingClock clock_;
    // Must stay declared after clock_: members are initialised in that order, and the constructor
    // calls clock_ to fill this one.
    double sent_ = 0.0;
};

class IcmpProbe final : public SocketProbe {
public:
    using SocketProbe::SocketProbe;
    bool IsDone() override {
        // Reads on past messages that are not echo replies until an answer, an error or an empty
        // socket ends the loop.
        while (!done_) {
            unsigned char reply[512];
            ssize_t n = ::recv(fd_, reply, sizeof reply, MSG_DONTWAIT);
            if (n < 0) {
                // An empty socket only means "not yet", so the probe stays open; another error
                // ends it with the time still at -1.
                if (errno != EAGAIN && errno != EWOULDBLOCK) Close();
                break;
            }
            // On a datagram ICMP socket the kernel hands over the ICMP message without the IP header.
            if (n >= static_cast<ssize_t>(sizeof(icmphdr)) && reply[0] == ICMP_ECHOREPLY) Answered();
        }
        return done_;
    }
};

class TcpProbe final : public SocketProbe {
public:
    TcpProbe(int fd, PingClock clock, bool connectedAlready, bool refusedAlready)
        : SocketProbe(fd, "tcp", std::move(clock)) {
        // The connection attempt was settled within connect itself, so there is nothing left to
        // poll for.
        if (connectedAlready || refusedAlready) Answered();
    }
    bool IsDone() override {
        if (done_) return true;
        pollfd p{fd_, POLLOUT, 0};
        // A zero timeout makes this a mere look: the socket becomes writable once the connection
        // attempt has succeeded or failed.
        if (::poll(&p, 1, 0) <= 0) return false;
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
        // Accepted or refused, the address answered; anything else (unreachable...) is no answer.
        if (error == 0 || error == ECONNREFUSED) {
            Answered();
        } else {
            Close();
        }
        return done_;
    }
};

#endif

// Stands in when no ping could be started: done at once with no time, so callers need no null
// check.
class FailedProbe final : public PingProbe {
public:
    bool IsDone() override { return true; }
    int Time() const override { return -1; }
    std::string Method() const override { return ""; }
};

}  // namespace

PingClock SteadyPingClock() {
    return [] {
        using namespace std::chrono;
        return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
    };
}

std::unique_ptr<PingProbe> StartPing(const std::string& ipv4, int tcpPort, PingClock clock, std::string& error) {
    if (!clock) clock = SteadyPingClock();
#ifdef __EMSCRIPTEN__
    (void)ipv4;
    (void)tcpPort;
    error = "no ping in this build";
    return std::make_unique<FailedProbe>();
#else
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (::inet_pton(AF_INET, ipv4.c_str(), &address.sin_addr) != 1) {
        error = "\"" + ipv4 + "\" is not an IPv4 address";
        return std::make_unique<FailedProbe>();
    }
    // This kind of socket needs no root rights, but the system may still refuse it; the TCP
    // attempt below then takes over.
    int icmp = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (icmp >= 0) {
        icmphdr echo{};
        echo.type = ICMP_ECHO;
        echo.un.echo.sequence = htons(1);
        // The kernel fills in the identifier and the checksum of a datagram ICMP socket.
        auto probe = std::make_unique<IcmpProbe>(icmp, "icmp", clock);
        // The probe already exists here, so its clock starts before the echo leaves, and a failed
        // send closes the socket when the probe goes out of scope.
        if (::sendto(icmp, &echo, sizeof echo, 0, reinterpret_cast<sockaddr*>(&address), sizeof address) ==
            static_cast<ssize_t>(sizeof echo)) {
            return probe;
        }
        error = std::string("ICMP echo not sent: ") + std::strerror(errno);
    }
    if (tcpPort <= 0 || tcpPort > 65535) {
        error = "no ICMP and no TCP port to try";
        return std::make_unique<FailedProbe>();
    }
    int tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (tcp < 0) {
        error = std::string("no socket: ") + std::strerror(errno);
        return std::make_unique<FailedProbe>();
    }
    address.sin_port = htons(static_cast<uint16_t>(tcpPort));
    int result = ::connect(tcp, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int why = result == 0 ? 0 : errno;
    // In progress is the usual result for a non-blocking socket, and a refusal is an answer too;
    // with any other error no probe can be timed.
    if (result != 0 && why != EINPROGRESS && why != ECONNREFUSED) {
        ::close(tcp);
        error = std::string("cannot connect: ") + std::strerror(why);
        return std::make_unique<FailedProbe>();
    }
    return std::make_unique<TcpProbe>(tcp, clock, result == 0, why == ECONNREFUSED);
#endif
}

}  // namespace tiptoe
