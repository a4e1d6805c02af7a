#pragma once
// The one place that names the keys of the game's saved progress and the default each key reads as
// when it was never written. Static members only; never placed on an object. Built on PlayerPrefs.
#include <functional>
#include <string>
#include <string_view>

#include "engine/platform/SystemTime.h"  // std::tm
#include "game/core/Areas.h"

namespace tiptoe {

/// Saved progress: typed properties over the preference store, switch operations and shared constants.
class PlayerPrefsHandler {
public:
    PlayerPrefsHandler() = delete;

    static constexpr int Mode0TotalLevels = 10;
    static constexpr int Mode1TotalLevels = 10;
    /// Inventory slots of the player.
    static constexpr int TotalItems = 4;
    static constexpr std::string_view PlayerTag = "Player";
    static constexpr std::string_view EnemyTag = "Enemy";

    // Key texts. "n"-numbered keys are the text followed by the decimal number ("mode" + 2 = "mode2").
    static constexpr std::string_view coins = "Coins";
    static constexpr std::string_view trophies = "Pacifier";
    static constexpr std::string_view currentModeString = "currentMode";
    static constexpr std::string_view currentLevelString = "currentLevel";
    static constexpr std::string_view mode0_UnlockLevelString = "mode0_UnlockLevel";
    static constexpr std::string_view mode1_UnlockLevelString = "mode1_UnlockLevel";
    static constexpr std::string_view mode2_UnlockLevelString = "mode2_UnlockLevel";
    static constexpr std::string_view mode3_UnlockLevelString = "mode3_UnlockLevel";
    static constexpr std::string_view modeString = "mode";
    static constexpr std::string_view totalLevelsCompleted = "totalLevelsCompleted";
    static constexpr std::string_view TimeString = "TimeString";
    static constexpr std::string_view unlockAchievementString = "unlockAchievement";
    static constexpr std::string_view claimedAchievementString = "claimedAchievement";
    static constexpr std::string_view hints = "Hints";
    static constexpr std::string_view keys = "Keys";
    static constexpr std::string_view videoPack1Counter = "videoPack1Counter";
    static constexpr std::string_view videoPack2Counter = "videoPack2Counter";
    static constexpr std::string_view videoPack3Counter = "videoPack3Counter";
    static constexpr std::string_view videoPack4Counter = "videoPack4Counter";
    static constexpr std::string_view videoPack5Counter = "videoPack5Counter";

    /// The area whose trigger zone the player entered last; in memory only, kept across scene loads.
    static inline Areas CurrentPlayerArea = Areas::None;

    // Typed properties: each reads its key with its default and writes the value unchanged (no clamping).
    static int Coins();  ///< default 1000
    static void SetCoins(int value);
    static int Trophies();  ///< default 0
    static void SetTrophies(int value);
    static int CurrentMode();  ///< zero-based mode, default 0
    static void SetCurrentMode(int value);
    static int CurrentLevel();  ///< zero-based level within the mode, default 0
    static void SetCurrentLevel(int value);
    static int TotalLevelsCompleted();  ///< default 0
    static void SetTotalLevelsCompleted(int value);
    static int Mode0_UnlockLevel();  ///< unlocked level count of mode 0, default 1
    static void SetMode0_UnlockLevel(int value);
    static int Mode1_UnlockLevel();  ///< default 0 (mode 1 closed)
    static void SetMode1_UnlockLevel(int value);
    static int Mode2_UnlockLevel();  ///< default 1
    static void SetMode2_UnlockLevel(int value);
    static int Mode3_UnlockLevel();  ///< default 1
    static void SetMode3_UnlockLevel(int value);
    static int Hints();  ///< default 0
    static void SetHints(int value);
    static int Keys();  ///< default 0
    static void SetKeys(int value);
    static int VideoPack1Counter();  ///< reward videos watched toward coin pack 1, default 0
    static void SetVideoPack1Counter(int value);
    static int VideoPack2Counter();
    static void SetVideoPack2Counter(int value);
    static int VideoPack3Counter();
    static void SetVideoPack3Counter(int value);
    static int VideoPack4Counter();
    static void SetVideoPack4Counter(int value);
    static int VideoPack5Counter();
    static void SetVideoPack5Counter(int value);

    /// Stores 1 under "mode" + `value` (a key apart from "mode<n>_UnlockLevel").
    static void SetUnlockMode(int value);
    /// True when the integer under "mode" + `index` is non-zero.
    static bool IsModeUnlocked(int index);

    /// The text under "TimeString"; when absent, CurrentTime() at this moment (never empty).
    static std::string LastCollectedTime();
    static void SetLastCollectedTime(std::string_view value);
    /// Local day of month * 86400 + hour * 3600 + minute * 60 + second, as decimal text: a stamp
    /// within the month that restarts every month.
    static std::string CurrentTime();
    /// Replaces the local clock CurrentTime reads (tests); an empty function restores the system clock.
    static void SetClock(std::function<std::tm()> clock);

    /// True when the integer under `key` is non-zero (default 0).
    static bool GetBool(std::string_view key);
    /// Reads `key` with default 1 when `value` is true, else 0: 0 gives false; any other integer gives
    /// true when it is 1 or `value` is true (so with `value` false a stored 2 reads false).
    static bool GetBool(std::string_view key, bool value);
    /// Stores 1 for true, 0 for false.
    static void SetBool(std::string_view key, bool value);

    /// The integer under "unlockAchievement" + `achievementNo` (default 0); 1 means reached.
    static int GetUnlockedAchievement(int achievementNo);
    /// Stores 1 under "unlockAchievement" + `achievementNo`.
    static void SetUnlockedAchievement(int achievementNo);
    /// The integer under "claimedAchievement" + `achievementNo` (default 0); 1 means paid out.
    static int GetClaimedAchievement(int achievementNo);
    /// Stores 1 under "claimedAchievement" + `achievementNo`.
    static void SetClaimedAchievement(int achievementNo);
};

}  // namespace tiptoe
