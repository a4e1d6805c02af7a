#pragma once
// One ping to an IPv4 address, polled and never waited for: an ICMP echo over an unprivileged datagram
// socket where the system allows it (net.ipv4.ping_group_range), otherwise a timed TCP connection to a
// port of that address, whose acceptance or refusal both count as an answer.
#include <functional>
#include <memory>
#include <string>

namespace tiptoe {

class PingProbe {
public:
    virtual ~PingProbe() = default;
    /// Looks (without waiting) whether the answer has come; true once it has, or once the probe failed.
    virtual bool IsDone() = 0;
    /// Round-trip time in whole milliseconds; -1 while there is no answer.
    virtual int Time() const = 0;
    /// "icmp", "tcp", or "" when the probe could not be sent.
    virtual std::string Method() const = 0;
};

/// Milliseconds from any fixed point; the probe reads it when it sends and when it sees the answer.
using PingClock = std::function<double()>;
PingClock SteadyPingClock();

/// Starts a ping to `ipv4` (a dotted address); `tcpPort` is used when ICMP is not allowed. A bad address
/// or a refused socket gives a probe that is done without an answer, and says why in `error`.
std::unique_ptr<PingProbe> StartPing(const std::string& ipv4, int tcpPort, PingClock clock, std::string& error);

}  // namespace tiptoe
