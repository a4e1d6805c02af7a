// The main-thread queue, the one-shot background task and the local reward-video network: what each
// notification is, when it arrives, and that none arrives inside the call that caused it.
#include "engine/platform/LocalAdNetwork.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/BackgroundTask.h"
#include "engine/platform/MainThreadQueue.h"
#include "engine/platform/GameConfig.h"

namespace tiptoe {
namespace {

TEST(MainThreadQueueTest, RunsPostedWorkInOrderAndWorkPostedWhileRunningWaitsForTheNextFrame) {
    World world;
    MainThreadQueue& queue = MainThreadQueue::Of(world);
    EXPECT_EQ(&queue, &MainThreadQueue::Of(world));
    std::vector<int> ran;
    queue.Post([&] {
        ran.push_back(1);
        queue.Post([&] { ran.push_back(3); });
    });
    // Posts from another thread. The join makes sure 2 is queued after the first job and before
    // the frame, which fixes the expected order. The first job posts 3 while the queue is being
    // run, so 3 waits for the second frame.
    std::thread([&] { queue.Post([&] { ran.push_back(2); }); }).join();
    world.Frame(0.016f);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    world.Frame(0.016f);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

TEST(MainThreadQueueTest, PostingAfterTheWorldHasGoneIsDropped) {
    MainThreadQueue::Poster poster;
    {
        World world;
        // The poster is kept beyond the world's scope on purpose. Its Post reports whether the
        // work was taken: true while the queue lives, false once the world has gone.
        poster = MainThreadQueue::Of(world).GetPoster();
        EXPECT_TRUE(poster.Post([] {}));
    }
    EXPECT_FALSE(poster.Post([] {}));
}

TEST(BackgroundTaskTest, CallbacksArriveThroughTheQueueBeforeAndAfterCompletion) {
    World world;
    MainThreadQueue& queue = MainThreadQueue::Of(world);
    auto task = BackgroundTask::Run([] {
        // The delay lets the first WhenDone register while the task is still running, and the
        // second one comes after Wait, when the result is there.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return 10;
    });
    int early = 0, late = 0;
    task->WhenDone(queue, [&] { ++early; });
    task->Wait();
    EXPECT_EQ(task->Result(), 10);
    task->WhenDone(queue, [&] { ++late; });
    // Completed already: still queued, never run inside WhenDone.
    EXPECT_EQ(late, 0);
    EXPECT_EQ(early, 0);
    world.Frame(0.016f);
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 1);
}

class LocalAdNetworkTest : public ::testing::Test {
protected:
    // Fixes the times that the tests count on: a video of 2 s and a load of 0.5 s on both
    // networks. The reset first drops settings left by an earlier test.
    void SetUp() override {
        GameConfig::Reset();
        GameConfig::Set("ads.videoSeconds", 2.0);
        GameConfig::Set("ads.first.loadSeconds", 0.5);
        GameConfig::Set("ads.second.loadSeconds", 0.5);
    }
    void TearDown() override { GameConfig::Reset(); }

    /// Runs frames of 0.1 s (real and game time alike) for `seconds`.
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest whole number of frames, so a product slightly below a
        // whole number does not lose one. Run(1.2f) gives 12 frames.
        for (int i = 0; i < static_cast<int>(seconds * 10.0f + 0.5f); ++i) world.Frame(0.1f);
    }
    /// An ad whose notifications write into `heard` while `listening` holds their subscriptions.
    std::unique_ptr<RewardedAd> MakeAd() {
        auto ad = network.CreateRewardedAd("unit");
        auto hear = [this](const char* what) { return [this, what] { heard.push_back(what); }; };
        listening.push_back(ad->OnAdLoaded().Connect(hear("loaded")));
        listening.push_back(ad->OnAdFailedToLoad().Connect(hear("failed to load")));
        listening.push_back(ad->OnAdOpening().Connect(hear("opening")));
        listening.push_back(ad->OnAdFailedToShow().Connect(hear("failed to show")));
        listening.push_back(ad->OnUserEarnedReward().Connect(hear("earned")));
        listening.push_back(ad->OnAdClosed().Connect(hear("closed")));
        return ad;
    }

    // The order of members matters on destruction: the subscriptions in listening go first, then
    // the heard vector their handlers write into, and the world that network refers to goes last.
    World world;
    LocalAdNetwork& network = LocalAdNetwork::Of(world);
    std::vector<std::string> heard;
    std::vector<Subscription> listening;
};

TEST(BackgroundTaskTest, AQueueThatWaitsForPromisedWorkDeliversItAtTheNextFrame) {
    World world;
    MainThreadQueue& queue = MainThreadQueue::Of(world);
    // With this set, the frame below waits for the 50 ms task and runs its callback. Without it,
    // the frame would most likely pass before the task had finished and ran would stay 0.
    queue.SetWaitForPromised(true);
    auto task = BackgroundTask::Run([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return 1;
    });
    int ran = 0;
    task->WhenDone(queue, [&] { ++ran; });
    world.Frame(0.016f);
    EXPECT_EQ(ran, 1);
}

TEST_F(LocalAdNetworkTest, FirstNetworkLoadsAfterItsLoadTimeAndAWatchedVideoEarnsThenCloses) {
    auto ad = MakeAd();
    ad->Load(AdRequest{});
    // Three frames make 0.3 s, short of the 0.5 s load time. The next four bring it to 0.7 s.
    Run(0.3f);
    EXPECT_FALSE(ad->IsLoaded());
    Run(0.4f);
    ASSERT_TRUE(ad->IsLoaded());
    ad->Show();
    EXPECT_EQ(heard, (std::vector<std::string>{"loaded"}));  // opening comes at the next frame
    // The video counts as showing as soon as Show returns, although its "opening" notification
    // still waits for a frame.
    auto video = network.Showing();
    ASSERT_TRUE(video);
    EXPECT_EQ(video->network, "first");
    EXPECT_FLOAT_EQ(video->secondsLeft, 2.0f);
    Run(1.0f);
    // The tolerance is a little over one 0.1 s frame, so it does not matter whether the frame that
    // opens the video already counts down.
    EXPECT_NEAR(network.Showing()->secondsLeft, 1.0f, 0.11f);
    // Brings the total to 2.2 s, past the 2 s countdown. The reward is earned there, before the
    // video is closed.
    Run(1.2f);
    EXPECT_TRUE(network.Showing()->watched);
    EXPECT_EQ(heard, (std::vector<std::string>{"loaded", "opening", "earned"}));
    network.Close();
    EXPECT_FALSE(network.Showing());
    Run(0.1f);
    EXPECT_EQ(heard, (std::vector<std::string>{"loaded", "opening", "earned", "closed"}));
    // A loaded ad is good for one showing and has to be loaded again.
    EXPECT_FALSE(ad->IsLoaded());
}

TEST_F(LocalAdNetworkTest, AListenerThatHasGoneHearsNothingEvenANotificationAlreadyOnItsWay) {
    /// Listens as a service does: it holds its subscriptions, so they go with it.
    struct Owner {
        std::vector<std::string>& heard;
        Subscription opening, earned, closed;
    };
    auto ad = network.CreateRewardedAd("unit");
    auto owner = std::make_unique<Owner>(Owner{heard, {}, {}, {}});
    // The handlers capture the fixture's vector itself, not the owner. If one were called after
    // the owner had gone, it would leave a visible entry in heard instead of touching a destroyed
    // object.
    owner->opening = ad->OnAdOpening().Connect([&h = owner->heard] { h.push_back("opening"); });
    owner->earned = ad->OnUserEarnedReward().Connect([&h = owner->heard] { h.push_back("earned"); });
    owner->closed = ad->OnAdClosed().Connect([&h = owner->heard] { h.push_back("closed"); });
    std::vector<std::string> stayed;
    Subscription stays = ad->OnAdOpening().Connect([&] { stayed.push_back("opening"); });
    ad->Load(AdRequest{});
    Run(0.6f);
    ASSERT_TRUE(ad->IsLoaded());

    ad->Show();     // "opening" is posted for the next frame...
    owner.reset();  // ...and its listener goes before it arrives
    // Runs past the end of the 2 s video, so that "earned" also comes due, and the Close below
    // does the same for "closed".
    Run(2.5f);
    network.Close();
    Run(0.1f);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(heard.empty()) << heard.front();
    EXPECT_EQ(stayed, std::vector<std::string>{"opening"});  // the listener still held hears it
}

TEST_F(LocalAdNetworkTest, SettingsDecideEachRoadOfTheFirstNetwork) {
    struct Case {
        const char* name;
        const char* key;
        nlohmann::json value;
        bool closeEarly;
        std::vector<std::string> expected;
    };
    std::vector<Case> cases = {
        {"load fails", "ads.first.ready", false, false, {"failed to load", "failed to show"}},
        {"show fails", "ads.first.failToShow", true, false, {"loaded", "failed to show"}},
        {"skipped", "ads.skippable", true, true, {"loaded", "opening", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Called again by hand because the fixture runs it once per test, and each case must start
        // without the key set by the case before.
        SetUp();
        heard.clear();
        GameConfig::Set(c.key, c.value);
        auto ad = MakeAd();
        ad->Load(AdRequest{});
        Run(0.6f);
        // In the first case the load has failed, so showing the ad anyway adds "failed to show".
        // In the skipped case the video is closed about 0.5 s into its 2 s, so there is no
        // "earned".
        ad->Show();
        Run(0.5f);
        if (c.closeEarly) network.Close();
        Run(0.2f);
        EXPECT_EQ(heard, c.expected);
        EXPECT_FALSE(network.Showing());
        network.Close();
    }
}

TEST_F(LocalAdNetworkTest, AnUnskippableVideoKeepsItsCloseButtonUntilTheCountdownEnds) {
    GameConfig::Set("ads.skippable", false);
    auto ad = MakeAd();
    ad->Load(AdRequest{});
    Run(0.6f);
    ad->Show();
    Run(0.5f);
    EXPECT_FALSE(network.Showing()->canClose);
    // Close is ignored while canClose is false, so the video is still showing. The next 1.6 s take
    // it to 2.1 s, where the countdown is over and Close works.
    network.Close();
    EXPECT_TRUE(network.Showing());
    Run(1.6f);
    EXPECT_TRUE(network.Showing()->canClose);
    network.Close();
    EXPECT_FALSE(network.Showing());
}

TEST_F(LocalAdNetworkTest, SecondNetworkIsReadyAfterItsLoadTimeAndReportsOneResultPerVideo) {
    std::vector<AdShowResult> results;
    auto record = [&](AdShowResult r) { results.push_back(r); };
    EXPECT_FALSE(network.IsReady(LocalAdNetwork::Placement));  // not initialised
    // Starts the load of the second network, so the placement becomes ready after 0.5 s and not at
    // once.
    network.InitializePlacements("game", false);
    EXPECT_FALSE(network.IsReady(LocalAdNetwork::Placement));
    Run(0.6f);
    EXPECT_TRUE(network.IsReady(LocalAdNetwork::Placement));
    EXPECT_FALSE(network.IsReady("otherPlacement"));

    network.Show(LocalAdNetwork::Placement, record);
    EXPECT_FALSE(network.IsReady(LocalAdNetwork::Placement));  // busy while a video shows
    Run(0.5f);
    network.Close();  // before the end: skipped
    Run(0.1f);
    // Only 0.1 s after the last video closed, less than the load time, the placement can be shown
    // again. This one runs 2.1 s and so counts as finished.
    network.Show(LocalAdNetwork::Placement, record);
    Run(2.1f);
    network.Close();
    Run(0.1f);
    // Set long after initialisation and still obeyed, so the setting is read when Show is called.
    // The failure opens no video but still reports its one result.
    GameConfig::Set("ads.second.failToShow", true);
    network.Show(LocalAdNetwork::Placement, record);
    EXPECT_FALSE(network.Showing());
    Run(0.1f);
    EXPECT_EQ(results, (std::vector<AdShowResult>{AdShowResult::Skipped, AdShowResult::Finished, AdShowResult::Failed}));
    GameConfig::Set("ads.second.ready", false);
    EXPECT_FALSE(network.IsReady(LocalAdNetwork::Placement));
}

TEST_F(LocalAdNetworkTest, NotificationsOfADroppedAdAreNotDelivered) {
    auto ad = MakeAd();
    ad->Load(AdRequest{});
    // The fixture still holds the subscriptions, so the silence comes from the ad being gone and
    // not from its listeners. The 1 s run is long enough for the 0.5 s load to have finished.
    ad.reset();
    Run(1.0f);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace tiptoe
