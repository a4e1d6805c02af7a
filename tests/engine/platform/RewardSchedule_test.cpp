// The daily calendar and the timed reward against a clock that moves like a player's device clock:
// no day or period is paid twice, whatever the moves, and nothing overflows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/DailyRewardCalendar.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/platform/RewardClock.h"
#include "engine/platform/TimedRewardTimer.h"

namespace tiptoe {
namespace {

constexpr std::int64_t kDay = 86400;
// 2026-03-05 12:00:00 UTC.
constexpr std::int64_t kNoon = 1772712000;

class RewardScheduleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Local days are UTC days here, so the expected counts do not depend on the machine.
        const char* tz = std::getenv("TZ");
        savedTz_ = tz ? tz : "";
        hadTz_ = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        PlayerPrefs::Attach(store_.get());
        RewardClock::Freeze(kNoon);
    }
    void TearDown() override {
        RewardClock::Reset();
        PlayerPrefs::Attach(nullptr);
        if (hadTz_) {
            setenv("TZ", savedTz_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    std::unique_ptr<PreferenceStore> store_ = PreferenceStore::OpenInMemory();
    std::string savedTz_;
    bool hadTz_ = false;
};

TEST_F(RewardScheduleTest, LocalDaysCountCalendarDates) {
    EXPECT_EQ(RewardClock::LocalDay(0), 0);
    EXPECT_EQ(RewardClock::LocalDay(kDay - 1), 0);
    EXPECT_EQ(RewardClock::LocalDay(kDay), 1);
    EXPECT_EQ(RewardClock::LocalDay(-1), -1);
    EXPECT_EQ(RewardClock::LocalDay(kNoon), 20517);  // 2026-03-05
    // The clock stays in a range where every sum is safe.
    RewardClock::Shift(INT64_MAX);
    EXPECT_LT(RewardClock::NowSeconds(), INT64_MAX / 2);
}

TEST_F(RewardScheduleTest, ADayAWeekRoundAndAMissedDayStartsOver) {
    DailyRewardCalendar calendar;
    std::vector<int> claimed;
    for (int i = 0; i < 9; ++i) {
        claimed.push_back(calendar.Claim());
        EXPECT_EQ(calendar.Claim(), 0) << "a second claim the same day";
        RewardClock::Shift(kDay);
    }
    EXPECT_EQ(claimed, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 1, 2}));
    EXPECT_EQ(calendar.CurrentStreakDay(), 2);
    RewardClock::Shift(kDay);  // a day missed
    EXPECT_EQ(calendar.CurrentStreakDay(), 0);
    EXPECT_EQ(calendar.ClaimableDay(), 1);
}

TEST_F(RewardScheduleTest, MovingTheClockNeverPaysADayTwice) {
    DailyRewardCalendar calendar;
    ASSERT_EQ(calendar.Claim(), 1);
    struct Move {
        std::int64_t shift;
        int claimable;
    };
    // Each move is from where the previous one left the clock.
    const Move moves[] = {
        {-kDay, 0},            // back a day
        {-3650 * kDay, 0},     // back ten years
        {3650 * kDay, 0},      // forward ten years: the day before the claim
        {kDay, 0},             // the claim day itself
        {kDay / 2 - 1, 0},     // still the claim day (23:59:59)
        {1, 2},                // midnight: the next day
    };
    for (const Move& m : moves) {
        RewardClock::Shift(m.shift);
        EXPECT_EQ(calendar.ClaimableDay(), m.claimable) << "after moving " << m.shift;
        EXPECT_EQ(calendar.Claim(), m.claimable);
    }
    // Far forward: one day 1, not a claim for every day missed.
    RewardClock::Shift(100 * 365 * kDay);
    EXPECT_EQ(calendar.Claim(), 1);
    EXPECT_EQ(calendar.Claim(), 0);
    // Back to the real date: nothing until the day after that far claim.
    RewardClock::Freeze(kNoon);
    EXPECT_EQ(calendar.ClaimableDay(), 0);
    EXPECT_GT(calendar.SecondsUntilNextClaim(), 99 * 365 * kDay);
}

TEST_F(RewardScheduleTest, CountdownRunsToTheNextMidnight) {
    DailyRewardCalendar calendar;
    EXPECT_EQ(calendar.SecondsUntilNextClaim(), 0);
    calendar.Claim();
    EXPECT_EQ(calendar.SecondsUntilNextClaim(), kDay / 2);
    RewardClock::Shift(-2 * kDay);
    EXPECT_EQ(calendar.SecondsUntilNextClaim(), 2 * kDay + kDay / 2);
}

TEST_F(RewardScheduleTest, ADamagedCalendarDayStartsTheWeekOver) {
    DailyRewardCalendar calendar("Cal");
    calendar.Claim();
    PlayerPrefs::SetInt("Cal_Day", 12);
    RewardClock::Shift(kDay);
    LogCapture log;
    EXPECT_EQ(calendar.Claim(), 1);
    EXPECT_TRUE(log.Contains("\"Cal_Day\" = 12 is not a calendar day")) << log.Text();
}

TEST_F(RewardScheduleTest, TheTimedRewardOpensOncePerWaitWhateverTheClockDoes) {
    TimedRewardTimer timer("Gift", 3600);
    EXPECT_TRUE(timer.Claim());
    EXPECT_FALSE(timer.Claim());
    EXPECT_EQ(timer.SecondsLeft(), 3600);
    RewardClock::Shift(3599);
    EXPECT_FALSE(timer.Available());
    RewardClock::Shift(1);
    EXPECT_TRUE(timer.Claim());
    // Set back before the claim: the wait counts from the claim, nothing opens early.
    RewardClock::Shift(-kDay);
    EXPECT_EQ(timer.SecondsLeft(), kDay + 3600);
    EXPECT_FALSE(timer.Claim());
    // Far forward: one claim.
    RewardClock::Shift(50 * 365 * kDay);
    EXPECT_TRUE(timer.Claim());
    EXPECT_FALSE(timer.Claim());
}

TEST_F(RewardScheduleTest, ADamagedClaimTimeIsReportedAndTheGiftOpens) {
    TimedRewardTimer timer("Gift", 3600);
    PlayerPrefs::SetString("Gift_LastClaim", "yesterday");
    LogCapture log;
    EXPECT_TRUE(timer.Available());
    EXPECT_TRUE(log.Contains("\"Gift_LastClaim\" = 'yesterday' is not a time")) << log.Text();
    EXPECT_TRUE(timer.Claim());
    EXPECT_FALSE(timer.Available());
}

}  // namespace
}  // namespace tiptoe
