#include "engine/platform/DailyRewardCalendar.h"

#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/RewardClock.h"

namespace tiptoe {

DailyRewardCalendar::DailyRewardCalendar(std::string keyPrefix)
    : lastDayKey_(keyPrefix + "_LastClaimDay"), dayKey_(keyPrefix + "_Day") {}

DailyRewardCalendar::Saved DailyRewardCalendar::Read() const {
    Saved s;
    if (!PlayerPrefs::HasKey(lastDayKey_)) return s;
    s.claimed = true;
    s.lastDay = PlayerPrefs::GetInt(lastDayKey_, 0);
    s.day = PlayerPrefs::GetInt(dayKey_, 0);
    if (s.day < 1 || s.day > Days) {
        // A damaged entry must not stop the calendar: it starts over at day 1.
        Log::Warning("Daily rewards: saved \"" + dayKey_ + "\" = " + std::to_string(s.day) +
                     " is not a calendar day (1 to 7); the calendar starts over");
        s.day = 0;
    }
    return s;
}

int DailyRewardCalendar::ClaimableDay() const {
    Saved s = Read();
    if (!s.claimed) return 1;
    std::int64_t today = RewardClock::LocalDay(RewardClock::NowSeconds());
    if (today <= s.lastDay) return 0;  // taken today, or the clock reads a day before the last claim
    if (today == s.lastDay + 1 && s.day > 0) return s.day % Days + 1;
    return 1;
}

int DailyRewardCalendar::CurrentStreakDay() const {
    Saved s = Read();
    if (!s.claimed) return 0;
    std::int64_t today = RewardClock::LocalDay(RewardClock::NowSeconds());
    if (today > s.lastDay + 1) return 0;
    return s.day;
}

int DailyRewardCalendar::Claim() {
    int day = ClaimableDay();
    if (day == 0) return 0;
    std::int64_t today = RewardClock::LocalDay(RewardClock::NowSeconds());
    // Day numbers fit an int for some five million years; the clock is bounded far below that.
    PlayerPrefs::SetInt(lastDayKey_, static_cast<int>(today));
    PlayerPrefs::SetInt(dayKey_, day);
    return day;
}

std::int64_t DailyRewardCalendar::SecondsUntilNextClaim() const {
    if (ClaimableDay() != 0) return 0;
    Saved s = Read();
    std::int64_t now = RewardClock::NowSeconds();
    std::int64_t today = RewardClock::LocalDay(now);
    // The next local midnight: the first second of a later day, found by halving (days last 23 to 25
    // hours where the clocks change).
    std::int64_t lo = now, hi = now + 26 * 3600;
    while (hi - lo > 1) {
        std::int64_t mid = lo + (hi - lo) / 2;
        (RewardClock::LocalDay(mid) > today ? hi : lo) = mid;
    }
    // With the clock set back, whole days more until the day after the last claim.
    return (hi - now) + (s.lastDay - today) * 86400;
}

}  // namespace tiptoe
