// The progression rule after a completed or skipped level, the mode titles and the skip design event.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/PreferenceStore.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/level/GamePlayManager.h"

namespace tiptoe {
namespace {

using Prefs = PlayerPrefsHandler;

// The saved values the rule works on, as an aggregate so that cases read as brace lists. The
// counts of modes 2 and 3 are not in it, so a test that cares about them checks them separately.
struct Progress {
    int mode, level, mode0Count, mode1Count;
    bool operator==(const Progress&) const = default;
};

// Lets gtest print the four values when a comparison fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Progress& p) {
    return os << "(" << p.mode << ", " << p.level << ", " << p.mode0Count << ", " << p.mode1Count << ")";
}

class ProgressionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // PlayerPrefs gets a plain pointer while the fixture keeps ownership, so TearDown detaches
        // it before the members are destroyed.
        PlayerPrefs::Attach(store.get());
        Analytics::Reset();
        // The manager stands alone on a bare object and no frame is run: the tests call its
        // methods directly.
        manager = world.CreateObject("GamePlay")->AddComponent<GamePlayManager>();
    }
    void TearDown() override { PlayerPrefs::Attach(nullptr); }
    static void Save(const Progress& p) {
        Prefs::SetCurrentMode(p.mode);
        Prefs::SetCurrentLevel(p.level);
        Prefs::SetMode0_UnlockLevel(p.mode0Count);
        Prefs::SetMode1_UnlockLevel(p.mode1Count);
    }
    static Progress Saved() {
        return {Prefs::CurrentMode(), Prefs::CurrentLevel(), Prefs::Mode0_UnlockLevel(),
                Prefs::Mode1_UnlockLevel()};
    }
    // gtest builds a new fixture for each test, so each starts with an empty store.
    std::unique_ptr<PreferenceStore> store = PreferenceStore::OpenInMemory();
    World world;
    GamePlayManager* manager = nullptr;
};

TEST_F(ProgressionTest, WorkedExamples) {
    struct Case {
        Progress before, after;
        const char* what;
    };
    // Levels count from 0 but unlocked counts from 1, so a level is the newest when level + 1
    // equals its mode's count. {0, 0, 1, 0} is such a case and the count grows to 2; in {0, 3, 7,
    // 0} 4 is below 7, so only the level moves.
    const Case cases[] = {
        {{0, 0, 1, 0}, {0, 1, 2, 0}, "first level done; level 1 unlocks and is next"},
        {{0, 3, 7, 0}, {0, 4, 7, 0}, "an older level replayed; nothing new unlocks"},
        {{0, 8, 9, 0}, {0, 9, 10, 0}, "level 8 done; the last level unlocks"},
        {{0, 9, 10, 0}, {1, 0, 10, 1}, "mode 0 finished; mode 1 opens with its first level"},
        {{0, 9, 10, 4}, {1, 0, 10, 4}, "mode 0 finished again; mode 1 keeps its count"},
        {{0, 5, 10, 1}, {0, 6, 10, 1}, "a level of a fully unlocked mode"},
        {{1, 2, 10, 3}, {1, 3, 10, 4}, "newest level of mode 1 done"},
        {{1, 9, 10, 10}, {0, 0, 10, 10}, "mode 1 finished; back to the first level of mode 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Overwrites all four values, so no case depends on the result of the one before.
        Save(c.before);
        manager->UnlockNextLevel();
        EXPECT_EQ(Saved(), c.after);
    }
}

TEST_F(ProgressionTest, OutOfRangeValuesPassThroughAndOtherModesCountFromModeZero) {
    // An unlocked count above 10 leaves the level where it is; a level outside 0..9 in a full mode too.
    Save({0, 4, 12, 0});
    manager->UnlockNextLevel();
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(Saved(), (Progress{0, 4, 12, 0}));
    Save({0, 11, 10, 0});
    manager->UnlockNextLevel();
    EXPECT_EQ(Saved(), (Progress{0, 11, 10, 0}));

    // Mode 2 reads mode 0's count (level 3 is its newest), stores the result as mode 2's and leaves
    // mode 0's alone.
    Save({2, 3, 4, 0});
    // Differs from mode 0's 4 on purpose: the 5 expected below is 4 + 1, which shows which count
    // was read.
    Prefs::SetMode2_UnlockLevel(1);
    manager->UnlockNextLevel();
    EXPECT_EQ(Saved(), (Progress{2, 4, 4, 0}));
    EXPECT_EQ(Prefs::Mode2_UnlockLevel(), 5);
    // After its tenth level a further mode returns to mode 0.
    Save({3, 9, 10, 0});
    manager->UnlockNextLevel();
    EXPECT_EQ(Saved(), (Progress{0, 0, 10, 0}));
    EXPECT_EQ(Prefs::Mode3_UnlockLevel(), 1) << "mode 3's count is stored nowhere";
}

TEST_F(ProgressionTest, ModeTitlesAndTheSkipDesignEvent) {
    const std::pair<int, const char*> titles[] = {
        {0, "ZuzirarOraReDid"}, {1, "Zovodav Oz Uze Darovizi"}, {2, "WrongMode"}, {-1, "WrongMode"}};
    for (auto [mode, title] : titles) {
        // GetModeName takes no argument; it goes by the saved mode at the moment of the call.
        Prefs::SetCurrentMode(mode);
        EXPECT_EQ(manager->GetModeName(), title);
    }
    Analytics::Reset();
    Prefs::SetCurrentMode(0);
    Prefs::SetCurrentLevel(3);
    manager->GASkipLevelRewardEvent();
    Prefs::SetCurrentMode(1);
    Prefs::SetCurrentLevel(0);
    manager->GASkipLevelRewardEvent();
    auto events = Analytics::RecentEvents();
    // An assertion, because the lines below index both events.
    ASSERT_EQ(events.size(), 2u);
    // The event names the level counted from 1: saved level 3 gives 4, and saved level 0 gives 1.
    EXPECT_EQ(nlohmann::json::parse(events[0])["eventId"], "ModeZuzirarOraReDid Level Skipped 4");
    EXPECT_EQ(nlohmann::json::parse(events[1])["eventId"], "ModeZovodav Oz Uze Darovizi Level Skipped 1");
}

}  // namespace
}  // namespace tiptoe
