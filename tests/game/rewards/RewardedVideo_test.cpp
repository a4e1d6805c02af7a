// Reward videos from the button to the reward, through the local ad network: the device rule, the
// start-up gate, and each road (not ready, load failed, show failed, skipped, finished) for the
// completion panel (double coins), the failure panel (skip level), the wife distraction and the store.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/BackgroundTask.h"
#include "engine/platform/LocalAdNetwork.h"
#include "engine/platform/GameConfig.h"
#include "engine/ui/Toast.h"
#include "game/rewards/AdMob_KJ.h"
#include "game/rewards/AdsIds_KJ.h"
#include "game/rewards/RewardVideoScreen.h"
#include "game/rewards/RewardedAdsController.h"
#include "game/rewards/VideoRewardPanel.h"
#include "game/support/GamePlayScene.h"

namespace tiptoe::testing {
namespace {

using Prefs = PlayerPrefsHandler;

/// The test game-play scene with the shipped ad services and a reward-video panel.
class RewardVideoTest : public GamePlaySceneTest {
protected:
    void SetUp() override {
        GamePlaySceneTest::SetUp();
        // The ad services are reached through static instances, so one left over from an earlier
        // test would answer in place of this test's own.
        ASSERT_EQ(AdMob_KJ::Instance(), nullptr);
        ASSERT_EQ(RewardedAdsController::Instance(), nullptr);
        // This flag is static too, and a test with a second-network model leaves it set.
        AdsIds_KJ::isHuaweiDevice = false;
        GameConfig::Reset();
        // A model without either vendor name selects the first network. Tests that want the second
        // one change it before LoadGamePlay.
        GameConfig::Set("device.model", "Pixel 7");
        // Short loads and a one-second video keep the tests quick and make the frame counts below
        // work.
        GameConfig::Set("ads.first.loadSeconds", 0.2);
        GameConfig::Set("ads.second.loadSeconds", 0.2);
        GameConfig::Set("ads.videoSeconds", 1.0);
        // The shipped prefab is copied into the test's content, so these tests run the ad services
        // as the game configures them.
        std::ifstream prefab(std::string(TIPTOE_TEST_SOURCE_DIR) + "/../content/prefabs/ad_services.json");
        std::stringstream text;
        text << prefab.rdbuf();
        Write("prefabs/ad_services.json", text.str());
        std::string scene = kGamePlayScene;
        // The mark %MANAGER% is nine characters long and is replaced by nothing. If the scene text
        // no longer held it, find would give npos and replace would throw.
        scene.replace(scene.find("%MANAGER%"), 9, "");
        std::string first = R"({"name": "Journal")";
        // Both objects are put in front of the Journal object. The text ends with a comma so that
        // the list stays valid JSON.
        scene.insert(scene.find(first), R"({"name": "AdServices", "prefab": "prefabs/ad_services.json"},
            {"name": "Videos", "components": [{"type": "VideoRewardPanel"}]}, )");
        Write("scenes/gameplay.json", scene);
        logLines = Log::Connect([this](LogLevel, std::string_view line) { log.emplace_back(line); });
    }
    void TearDown() override {
        logLines.Reset();
        GamePlaySceneTest::TearDown();
        GameConfig::Reset();
    }

    /// Runs frames (the ad gate runs on real time) until `done` holds; false after `seconds` of real time.
    template <class F>
    bool FramesUntil(F done, double seconds = 3.0) {
        // Real time counts here, because the start-up gate does not follow the world's frames.
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            world.Frame(kFrame);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Runs frames without a pause, for things that follow the frame time, such as the video's
    // countdown. Use FramesUntil for whatever needs real time.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    // Each part guards the next: the service may not exist yet, and it holds no ad before its
    // first load begins.
    static bool VideoLoaded() { return AdMob_KJ::Instance() && AdMob_KJ::Instance()->rewardedAd && AdMob_KJ::Instance()->rewardedAd->IsLoaded(); }
    LocalAdNetwork& Network() { return LocalAdNetwork::Of(world); }
    // Goes through the panel, as a button in the game does, so the reward number is set along the
    // way.
    void Request(int adType) { Obj("Videos")->GetComponent<VideoRewardPanel>()->RewardedAd(adType); }
    RewardVideoScreen* Screen() { return Obj("AdServices")->GetComponent<RewardVideoScreen>(); }
    /// Ad events the hub sent for `placement`, that is rewards granted.
    static int Granted(const std::string& placement) {
        int n = 0;
        for (const std::string& line : Analytics::RecentEvents()) {
            auto j = nlohmann::json::parse(line);
            // The category is tested first because placement belongs to the ad events.
            if (j["category"] == "ads" && j["placement"] == placement) ++n;
        }
        return n;
    }
    bool Logged(const std::string& text) const {
        for (auto& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> log;
    Subscription logLines;
};

TEST(DeviceRuleTest, EitherVendorNameAnywhereInTheModelPicksTheSecondNetwork) {
    // Upper and lower case do not matter, and the name may stand inside a longer word, as in
    // "my-honorable-phone". "Huawe" lacks the last letter and does not count; an empty model falls
    // to the first network.
    for (auto [model, second] : std::vector<std::pair<std::string, bool>>{
             {"HUAWEI P30", true}, {"Honor 70", true}, {"my-honorable-phone", true}, {"Pixel 7", false},
             {"Huawe", false}, {"", false}}) {
        EXPECT_EQ(AdsIds_KJ::UsesSecondNetwork(model), second) << model;
    }
}

TEST_F(RewardVideoTest, TheGateHoldsTheFirstLoadAndARequestBeforeItShowsTheToast) {
    LoadGamePlay();
    // The gate's task exists right after loading, yet the network has not been started.
    EXPECT_TRUE(AdMob_KJ::Instance()->heavyAdsMethod);
    EXPECT_FALSE(Network().FirstInitialized());
    Request(7);
    // The reward number is stored even though no video can be shown, so it stays set after a
    // refused request.
    EXPECT_EQ(Data_KJ::AdType, 7);
    EXPECT_EQ(Toast::Current(world), "Video ad not available at this time");
    EXPECT_TRUE(FramesUntil([&] { return Network().FirstInitialized(); }));
    EXPECT_TRUE(AdMob_KJ::Instance()->heavyAdsMethod->Done());
    EXPECT_EQ(AdMob_KJ::Instance()->heavyAdsMethod->Result(), 10);
    EXPECT_TRUE(FramesUntil(VideoLoaded));
    EXPECT_TRUE(Logged("Admob Init Success"));
    EXPECT_EQ(AdMob_KJ::Instance()->rewardedAdID, "");  // no settings file here: the empty identifier
}

TEST_F(RewardVideoTest, OnASecondNetworkDeviceTheFirstNetworkIsNeverStartedButAnalyticsIs) {
    // Set before the scene loads, since the ad services choose their network when they start.
    GameConfig::Set("device.model", "HONOR X8");
    auto dir = content / "data";
    std::filesystem::create_directories(dir);
    // Analytics needs a data folder for its file, whose path is checked below.
    world.Scenes().SetDataRoot(dir);
    LoadGamePlay();
    // The condition never holds, so this simply runs frames for 0.4 s of real time, long enough
    // for a wrongly started first network to show.
    FramesUntil([] { return false; }, 0.4);
    EXPECT_TRUE(AdsIds_KJ::isHuaweiDevice);
    EXPECT_TRUE(Network().SecondInitialized());
    EXPECT_FALSE(Network().FirstInitialized());
    EXPECT_FALSE(AdMob_KJ::Instance()->rewardedAd);
    EXPECT_EQ(Analytics::File(), dir / "analytics.jsonl");
    EXPECT_TRUE(Network().IsReady(LocalAdNetwork::Placement));
}

TEST_F(RewardVideoTest, AWatchedVideoPaysOnceHoldsTheGameAndClosingItLoadsTheNextOne) {
    LoadGamePlay();
    Play();
    manager->currentLevel->LevelComplete();
    Run(1.1);
    ASSERT_TRUE(Active("Canvas/Complete"));
    ASSERT_TRUE(FramesUntil(VideoLoaded));
    // Kept only to compare addresses later. The ad may be gone by then, so the pointer must not be
    // followed.
    RewardedAd* first = AdMob_KJ::Instance()->rewardedAd.get();
    Request(7);
    Frames(2);
    EXPECT_TRUE(Active("AdServices/VideoCanvas/Screen"));
    EXPECT_TRUE(Active("AdServices/VideoCanvas/Screen/Close"));  // skippable by default
    EXPECT_EQ(TextOf("AdServices/VideoCanvas/Screen/Countdown"), "Reward in 1");
    EXPECT_EQ(TextOf("AdServices/VideoCanvas/Screen/Hint"), "Closing now gives no reward") << "the player is told";
    // The game stands still while the video plays. The countdown below still reaches its end, so
    // it cannot run on scaled game time.
    EXPECT_EQ(world.GetTime().TimeScale(), 0.0f);
    // With the two frames above this takes the one-second video past its end.
    Frames(62);
    EXPECT_EQ(TextOf("AdServices/VideoCanvas/Screen/Countdown"), "Reward earned");
    EXPECT_EQ(TextOf("AdServices/VideoCanvas/Screen/Hint"), "");
    // The coins arrive when the video has run to its end, while its screen is still open.
    EXPECT_EQ(Prefs::Coins(), 1200);
    EXPECT_EQ(Granted("2x Coins"), 1);
    // Closing by the screen's own button.
    ASSERT_TRUE(Obj("AdServices/VideoCanvas/Screen/Close")->GetComponent<Button>()->Press());
    Frames(1);
    EXPECT_FALSE(Active("AdServices/VideoCanvas/Screen"));
    EXPECT_EQ(world.GetTime().TimeScale(), 1.0f);
    // A different ad that is loaded shows that closing the video fetched the next one.
    ASSERT_TRUE(FramesUntil([&] { return VideoLoaded() && AdMob_KJ::Instance()->rewardedAd.get() != first; }));
    // Neither closing the screen nor loading the next ad may pay again.
    EXPECT_EQ(Granted("2x Coins"), 1);
    EXPECT_EQ(Prefs::Coins(), 1200);
}

TEST_F(RewardVideoTest, AfterAFailedLoadEveryRequestShowsTheToast) {
    GameConfig::Set("ads.first.ready", false);
    LoadGamePlay();
    // The ad object exists even when its load fails, so a request must ask whether it is loaded
    // and not just whether it is there.
    ASSERT_TRUE(FramesUntil([&] { return AdMob_KJ::Instance()->rewardedAd != nullptr; }));
    Frames(60);
    for (int i = 0; i < 2; ++i) {
        // The toast is blanked first, so the second round proves that a new one was shown.
        Toast::Show(world, "");
        Request(1);
        EXPECT_EQ(Toast::Current(world), "Video ad not available at this time");
        Frames(30);
    }
    EXPECT_FALSE(Network().Showing());
    EXPECT_EQ(Granted("1000 Coins"), 0);
}

// ---- every road for every screen that offers a reward ----

enum class Road { NotReady, LoadFailed, ShowFailed, Skipped, Finished };
// One combination of network, outcome and reward number, with the placement under which the hub
// would report that reward.
struct RoadCase {
    bool secondNetwork;
    Road road;
    int adType;
    const char* placement;
};
// Gives names such as "SecondSkipped7", which hold only the letters and digits that GoogleTest
// allows. The list follows the order of Road, because the value is used as its index: a new road
// needs its name at the same place.
std::string Describe(const RoadCase& c) {
    const char* roads[] = {"NotReady", "LoadFailed", "ShowFailed", "Skipped", "Finished"};
    return std::string(c.secondNetwork ? "Second" : "First") + roads[static_cast<int>(c.road)] + std::to_string(c.adType);
}
std::string Name(const ::testing::TestParamInfo<RoadCase>& info) { return Describe(info.param); }
// GoogleTest finds this by its name and parameter type and uses it to print the case in failure
// messages.
void PrintTo(const RoadCase& c, std::ostream* out) { *out << Describe(c); }

class RewardRoadTest : public RewardVideoTest, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(RewardRoadTest, OnlyAFinishedVideoGrantsTheReward) {
    const RoadCase& c = GetParam();
    // Both networks read the same setting names under their own prefix, so one set of lines can
    // prepare either.
    const char* network = c.secondNetwork ? "ads.second." : "ads.first.";
    if (c.secondNetwork) GameConfig::Set("device.model", "HUAWEI Mate 40");
    // 1000 seconds is far longer than the test runs, so the video is still loading when it is
    // requested.
    if (c.road == Road::NotReady) GameConfig::Set(std::string(network) + "loadSeconds", 1000.0);
    if (c.road == Road::LoadFailed) GameConfig::Set(std::string(network) + "ready", false);
    if (c.road == Road::ShowFailed) GameConfig::Set(std::string(network) + "failToShow", true);
    Prefs::SetMode0_UnlockLevel(1);
    LoadGamePlay();
    Play();
    // Double coins are offered on the completion panel and the level skip on the failure panel, so
    // the level has to end that way first. The other two rewards are requested with the level
    // still running.
    if (c.adType == 7) manager->currentLevel->LevelComplete();
    if (c.adType == 9) manager->GameOver();
    Run(1.1);
    // Read after the panel has had time to open, so coins paid for the level itself are not taken
    // for the video's reward.
    int coins = Prefs::Coins();
    FramesUntil([] { return false; }, 0.5);  // the gate, initialisation and the first load

    Request(c.adType);
    Frames(2);
    bool toast = Toast::Current(world) == "Video ad not available at this time";
    bool unavailable = c.road == Road::NotReady || c.road == Road::LoadFailed;
    EXPECT_EQ(toast, unavailable);
    EXPECT_EQ(Data_KJ::AdType, c.adType);
    // A video that fails to show is a third outcome: neither the toast nor the video screen
    // appears.
    bool shows = !unavailable && c.road != Road::ShowFailed;
    EXPECT_EQ(Active("AdServices/VideoCanvas/Screen"), shows);
    // 20 frames end well inside the one-second video and 70 run past its end, so the same Close
    // below means skipping in one case and finishing in the other.
    Frames(c.road == Road::Skipped ? 20 : 70);
    // Called on every road, also when no video is open; it must then neither grant a reward nor
    // disturb the time scale.
    Screen()->Close();
    Frames(3);
    EXPECT_FALSE(Network().Showing());
    EXPECT_EQ(world.GetTime().TimeScale(), 1.0f);

    bool granted = c.road == Road::Finished;
    EXPECT_EQ(Granted(c.placement), granted ? 1 : 0);
    if (c.adType == 7) {
        // Only the finished video adds coins, 100 in this setup; on the other roads the balance
        // must stay as it was.
        EXPECT_EQ(Prefs::Coins(), coins + (granted ? 100 : 0));
    }
    if (c.adType == 9) {
        // The skip moves the current level from 0 to 1, and only when the video was finished.
        EXPECT_EQ(Prefs::CurrentLevel(), granted ? 1 : 0);
    }
    if (c.secondNetwork) {
        // The second network reports each outcome with its own log line, and each line must appear
        // on its own road and on no other.
        EXPECT_EQ(Logged("The ad failed to be shown."), c.road == Road::ShowFailed);
        EXPECT_EQ(Logged("The ad was skipped before reaching the end."), c.road == Road::Skipped);
        EXPECT_EQ(Logged("The ad was successfully shown."), granted);
    }
}

std::vector<RoadCase> AllRoads() {
    std::vector<RoadCase> cases;
    struct Offer {
        int adType;
        const char* placement;
    };
    // The first network gives 4 offers times 5 roads, 20 cases. The second leaves one road out and
    // gives 16, so there are 36 in all.
    for (bool second : {false, true}) {
        for (Offer offer : {Offer{7, "2x Coins"}, Offer{9, "Skip Level"}, Offer{10, "Wife Distraction"}, Offer{1, "1000 Coins"}}) {
            for (Road road : {Road::NotReady, Road::LoadFailed, Road::ShowFailed, Road::Skipped, Road::Finished}) {
                // The two networks differ only in how they report; each screen's reward is shown on both.
                if (second && road == Road::LoadFailed) continue;
                cases.push_back({second, road, offer.adType, offer.placement});
            }
        }
    }
    return cases;
}

// Name makes each case readable in the results, for example FirstFinished7. The names must differ,
// and they do because network, road and reward number together occur just once.
INSTANTIATE_TEST_SUITE_P(Roads, RewardRoadTest, ::testing::ValuesIn(AllRoads()), Name);

}  // namespace
}  // namespace tiptoe::testing
