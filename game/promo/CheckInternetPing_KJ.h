#pragma once
// Finds out whether the network answers quickly: one ping to the configured address ("ping.address"),
// waited for at most timeOut seconds of game time, then one call of the caller's callback with yes or
// no and the ping. Yes means the ping answered within the time-out and in under 120 ms.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/platform/Ping.h"

namespace tiptoe {

template <class T>
class TypeBuilder;

class CheckInternetPing_KJ : public Component {
public:
    using Callback = std::function<void(bool answer, PingProbe& ping)>;
    /// Makes the ping of a check; tests put a probe of their own here.
    using ProbeFactory = std::function<std::unique_ptr<PingProbe>(const std::string& address)>;

    /// The first check registered with the World in play.
    static CheckInternetPing_KJ* _instance();
    /// Longest wait for the ping, in seconds of game time.
    float timeOut = 1.0f;
    /// Time waited so far in the current check.
    float tempTime = 0.0f;
    /// A check is running.
    bool busy = false;

    void Awake() override;
    void OnDestroy() override;

    /// Starts a check of the configured address; ignored (no callback) while one runs.
    void CheckInternetConnection(Callback action);
    /// The check routine.
    Routine StartPing(std::string ip, Callback action);
    /// Ends a check and calls the callback.
    void PingFinished(PingProbe& p, const Callback& action);

    /// A check whose answer goes to the log (for scripts and trying it by hand).
    void CheckAndLog();

    static inline ProbeFactory probeFactory;

    static void Register(TypeBuilder<CheckInternetPing_KJ>& type);
};

}  // namespace tiptoe
