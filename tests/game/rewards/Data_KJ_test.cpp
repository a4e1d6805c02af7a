// The reward hub: which event each reward number raises, what analytics hears, and how subscriptions
// come and go (a handle per subscription, dropped with its subscriber; a raise runs over a snapshot).
#include "game/rewards/Data_KJ.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/PreferenceStore.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/level/GamePlayManager.h"

namespace tiptoe {
namespace {

// Shared by all listeners, so it shows the order in which different listeners ran and not just
// what each one heard.
std::vector<std::string> journal;

/// Listens to every reward event and writes what it heard into the journal.
struct Listener {
    explicit Listener(std::string n) : name(std::move(n)) {}
    std::string name;
    void Coins1000() { journal.push_back(name + ":1000"); }
    void Coins3000() { journal.push_back(name + ":3000"); }
    void Coins5000() { journal.push_back(name + ":5000"); }
    void Coins10000() { journal.push_back(name + ":10000"); }
    void Coins15000() { journal.push_back(name + ":15000"); }
    void Coins20000() { journal.push_back(name + ":20000"); }
    void Coins2x() { journal.push_back(name + ":2x"); }
    void Level(int value) { journal.push_back(name + ":level" + std::to_string(value)); }
    void Skip() { journal.push_back(name + ":skip"); }
    void Wife() { journal.push_back(name + ":wife"); }

    // The handles live in the listener, so its destruction ends its subscriptions.
    std::vector<Subscription> subscriptions;

    // The callbacks keep this object's address, so a listener must stay where it is once it has
    // subscribed. All ten events are joined, which lets a test notice a wrong event as well as a
    // missing one.
    void SubscribeAll() {
        subscriptions.push_back(Data_KJ::OnRewardCoins_1000.Connect([this] { Coins1000(); }));
        subscriptions.push_back(Data_KJ::OnRewardCoins_3000.Connect([this] { Coins3000(); }));
        subscriptions.push_back(Data_KJ::OnRewardCoins_5000.Connect([this] { Coins5000(); }));
        subscriptions.push_back(Data_KJ::OnRewardCoins_10000.Connect([this] { Coins10000(); }));
        subscriptions.push_back(Data_KJ::OnRewardCoins_15000.Connect([this] { Coins15000(); }));
        subscriptions.push_back(Data_KJ::OnRewardCoins_20000.Connect([this] { Coins20000(); }));
        subscriptions.push_back(Data_KJ::OnRewardCoins_2x.Connect([this] { Coins2x(); }));
        subscriptions.push_back(Data_KJ::OnRewardLevel.Connect([this](int v) { Level(v); }));
        subscriptions.push_back(Data_KJ::OnRewardSkipLevel.Connect([this] { Skip(); }));
        subscriptions.push_back(Data_KJ::OnRewardWifeDistraction.Connect([this] { Wife(); }));
    }
};

// The hub's events and AdType are static and outlive a test. Clearing them before and after each
// one keeps a subscription or a reward number from leaking into the next.
void ClearHub() {
    Data_KJ::OnRewardCoins_1000.Clear();
    Data_KJ::OnRewardCoins_3000.Clear();
    Data_KJ::OnRewardCoins_5000.Clear();
    Data_KJ::OnRewardCoins_10000.Clear();
    Data_KJ::OnRewardCoins_15000.Clear();
    Data_KJ::OnRewardCoins_20000.Clear();
    Data_KJ::OnRewardCoins_2x.Clear();
    Data_KJ::OnRewardLevel.Clear();
    Data_KJ::OnRewardSkipLevel.Clear();
    Data_KJ::OnRewardWifeDistraction.Clear();
    Data_KJ::AdType = 0;
}

/// The analytics events of this test, each as "category:detail" (ads: placement; design: id).
std::vector<std::string> AnalyticsHeard() {
    std::vector<std::string> out;
    for (const std::string& line : Analytics::RecentEvents()) {
        auto j = nlohmann::json::parse(line);
        if (j["category"] == "ads") {
            // These three fields are the same for every reward, so they are checked here once for
            // all tests, and the returned text needs just the placement.
            EXPECT_EQ(j["action"], "RewardReceived");
            EXPECT_EQ(j["adType"], "RewardedVideo");
            EXPECT_EQ(j["sdk"], "Admob");
            out.push_back("ads:" + j["placement"].get<std::string>());
        } else if (j["category"] == "design") {
            out.push_back("design:" + j["eventId"].get<std::string>());
        }
    }
    return out;
}

class RewardHubTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The preferences work on a fresh store in memory, so each test starts as on a new install
        // and writes nothing to disk. The store is a member with an initial value and so exists
        // before SetUp runs.
        PlayerPrefs::Attach(store.get());
        Analytics::Reset();
        ClearHub();
        journal.clear();
    }
    void TearDown() override {
        ClearHub();
        Analytics::Reset();
        // Detached here because the store is destroyed after TearDown, and the static PlayerPrefs
        // must not keep its address.
        PlayerPrefs::Attach(nullptr);
    }
    std::unique_ptr<PreferenceStore> store = PreferenceStore::OpenInMemory();
};

TEST_F(RewardHubTest, EachRewardNumberRaisesItsEventAndReportsItsPlacement) {
    struct Case {
        int adType;
        const char* heard;      // journal entry of the one listener, or "" for none
        const char* placement;  // ad event placement, or "" for no event
    };
    // The numbers 1 to 10 each have an event. 0, 11 and -3 lie outside them and must raise nothing
    // and report nothing.
    const Case cases[] = {
        {0, "", ""},
        {1, "a:1000", "1000 Coins"},
        {2, "a:3000", "3000 Coins"},
        {3, "a:5000", "5000 Coins"},
        {4, "a:10000", "10000 Coins"},
        {5, "a:15000", "15000 Coins"},
        {6, "a:20000", "20000 Coins"},
        {7, "a:2x", "2x Coins"},
        {8, "a:level1", "Level Unlock"},  // mode 0 on a fresh install: one level unlocked
        {9, "a:skip", "Skip Level"},      // no game-play manager: no design event
        {10, "a:wife", "Wife Distraction"},
        {11, "", ""},
        {-3, "", ""},
    };
    Listener a{"a"};
    a.SubscribeAll();
    for (const Case& c : cases) {
        SCOPED_TRACE("AdType " + std::to_string(c.adType));
        // The journal and the analytics are emptied per case, so each comparison covers one raise.
        journal.clear();
        Analytics::Reset();
        Data_KJ::AdType = c.adType;
        Data_KJ::RewardedAdWatched();
        std::vector<std::string> expectedJournal;
        // The first character of "" is the terminating zero, so the test is false for a case that
        // expects silence.
        if (*c.heard) expectedJournal.push_back(c.heard);
        EXPECT_EQ(journal, expectedJournal);
        std::vector<std::string> expectedEvents;
        if (*c.placement) expectedEvents.push_back(std::string("ads:") + c.placement);
        EXPECT_EQ(AnalyticsHeard(), expectedEvents);
        EXPECT_EQ(Data_KJ::AdType, c.adType) << "the hub never resets AdType";
    }
}

TEST_F(RewardHubTest, RewardWithoutSubscribersStillReportsAndRepeatsUntilAdTypeChanges) {
    Data_KJ::AdType = 1;
    // Nobody listens yet, so this raise leaves no journal entry but still sends its ad event. With
    // the second raise that makes two ad events and one entry.
    Data_KJ::RewardedAdWatched();
    Listener a{"a"};
    a.SubscribeAll();
    Data_KJ::RewardedAdWatched();  // a second finished video after the one request
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1000"}));
    EXPECT_EQ(AnalyticsHeard(), (std::vector<std::string>{"ads:1000 Coins", "ads:1000 Coins"}));
}

TEST_F(RewardHubTest, LevelUnlockCarriesTheCurrentModesCount) {
    Listener a{"a"};
    a.SubscribeAll();
    // The two counts differ, 7 and 3, so a raise that read the wrong mode's count would show.
    PlayerPrefsHandler::SetMode0_UnlockLevel(7);
    PlayerPrefsHandler::SetMode1_UnlockLevel(3);
    Data_KJ::AdType = 8;
    // Each mode on its own: the count of the mode in play, and mode 2 raises nothing.
    const std::pair<int, std::vector<std::string>> heard[] = {{0, {"a:level7"}}, {1, {"a:level3"}}, {2, {}}};
    for (const auto& [mode, expected] : heard) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        journal.clear();
        // Only the mode changes between raises while AdType stays 8, so the hub has to read the
        // mode anew each time.
        PlayerPrefsHandler::SetCurrentMode(mode);
        Data_KJ::RewardedAdWatched();
        EXPECT_EQ(journal, expected);
    }
    // Three raises give three ad events: mode 2 raises no level event but is still reported.
    EXPECT_EQ(AnalyticsHeard(), (std::vector<std::string>(3, "ads:Level Unlock")));
}

TEST_F(RewardHubTest, SkipRunsTheSubscriberThenTheAdEventThenTheDesignEventAfterTheSkip) {
    World world;
    GameObject* flow = world.CreateObject("GamePlay");
    // The design event depends on a game-play manager being present; the table test above runs
    // without one and expects only the ad event.
    auto* manager = flow->AddComponent<GamePlayManager>();
    ASSERT_EQ(GamePlayManager::Instance(), manager);
    Analytics::Reset();  // forget the scene's own events
    // The test starts at level 2 with an unlock count of 3. Afterwards the current level is 3 and
    // the design event names 4, a number that was in neither setting before the skip.
    PlayerPrefsHandler::SetCurrentLevel(2);
    PlayerPrefsHandler::SetMode0_UnlockLevel(3);

    struct Skipper {
        GamePlayManager* manager;
        void Skip() {
            journal.push_back("skip");
            manager->UnlockNextLevel();
        }
    } skipper{manager};
    // The callback holds a reference to skipper. The handle is declared after it and so goes
    // first.
    Subscription skip = Data_KJ::OnRewardSkipLevel.Connect([&skipper] { skipper.Skip(); });
    Data_KJ::AdType = 9;
    Data_KJ::RewardedAdWatched();
    EXPECT_EQ(journal, (std::vector<std::string>{"skip"}));
    EXPECT_EQ(AnalyticsHeard(),
              (std::vector<std::string>{"ads:Skip Level", "design:ModeZuzirarOraReDid Level Skipped 4"}));
    EXPECT_EQ(PlayerPrefsHandler::CurrentLevel(), 3);
}

TEST_F(RewardHubTest, EachSubscriptionRunsOnceAndGoesWithItsHandle) {
    Listener a{"a"}, b{"b"};
    auto& event = Data_KJ::OnRewardCoins_1000;
    Subscription first = event.Connect([&a] { a.Coins1000(); });
    Subscription other = event.Connect([&b] { b.Coins1000(); });
    Subscription twice = event.Connect([&a] { a.Coins1000(); });  // the same screen subscribed again
    Data_KJ::AdType = 1;
    Data_KJ::RewardedAdWatched();
    // Listeners run in the order they connected, and the second connection of a is a call of its
    // own, not merged with the first.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1000", "b:1000", "a:1000"}));

    // Dropping one of two equal subscriptions removes that one only.
    twice.Reset();
    EXPECT_FALSE(twice.Connected());
    journal.clear();
    Data_KJ::RewardedAdWatched();
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1000", "b:1000"}));
    twice.Reset();  // nothing left of it: no effect
    EXPECT_EQ(event.Count(), 2u);

    // A subscriber that goes takes its subscription with it: a hub raise never reaches freed memory.
    {
        Listener gone{"gone"};
        gone.SubscribeAll();
        // Three because the hub still holds first and other, and gone added one; twice was dropped
        // above.
        EXPECT_EQ(event.Count(), 3u);
    }
    EXPECT_EQ(event.Count(), 2u);
    // Only gone listened to this event, so its count falls back to zero.
    EXPECT_EQ(Data_KJ::OnRewardLevel.Count(), 0u);

    // A handle moved into another keeps the subscription; the one it replaced is dropped.
    Subscription moved = std::move(first);
    other = std::move(moved);
    journal.clear();
    Data_KJ::RewardedAdWatched();
    // The handle other held b's subscription until the assignment replaced it with a's, so b is no
    // longer called.
    EXPECT_EQ(journal, (std::vector<std::string>{"a:1000"}));
}

TEST_F(RewardHubTest, ARaiseRunsOverTheListAsItStoodWhenItBegan) {
    Listener b{"b"}, c{"c"};
    // Both handles start empty. They are declared before the rewirer because its callback changes
    // them through references.
    Subscription bSub, cSub;
    Subscription rewirer = Data_KJ::OnRewardCoins_2x.Connect([&] {
        journal.push_back("rewire");
        // This drops b in the middle of a raise, but the raise works on a copy of the list and
        // still calls it. A subscriber's object must therefore outlive the raise in which its
        // handle is dropped.
        bSub.Reset();
        cSub = Data_KJ::OnRewardCoins_2x.Connect([&c] { c.Coins2x(); });
    });
    // b comes after the rewirer, which drops it before its turn.
    bSub = Data_KJ::OnRewardCoins_2x.Connect([&b] { b.Coins2x(); });
    Data_KJ::AdType = 7;
    Data_KJ::RewardedAdWatched();
    EXPECT_EQ(journal, (std::vector<std::string>{"rewire", "b:2x"}));  // b still ran, c not yet
    journal.clear();
    // Without the rewirer the next raise changes nothing, so it shows the list as the first raise
    // left it: b gone and c in.
    rewirer.Reset();
    Data_KJ::RewardedAdWatched();
    EXPECT_EQ(journal, (std::vector<std::string>{"c:2x"}));
}

TEST_F(RewardHubTest, ComponentOperationsReachTheHubAndOneHubStaysAlive) {
    World world;
    GameObject* first = world.CreateObject("RewardHub");
    auto* hub = first->AddComponent<Data_KJ>();
    GameObject* second = world.CreateObject("RewardHubCopy");
    second->AddComponent<Data_KJ>();
    // One step lets the two hubs settle which of them stays.
    world.Step(1);
    // The first hub is kept across scene loads and the second is not, so loading a scene that
    // brings its own hub does not pile them up.
    EXPECT_TRUE(world.SurvivesLoads(first));
    EXPECT_FALSE(world.SurvivesLoads(second));

    Listener a{"a"};
    a.SubscribeAll();
    // Operations are called by name, as from scene data, and act on the same static AdType that
    // the tests above set directly. Number 3 then pays 5000 coins.
    EXPECT_TRUE(hub->CallOperation("SetAdType", Arg(3)));
    EXPECT_TRUE(hub->CallOperation("RewardedAdWatched"));
    EXPECT_EQ(Data_KJ::AdType, 3);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:5000"}));
}

}  // namespace
}  // namespace tiptoe
