/*
 * Gives the player's saved progress, counters and switches typed getters and setters over the
 * PlayerPrefs key store. Nothing is cached: each getter reads the store and brings its own default
 * for a missing key, and the setters write values as given, without range checks, so limits are
 * the caller's to keep. Modes and achievements use families of keys built from a base and a
 * number. The only state held here is a replaceable clock, shared by the whole process, from which
 * the reward time stamps are taken.
 */
#include "game/core/PlayerPrefsHandler.h"

#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/SystemTime.h"

namespace tiptoe {
namespace {

std::function<std::tm()>& Clock() {
    // A local static is built on first use, so SetClock works even when called during another
    // file's static initialisation. It starts empty, which means system time.
    static std::function<std::tm()> clock;
    return clock;
}

std::tm LocalNow() {
    // The first Clock() tests whether a function is set and the second pair of brackets calls it.
    // Without the test, calling an empty std::function would throw.
    if (Clock()) return Clock()();
    return LocalTimeNow();
}

// Joins base and number with no separator: "Level" and 12 give "Level12". Reader and writer must
// both build keys this way or they would miss each other's entries.
std::string Numbered(std::string_view key, int n) {
    return std::string(key) + std::to_string(n);
}

}  // namespace

int PlayerPrefsHandler::Coins() {
    // The default is returned, not stored. On a new profile SetCoins(Coins() + 50) therefore
    // writes 1050.
    return PlayerPrefs::GetInt(coins, 1000);
}
void PlayerPrefsHandler::SetCoins(int value) {
    PlayerPrefs::SetInt(coins, value);
}
int PlayerPrefsHandler::Trophies() {
    return PlayerPrefs::GetInt(trophies, 0);
}
void PlayerPrefsHandler::SetTrophies(int value) {
    PlayerPrefs::SetInt(trophies, value);
}
int PlayerPrefsHandler::CurrentMode() {
    return PlayerPrefs::GetInt(currentModeString, 0);
}
void PlayerPrefsHandler::SetCurrentMode(int value) {
    PlayerPrefs::SetInt(currentModeString, value);
}
int PlayerPrefsHandler::CurrentLevel() {
    return PlayerPrefs::GetInt(currentLevelString, 0);
}
void PlayerPrefsHandler::SetCurrentLevel(int value) {
    PlayerPrefs::SetInt(currentLevelString, value);
}
int PlayerPrefsHandler::TotalLevelsCompleted() {
    return PlayerPrefs::GetInt(totalLevelsCompleted, 0);
}
void PlayerPrefsHandler::SetTotalLevelsCompleted(int value) {
    PlayerPrefs::SetInt(totalLevelsCompleted, value);
}
int PlayerPrefsHandler::Mode0_UnlockLevel() {
    return PlayerPrefs::GetInt(mode0_UnlockLevelString, 1);
}
void PlayerPrefsHandler::SetMode0_UnlockLevel(int value) {
    PlayerPrefs::SetInt(mode0_UnlockLevelString, value);
}
int PlayerPrefsHandler::Mode1_UnlockLevel() {
    // With nothing stored this mode reads 0, where the other three read 1.
    return PlayerPrefs::GetInt(mode1_UnlockLevelString, 0);
}
void PlayerPrefsHandler::SetMode1_UnlockLevel(int value) {
    PlayerPrefs::SetInt(mode1_UnlockLevelString, value);
}
int PlayerPrefsHandler::Mode2_UnlockLevel() {
    return PlayerPrefs::GetInt(mode2_UnlockLevelString, 1);
}
void PlayerPrefsHandler::SetMode2_UnlockLevel(int value) {
    PlayerPrefs::SetInt(mode2_UnlockLevelString, value);
}
int PlayerPrefsHandler::Mode3_UnlockLevel() {
    return PlayerPrefs::GetInt(mode3_UnlockLevelString, 1);
}
void PlayerPrefsHandler::SetMode3_UnlockLevel(int value) {
    PlayerPrefs::SetInt(mode3_UnlockLevelString, value);
}
int PlayerPrefsHandler::Hints() {
    return PlayerPrefs::GetInt(hints, 0);
}
void PlayerPrefsHandler::SetHints(int value) {
    PlayerPrefs::SetInt(hints, value);
}
int PlayerPrefsHandler::Keys() {
    return PlayerPrefs::GetInt(keys, 0);
}
void PlayerPrefsHandler::SetKeys(int value) {
    PlayerPrefs::SetInt(keys, value);
}
int PlayerPrefsHandler::VideoPack1Counter() {
    // Reading does not count. The caller adds one and stores the result, so the first such step
    // turns a missing entry into 1.
    return PlayerPrefs::GetInt(videoPack1Counter, 0);
}
void PlayerPrefsHandler::SetVideoPack1Counter(int value) {
    PlayerPrefs::SetInt(videoPack1Counter, value);
}
int PlayerPrefsHandler::VideoPack2Counter() {
    return PlayerPrefs::GetInt(videoPack2Counter, 0);
}
void PlayerPrefsHandler::SetVideoPack2Counter(int value) {
    PlayerPrefs::SetInt(videoPack2Counter, value);
}
int PlayerPrefsHandler::VideoPack3Counter() {
    return PlayerPrefs::GetInt(videoPack3Counter, 0);
}
void PlayerPrefsHandler::SetVideoPack3Counter(int value) {
    PlayerPrefs::SetInt(videoPack3Counter, value);
}
int PlayerPrefsHandler::VideoPack4Counter() {
    return PlayerPrefs::GetInt(videoPack4Counter, 0);
}
void PlayerPrefsHandler::SetVideoPack4Counter(int value) {
    PlayerPrefs::SetInt(videoPack4Counter, value);
}
int PlayerPrefsHandler::VideoPack5Counter() {
    return PlayerPrefs::GetInt(videoPack5Counter, 0);
}
void PlayerPrefsHandler::SetVideoPack5Counter(int value) {
    PlayerPrefs::SetInt(videoPack5Counter, value);
}

// The argument is the mode's number, not a flag: SetUnlockMode(2) stores 1 under the key ending in
// 2, which IsModeUnlocked(2) then reads. Repeating it changes nothing.
void PlayerPrefsHandler::SetUnlockMode(int value) {
    PlayerPrefs::SetInt(Numbered(modeString, value), 1);
}
bool PlayerPrefsHandler::IsModeUnlocked(int index) {
    return PlayerPrefs::GetInt(Numbered(modeString, index), 0) != 0;
}

std::string PlayerPrefsHandler::LastCollectedTime() {
    // The fallback is worked out on each call, even when a stamp is stored, and is not saved.
    // Until the first SetLastCollectedTime, the answer moves with the clock and no time appears to
    // have passed.
    return PlayerPrefs::GetString(TimeString, CurrentTime());
}
void PlayerPrefsHandler::SetLastCollectedTime(std::string_view value) {
    PlayerPrefs::SetString(TimeString, value);
}

std::string PlayerPrefsHandler::CurrentTime() {
    // One reading of the clock for all four parts, so a second or day boundary between them cannot mix
    // two moments into one stamp.
    std::tm now = LocalNow();
    // Day of the month and time of day as seconds: the 3rd at 02:10:05 gives 259200 + 7200 + 600 +
    // 5 = "267005". Day 31 stays below 2.8 million, well inside an int.
    return std::to_string(now.tm_mday * 86400 + now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec);
}

// Replaces the time source for CurrentTime and for LastCollectedTime's fallback; an empty function
// brings system time back.
void PlayerPrefsHandler::SetClock(std::function<std::tm()> clock) {
    Clock() = std::move(clock);
}

bool PlayerPrefsHandler::GetBool(std::string_view key) {
    return PlayerPrefs::GetInt(key, 0) != 0;
}

// Unlike the overload above, this one accepts only 0 and 1 as stored answers and lets the default
// decide for other numbers. A stored 5 gives true with default true and false with default false,
// while GetBool(key) gives true.
bool PlayerPrefsHandler::GetBool(std::string_view key, bool value) {
    int stored = PlayerPrefs::GetInt(key, value ? 1 : 0);
    if (stored == 0) return false;
    return stored == 1 || value;
}

void PlayerPrefsHandler::SetBool(std::string_view key, bool value) {
    PlayerPrefs::SetInt(key, value ? 1 : 0);
}

// Unlocked and claimed are separate marks, each 0 or 1 per achievement. Neither setter looks at
// the other mark, so the caller keeps the order of unlocking before claiming.
int PlayerPrefsHandler::GetUnlockedAchievement(int achievementNo) {
    return PlayerPrefs::GetInt(Numbered(unlockAchievementString, achievementNo), 0);
}
void PlayerPrefsHandler::SetUnlockedAchievement(int achievementNo) {
    PlayerPrefs::SetInt(Numbered(unlockAchievementString, achievementNo), 1);
}
int PlayerPrefsHandler::GetClaimedAchievement(int achievementNo) {
    return PlayerPrefs::GetInt(Numbered(claimedAchievementString, achievementNo), 0);
}
void PlayerPrefsHandler::SetClaimedAchievement(int achievementNo) {
    PlayerPrefs::SetInt(Numbered(claimedAchievementString, achievementNo), 1);
}

}  // namespace tiptoe
