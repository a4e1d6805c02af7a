#pragma once
// The wall clock the daily and timed rewards read: the system clock moved by an offset that tests and
// scripts set (the player's own clock can be wrong or changed too, so the rewards must survive any
// reading). One clock for the whole process, as the device has one.
#include <chrono>
#include <cstdint>

namespace tiptoe {

class RewardClock {
public:
    RewardClock() = delete;

    /// Seconds since 1970-01-01 UTC as the clock reads now.
    static std::int64_t NowSeconds();
    /// Moves the clock by `seconds` (may be negative) from where it reads now.
    static void Shift(std::int64_t seconds);
    /// Stops the clock at `unixSeconds` (tests); Shift then moves the stopped clock.
    static void Freeze(std::int64_t unixSeconds);
    /// Back to the system clock.
    static void Reset();

    /// The local calendar day of `unixSeconds`, counted in days from 1970-01-01 (so consecutive dates
    /// give consecutive numbers, whatever the month).
    static std::int64_t LocalDay(std::int64_t unixSeconds);
};

}  // namespace tiptoe
