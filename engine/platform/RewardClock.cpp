#include "engine/platform/RewardClock.h"

#include <ctime>
#include <limits>
#include <optional>

namespace tiptoe {

namespace {
std::int64_t gOffset = 0;
std::optional<std::int64_t> gFrozen;

// About 100,000 years either way: far beyond any real clock, and safe for every sum made here.
constexpr std::int64_t kLimit = 100'000LL * 366 * 86400;

std::int64_t Clamp(std::int64_t v) { return v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v); }

/// Days from 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
}  // namespace

std::int64_t RewardClock::NowSeconds() {
    std::int64_t base = gFrozen ? *gFrozen
                                : std::chrono::duration_cast<std::chrono::seconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count();
    return Clamp(base + gOffset);
}

void RewardClock::Shift(std::int64_t seconds) { gOffset = Clamp(gOffset + Clamp(seconds)); }

void RewardClock::Freeze(std::int64_t unixSeconds) {
    gFrozen = Clamp(unixSeconds);
    gOffset = 0;
}

void RewardClock::Reset() {
    gFrozen.reset();
    gOffset = 0;
}

std::int64_t RewardClock::LocalDay(std::int64_t unixSeconds) {
    unixSeconds = Clamp(unixSeconds);
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) {
        // Outside what the C library can convert: count UTC days instead.
        return unixSeconds >= 0 ? unixSeconds / 86400 : -((-unixSeconds + 86399) / 86400);
    }
    return DaysFromCivil(static_cast<std::int64_t>(local.tm_year) + 1900, static_cast<unsigned>(local.tm_mon + 1),
                         static_cast<unsigned>(local.tm_mday));
}

}  // namespace tiptoe
