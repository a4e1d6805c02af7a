/*
 * Derives a countdown from one saved timestamp and a fixed wait: SecondsLeft rereads the timestamp
 * and the clock on each call, and Claim restarts the wait by overwriting the timestamp once the
 * countdown is at zero.
 */
#include "engine/platform/TimedRewardTimer.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/RewardClock.h"

namespace tiptoe {

// The wait is held between 0 and 366 days, so a negative one counts as none.
TimedRewardTimer::TimedRewardTimer(std::string keyPrefix, std::int64_t waitSeconds)
    : key_(keyPrefix + "_LastClaim"), wait_(std::clamp<std::int64_t>(waitSeconds, 0, 366LL * 86400)) {}

bool TimedRewardTimer::LastClaim(std::int64_t& seconds) const {
    if (!PlayerPrefs::HasKey(key_)) return false;
    std::string text = PlayerPrefs::GetString(key_, "");
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // Trailing characters fail too: "12x" parses as 12 but stops short of the end.
    if (ec != std::errc() || end != text.data() + text.size()) {
        Log::Warning("Timed reward: saved \"" + key_ + "\" = '" + text +
                     "' is not a time; the reward opens as if never claimed");
        return false;
    }
    return true;
}

std::int64_t TimedRewardTimer::SecondsLeft() const {
    std::int64_t last = 0;
    if (!LastClaim(last)) return 0;
    std::int64_t now = RewardClock::NowSeconds();
    // Both sides are bounded by the clock's range, so the sums cannot overflow.
    last = std::clamp<std::int64_t>(last, -(1LL << 50), 1LL << 50);
    // Saved 1000 with a wait of 3600 leaves 2600 at clock 2000, and 0 from 4600 on.
    return std::max<std::int64_t>(0, last + wait_ - now);
}

bool TimedRewardTimer::Claim() {
    if (!Available()) return false;
    PlayerPrefs::SetString(key_, std::to_string(RewardClock::NowSeconds()));
    return true;
}

}  // namespace tiptoe
