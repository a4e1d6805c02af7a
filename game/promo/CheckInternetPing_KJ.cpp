/*
 * Runs one ping check at a time and hands the verdict to a callback. CheckInternetConnection sets
 * busy and starts the StartPing routine, which adds frame times to tempTime until the probe is
 * done or timeOut is reached; PingFinished then resets both and reports.
 */
#include "game/promo/CheckInternetPing_KJ.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/GameConfig.h"
#include "game/core/WorldSingleton.h"

namespace tiptoe {

namespace {

/// Below this round-trip time the network counts as answering quickly (119 ms does, 120 ms does not).
constexpr int kQuickMilliseconds = 120;

// A set probeFactory replaces the real ping. Otherwise a start error is only logged, and the probe
// is still returned for the check to wait on.
std::unique_ptr<PingProbe> MakeProbe(const std::string& address) {
    if (CheckInternetPing_KJ::probeFactory) return CheckInternetPing_KJ::probeFactory(address);
    std::string error;
    auto probe = StartPing(address, static_cast<int>(GameConfig::Number("ping.tcpPort", 53)), SteadyPingClock(), error);
    if (!error.empty()) Log::Warning("ping " + address + ": " + error);
    return probe;
}

}  // namespace

CheckInternetPing_KJ* CheckInternetPing_KJ::_instance() { return RegisteredInPlay<CheckInternetPing_KJ>(); }

void CheckInternetPing_KJ::Awake() {
    RegisterFirst(*this);
}

void CheckInternetPing_KJ::OnDestroy() {
    Unregister(*this);
}

void CheckInternetPing_KJ::CheckInternetConnection(Callback action) {
    if (busy) return;
    busy = true;
    StartRoutine(StartPing(GameConfig::Text("ping.address", "127.0.0.1"), std::move(action)));
}

Routine CheckInternetPing_KJ::StartPing(std::string ip, Callback action) {
    std::unique_ptr<PingProbe> ping = MakeProbe(ip);
    // One end-of-frame wait serves every frame of the check.
    EndOfFrame endOfFrame;
    while (!ping->IsDone() && tempTime < timeOut) {
        tempTime += DeltaTime();
        co_await endOfFrame;
    }
    PingFinished(*ping, action);
}

void CheckInternetPing_KJ::PingFinished(PingProbe& p, const Callback& action) {
    // Copied before the reset below, because the verdict still needs the waited time.
    float waited = tempTime;
    float limit = timeOut;
    // Reset before the callback runs, so the callback can start the next check.
    busy = false;
    tempTime = 0.0f;
    // With a timeOut of 1 s, 80 ms after a 0.3 s wait is a yes. A wait that reached 1 s is a no
    // even if the ping has answered, and so is a negative time.
    bool answer = waited < limit && p.Time() >= 0 && p.Time() < kQuickMilliseconds;
    if (action) action(answer, p);
}

void CheckInternetPing_KJ::CheckAndLog() {
    CheckInternetConnection([](bool answer, PingProbe& p) {
        Log::Info(std::string("Internet check: ") + (answer ? "True" : "False") + " (" + std::to_string(p.Time()) +
                  " ms by " + (p.Method().empty() ? "nothing" : p.Method()) + ")");
    });
}

void CheckInternetPing_KJ::Register(TypeBuilder<CheckInternetPing_KJ>& type) {
    type.Field("timeOut", &CheckInternetPing_KJ::timeOut)
        .Field("tempTime", &CheckInternetPing_KJ::tempTime)
        .Field("busy", &CheckInternetPing_KJ::busy);
    type.Operation("CheckAndLog", &CheckInternetPing_KJ::CheckAndLog);
}

}  // namespace tiptoe
