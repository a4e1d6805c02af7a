#pragma once
// The schedule of a seven-day reward calendar: one claim per local calendar day; claiming on the
// next day moves on to the next calendar day, missing a day starts over at day 1, and day 7 is
// followed by day 1 again.
//
// Kept in the preference store under the calendar's own keys ("<prefix>_LastClaimDay", the local day
// number of the last claim, and "<prefix>_Day", the calendar day it paid). Time comes from
// RewardClock. A clock set back before the last claim gives nothing until it reaches the day after
// that claim again, so no day is ever paid twice; a clock moved far forward pays one day 1 and then
// waits for the next day like any other.
#include <cstdint>
#include <string>

namespace tiptoe {

class DailyRewardCalendar {
public:
    static constexpr int Days = 7;

    explicit DailyRewardCalendar(std::string keyPrefix = "DailyRewards");

    /// The calendar day (1..7) that can be claimed now, or 0 when there is none today.
    int ClaimableDay() const;
    /// The calendar day the last claim paid (1..7), or 0 before the first claim or when the run of
    /// days was broken by a missed day (the calendar shows fresh).
    int CurrentStreakDay() const;
    /// Claims the day that can be claimed now; returns it (1..7), or 0 when there is none.
    int Claim();
    /// Seconds until the next claim opens (the next local midnight); 0 when one can be claimed now.
    std::int64_t SecondsUntilNextClaim() const;

private:
    struct Saved {
        bool claimed = false;
        std::int64_t lastDay = 0;
        int day = 0;
    };
    Saved Read() const;

    std::string lastDayKey_;
    std::string dayKey_;
};

}  // namespace tiptoe
