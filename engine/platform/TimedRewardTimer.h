#pragma once
// The schedule of a timed reward: a claim opens again once `waitSeconds` have passed since the last
// one. The last claim's time is kept in the preference store under "<prefix>_LastClaim" (seconds since
// 1970, as text: they outgrow a 32-bit integer). Time comes from RewardClock. A clock set back before
// the last claim gives nothing until it passes that claim plus the wait again; a clock moved far
// forward opens one claim, never several.
#include <cstdint>
#include <string>

namespace tiptoe {

class TimedRewardTimer {
public:
    TimedRewardTimer(std::string keyPrefix, std::int64_t waitSeconds);

    bool Available() const { return SecondsLeft() == 0; }
    /// Seconds until the next claim opens; 0 when it is open.
    std::int64_t SecondsLeft() const;
    /// Records a claim now; false (nothing recorded) when none is open.
    bool Claim();
    std::int64_t WaitSeconds() const { return wait_; }

private:
    /// The saved time of the last claim, or false when there is none (or it cannot be read).
    bool LastClaim(std::int64_t& seconds) const;

    std::string key_;
    std::int64_t wait_;
};

}  // namespace tiptoe
