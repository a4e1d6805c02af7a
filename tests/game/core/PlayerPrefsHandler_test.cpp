/*
 * Checks the typed accessors over the stored preferences from both sides: a value set through an
 * accessor is read back through the raw store, and raw values are read back through the accessor.
 * That pins the exact key text, which saved games depend on, as well as the defaults and
 * conversions. The integer properties run through one shared table, while flags, modes,
 * achievements and the timestamp have tests of their own. The store and the clock are static
 * state, so the fixture installs a store before a test and releases both afterwards.
 */
#include "game/core/PlayerPrefsHandler.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/PreferenceStore.h"

namespace tiptoe {
namespace {

using H = PlayerPrefsHandler;

/// Each test plays on a fresh install: an empty store of its own.
class PlayerPrefsHandlerTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::Attach(store.get()); }
    // The fixture owns the store and PlayerPrefs is only lent a raw pointer, so it is detached
    // here, before the member is destroyed. The empty clock function puts the real clock back for
    // the next test.
    void TearDown() override {
        PlayerPrefs::Attach(nullptr);
        H::SetClock({});
    }
    // The lambda copies the arguments because it runs later, whenever the code under test asks for
    // the time. Year 124 counts from 1900 and month 4 from zero, giving May 2024, a month in which
    // day 31 exists.
    static void SetClockTo(int day, int hour, int minute, int second) {
        H::SetClock([=] {
            std::tm t{};
            t.tm_year = 124;
            t.tm_mon = 4;
            t.tm_mday = day;
            t.tm_hour = hour;
            t.tm_min = minute;
            t.tm_sec = second;
            return t;
        });
    }
    std::unique_ptr<PreferenceStore> store = PreferenceStore::OpenInMemory();
};

// Holds the key twice: as the handler's constant and as a literal typed here. Changing a constant
// therefore fails the test instead of silently orphaning values already saved under the old key.
struct IntProperty {
    std::string_view constant;
    const char* key;
    int defaultValue;
    int (*get)();
    void (*set)(int);
};

// Add a row for a new integer property and both table-driven tests cover it. Defaults are not
// uniform: mode1_UnlockLevel starts at 0 while the other three modes start at 1.
const IntProperty kIntProperties[] = {
    {H::coins, "Coins", 1000, H::Coins, H::SetCoins},
    {H::trophies, "Pacifier", 0, H::Trophies, H::SetTrophies},
    {H::currentModeString, "currentMode", 0, H::CurrentMode, H::SetCurrentMode},
    {H::currentLevelString, "currentLevel", 0, H::CurrentLevel, H::SetCurrentLevel},
    {H::mode0_UnlockLevelString, "mode0_UnlockLevel", 1, H::Mode0_UnlockLevel, H::SetMode0_UnlockLevel},
    {H::mode1_UnlockLevelString, "mode1_UnlockLevel", 0, H::Mode1_UnlockLevel, H::SetMode1_UnlockLevel},
    {H::mode2_UnlockLevelString, "mode2_UnlockLevel", 1, H::Mode2_UnlockLevel, H::SetMode2_UnlockLevel},
    {H::mode3_UnlockLevelString, "mode3_UnlockLevel", 1, H::Mode3_UnlockLevel, H::SetMode3_UnlockLevel},
    {H::totalLevelsCompleted, "totalLevelsCompleted", 0, H::TotalLevelsCompleted, H::SetTotalLevelsCompleted},
    {H::hints, "Hints", 0, H::Hints, H::SetHints},
    {H::keys, "Keys", 0, H::Keys, H::SetKeys},
    {H::videoPack1Counter, "videoPack1Counter", 0, H::VideoPack1Counter, H::SetVideoPack1Counter},
    {H::videoPack2Counter, "videoPack2Counter", 0, H::VideoPack2Counter, H::SetVideoPack2Counter},
    {H::videoPack3Counter, "videoPack3Counter", 0, H::VideoPack3Counter, H::SetVideoPack3Counter},
    {H::videoPack4Counter, "videoPack4Counter", 0, H::VideoPack4Counter, H::SetVideoPack4Counter},
    {H::videoPack5Counter, "videoPack5Counter", 0, H::VideoPack5Counter, H::SetVideoPack5Counter},
};

TEST_F(PlayerPrefsHandlerTest, FreshInstallReadsTheDefaults) {
    for (const IntProperty& p : kIntProperties) {
        SCOPED_TRACE(p.key);
        // One side is a string_view, so this compares text, not pointers.
        EXPECT_EQ(p.constant, p.key);
        EXPECT_EQ(p.get(), p.defaultValue);
    }
    for (const char* flag : {"Sound", "Music", "FirstPlay", "PrivacyPolicy", "StartingCutScene"}) {
        EXPECT_FALSE(H::GetBool(flag)) << flag;
    }
    for (int n = 0; n < 4; ++n) EXPECT_FALSE(H::IsModeUnlocked(n)) << n;
    for (int n = 0; n < 12; ++n) {
        EXPECT_EQ(H::GetUnlockedAchievement(n), 0) << n;
        EXPECT_EQ(H::GetClaimedAchievement(n), 0) << n;
    }
    // This is a static that the fixture does not reset, so a test that changes it has to put it
    // back.
    EXPECT_EQ(H::CurrentPlayerArea, Areas::None);
    // Reading never writes: a fresh install stays empty.
    EXPECT_FALSE(PlayerPrefs::HasKey("Coins"));
}

TEST_F(PlayerPrefsHandlerTest, EachPropertyHasAKeyOfItsOwnAndPassesValuesUnchanged) {
    int value = -7;
    for (const IntProperty& p : kIntProperties) {
        SCOPED_TRACE(p.key);
        p.set(value);
        // The fallback 12345 is never among the values written, so a setter using a different key
        // would show up here.
        EXPECT_EQ(PlayerPrefs::GetInt(p.key, 12345), value);
        EXPECT_EQ(p.get(), value);
        --value;
    }
    // No two properties share a key: each still holds what it was given.
    value = -7;
    // The sixteen rows received -7 down to -22. Had two shared a key, the later write would have
    // replaced the earlier one and this second pass would find the wrong number.
    for (const IntProperty& p : kIntProperties) EXPECT_EQ(p.get(), value--) << p.key;
    // Written straight through the store (as other parts do), out-of-range values come back as they are.
    for (int raw : {INT_MIN, INT_MAX, 0}) {
        // Zero matters as much as the extremes: Coins defaults to 1000, so reading back 0 shows
        // that a stored zero is not mistaken for a missing key.
        for (const IntProperty& p : kIntProperties) {
            PlayerPrefs::SetInt(p.key, raw);
            EXPECT_EQ(p.get(), raw) << p.key;
        }
    }
}

TEST_F(PlayerPrefsHandlerTest, ModeUnlockUsesItsOwnKey) {
    EXPECT_EQ(H::modeString, "mode");
    H::SetUnlockMode(2);
    EXPECT_EQ(PlayerPrefs::GetInt("mode2", 0), 1);
    EXPECT_TRUE(H::IsModeUnlocked(2));
    EXPECT_FALSE(H::IsModeUnlocked(1));
    // Unlocking a mode must not touch its level progress: the similarly named key stays absent,
    // and the getter below still gives its default of 1.
    EXPECT_FALSE(PlayerPrefs::HasKey("mode2_UnlockLevel"));
    EXPECT_EQ(H::Mode2_UnlockLevel(), 1);
    // Any non-zero value counts as unlocked.
    PlayerPrefs::SetInt("mode3", -4);
    EXPECT_TRUE(H::IsModeUnlocked(3));
}

TEST_F(PlayerPrefsHandlerTest, AchievementsAreNumberedKeysReturnedAsStored) {
    EXPECT_EQ(H::unlockAchievementString, "unlockAchievement");
    EXPECT_EQ(H::claimedAchievementString, "claimedAchievement");
    H::SetUnlockedAchievement(3);
    EXPECT_EQ(PlayerPrefs::GetInt("unlockAchievement3", 0), 1);
    EXPECT_EQ(H::GetUnlockedAchievement(3), 1);
    EXPECT_EQ(H::GetUnlockedAchievement(4), 0);
    EXPECT_EQ(H::GetClaimedAchievement(3), 0);

    // Number 13 ends up in the key as written, so achievement 1, whose key is a prefix of it,
    // stays unclaimed.
    H::SetClaimedAchievement(13);
    EXPECT_EQ(PlayerPrefs::GetInt("claimedAchievement13", 0), 1);
    EXPECT_EQ(H::GetClaimedAchievement(1), 0);
    // The integer itself, not a bool.
    PlayerPrefs::SetInt("unlockAchievement5", 2);
    EXPECT_EQ(H::GetUnlockedAchievement(5), 2);
}

// Without a fallback, any non-zero value is true. With one, 0 and 1 are taken literally and
// everything else, including a missing key, gives the caller's fallback: a stored 2 reads false
// with false and true with true.
TEST_F(PlayerPrefsHandlerTest, GetBoolFollowsItsTwoRules) {
    struct Case {
        std::optional<int> stored;
        bool plain;
        bool withFalse;
        bool withTrue;
    };
    const Case cases[] = {
        {std::nullopt, false, false, true},
        {0, false, false, false},
        {1, true, true, true},
        {2, true, false, true},
        {-1, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        auto fresh = PreferenceStore::OpenInMemory();
        PlayerPrefs::Attach(fresh.get());
        if (c.stored) PlayerPrefs::SetInt("Sound", *c.stored);
        EXPECT_EQ(H::GetBool("Sound"), c.plain);
        EXPECT_EQ(H::GetBool("Sound", false), c.withFalse);
        EXPECT_EQ(H::GetBool("Sound", true), c.withTrue);
        // Goes back to the fixture's store before the local one is destroyed at the end of the
        // iteration.
        PlayerPrefs::Attach(store.get());
    }
}

TEST_F(PlayerPrefsHandlerTest, SetBoolStoresOneAndZero) {
    H::SetBool("StartingCutScene", true);
    EXPECT_EQ(PlayerPrefs::GetInt("StartingCutScene", -1), 1);
    H::SetBool("StartingCutScene", false);
    EXPECT_EQ(PlayerPrefs::GetInt("StartingCutScene", -1), 0);
    // Written false, the key now exists and no longer falls back to the caller's true.
    EXPECT_FALSE(H::GetBool("StartingCutScene", true));
}

// The day is not reduced by one, so the first of the month at midnight is 86400, not 0. For day 5
// at 13:07:09 the sum is 432000 + 46800 + 420 + 9 = 479229.
TEST_F(PlayerPrefsHandlerTest, CurrentTimeIsTheSecondOfTheMonth) {
    struct Case {
        int day, hour, minute, second;
        const char* expected;
    };
    const Case cases[] = {
        {5, 13, 7, 9, "479229"},
        {1, 0, 0, 0, "86400"},
        {10, 0, 0, 5, "864005"},
        {31, 23, 59, 59, "2764799"},
    };
    for (const Case& c : cases) {
        SetClockTo(c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(H::CurrentTime(), c.expected);
    }
}

TEST_F(PlayerPrefsHandlerTest, LastCollectedTimeFallsBackToTheClockOnEveryRead) {
    EXPECT_EQ(H::TimeString, "TimeString");
    SetClockTo(5, 13, 7, 9);
    EXPECT_EQ(H::LastCollectedTime(), "479229");
    // One second later the result moves too, so the first fallback was computed for the caller and
    // not saved.
    SetClockTo(5, 13, 7, 10);
    EXPECT_EQ(H::LastCollectedTime(), "479230");
    EXPECT_FALSE(PlayerPrefs::HasKey("TimeString"));

    H::SetLastCollectedTime("86400");
    EXPECT_EQ(PlayerPrefs::GetString("TimeString"), "86400");
    EXPECT_EQ(H::LastCollectedTime(), "86400");

    // With the real clock the fallback is still a number, never an empty text.
    auto fresh = PreferenceStore::OpenInMemory();
    PlayerPrefs::Attach(fresh.get());
    H::SetClock({});
    std::string now = H::LastCollectedTime();
    EXPECT_FALSE(now.empty());
    EXPECT_EQ(now.find_first_not_of("0123456789"), std::string::npos) << now;
    // Day 1 at midnight gives the smallest possible value, so this bound holds whenever the test
    // runs.
    EXPECT_GE(std::stoi(now), 86400);
}

}  // namespace
}  // namespace tiptoe
