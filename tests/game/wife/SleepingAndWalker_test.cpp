// The sleeping wife wakes once and fails the level five seconds after the first call, and nothing
// completes the level once she is awake, nor wakes her once it is complete; the background walker never
// picks the same waypoint twice in a row and stands for good once stopped.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/GameTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/level/GamePlayManager.h"
#include "game/player/FirstPersonController.h"
#include "game/ui/GamePlayUIManager.h"
#include "game/wife/FacialExpressions.h"
#include "game/wife/SimpleAI.h"
#include "game/wife/SleepingWife.h"

namespace tiptoe {
namespace {

// CharacterTest assembles a small world by hand: physics, navigation, a UI manager, a player and a
// disabled GamePlayManager without a level. The sleeper tests call WifeWakeUp and GameComplete in
// different orders and follow the flags while game time runs; whichever comes first shuts the
// other out. The walker tests bake a navigation mesh from a floor collider before they add the
// agent, then let SimpleAI choose its waypoints.
constexpr float kFrame = 1.0f / 60.0f;

class CharacterTest : public ::testing::Test {
protected:
    bool registered = (RegisterAllTypes(TypeRegistry::Global()), true);
    World world;
    // Members are initialized in the order declared, so the world exists before both systems are
    // installed into it, and they are there before the player is created.
    PhysicsWorld& physics = InstallPhysics(world);
    NavigationSystem& navigation = InstallNavigation(world);
    GamePlayManager* manager = nullptr;
    GameObject* player = world.CreateObject("Player");
    GameObject* fader = nullptr;

    void SetUp() override {
        GameObject* canvas = world.CreateObject("Canvas");
        auto* ui = canvas->AddComponent<GamePlayUIManager>();
        GameObject* controls = world.CreateObject("Controls", canvas);
        ui->humanControlsScreen = controls;
        manager = world.CreateObject("GamePlay")->AddComponent<GamePlayManager>();
        manager->SetEnabled(false);  // no level here: only its player and its fail sequence take part
        manager->uiManager = ui;
        auto* husband = player->AddComponent<FirstPersonController>();
        // With both switched off he takes no part by himself; the tests look only at whether his
        // object is active.
        husband->playerCanMove = husband->cameraCanMove = false;
        manager->player = husband;
        manager->SetGameToPlay(0);
    }
    void Run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) world.Frame(kFrame);
    }
    SleepingWife* Sleeper() {
        GameObject* wife = world.CreateObject("SleepingWife");
        // No head animator, particles or camera are assigned here, so tests using this helper also
        // run the wake-up with those references empty.
        wife->AddComponent<FacialExpressions>();
        return wife->AddComponent<SleepingWife>();
    }
};

TEST_F(CharacterTest, WakingHerTwiceStartsOneWakeUpThatFailsTheLevelFiveSecondsLater) {
    GameObject* wife = world.CreateObject("SleepingWife");
    auto* face = wife->AddComponent<FacialExpressions>();
    // Her face's animator: asleep until told "WakeUp".
    InstallAnimation(world);
    std::string error;
    auto faces = AnimatorController::Parse(nlohmann::json::parse(R"({"parameters": {"WakeUp": "trigger"},
        "states": [{"name": "Asleep"}, {"name": "Awake"}],
        "transitions": [{"from": "Asleep", "to": "Awake", "trigger": "WakeUp"}]})"), error);
    ASSERT_TRUE(faces) << error;
    face->headAnimator.Reset(wife->AddComponent<Animator>());
    face->headAnimator->SetController(faces);
    auto* sleeping = wife->AddComponent<SleepingWife>();
    GameObject* zzz = world.CreateObject("Zzz", wife);
    // Off to begin with, so that WifeSleep switching it on can be seen.
    zzz->SetActive(false);
    GameObject* cam = world.CreateObject("WakeCam", wife);
    cam->SetActive(false);
    sleeping->sleepingParticles.Reset(zzz);
    sleeping->sleepingWifeCam.Reset(cam);
    world.Frame(kFrame);
    // The test does not assign this field: the component has found the face on its own object by
    // the end of the first frame.
    EXPECT_EQ(sleeping->_facialExpressions.Get(), face);
    sleeping->WifeSleep();
    EXPECT_TRUE(zzz->ActiveSelf());

    sleeping->WifeWakeUp();
    Run(0.5f);
    sleeping->WifeWakeUp();
    EXPECT_TRUE(sleeping->_WifeIsAwaken);
    EXPECT_EQ(world.Routines().CountOwnedBy(sleeping), 1u) << "the second call ended at once";
    // This makes 1.05 s since the first call. Had the second call restarted the timing, the player
    // would still be there until 1.5 s.
    Run(0.55f);
    EXPECT_FALSE(player->ActiveSelf()) << "one second after the first call";
    EXPECT_TRUE(cam->ActiveSelf());
    EXPECT_FALSE(zzz->ActiveSelf());
    // A few more frames give the animator time to act on the trigger and leave Asleep.
    Run(0.05f);
    EXPECT_EQ(face->headAnimator->GetCurrentAnimatorStateInfo().name, "Awake") << "the wake camera shows her face awake";
    // Now at 4.95 s, just short of the fail sequence.
    Run(3.85f);
    EXPECT_FALSE(manager->gameOverFlag);
    // The total becomes 6.15 s, past the sixth second at which the level fails. Timed from the
    // second call it would fail at 6.5 s, and the next check would not hold.
    Run(1.2f);  // the fail sequence: ShowCutScene at 5 s, and without an area system the level fails a second later
    EXPECT_TRUE(manager->gameOverFlag);
    EXPECT_EQ(world.Routines().CountOwnedBy(sleeping), 0u);
}

TEST_F(CharacterTest, OnceAwakeNothingCompletesTheLevel) {
    SleepingWife* sleeping = Sleeper();
    world.Frame(kFrame);
    sleeping->WifeWakeUp();
    Run(2.0f);
    LogCapture log;
    // Called after the player has been taken away but before the level has failed, so the flag for
    // being over is not yet what blocks it.
    manager->GameComplete();  // the last task done while she sits up
    EXPECT_TRUE(log.Contains("GameComplete ignored"));
    EXPECT_FALSE(manager->gameCompleteFlag);
    // Together with the two seconds above this passes the six-second mark: the refused completion
    // must not stop the failure already under way.
    Run(4.2f);
    EXPECT_TRUE(manager->gameOverFlag);
}

TEST_F(CharacterTest, OnceTheLevelIsCompleteANoiseNoLongerWakesHer) {
    SleepingWife* sleeping = Sleeper();
    world.Frame(kFrame);
    manager->GameComplete();
    sleeping->WifeWakeUp();
    // Long enough for the step at one second, which takes the player away, and the one at five
    // seconds, which starts the failure, to have shown themselves.
    Run(6.0f);
    EXPECT_FALSE(sleeping->_WifeIsAwaken);
    EXPECT_TRUE(player->ActiveSelf()) << "the player is not taken away from his completion";
    EXPECT_FALSE(manager->gameOverFlag);
}

TEST_F(CharacterTest, TheWalkerNeverRepeatsAWaypointAndStopsForGood) {
    GameObject* floor = world.CreateObject("Floor");
    // The box is 0.5 high and centred at -0.25, so its top lies at height 0, level with the
    // waypoints.
    floor->GetTransform().SetPosition({0, -0.25f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({20, 0.5f, 20});
    NavMeshBakeReport report;
    // The mesh is baked from the floor before the walker exists; without it there would be nothing
    // to walk on, so a failure ends the test.
    ASSERT_TRUE(navigation.Bake({}, {}, report)) << report.message;
    GameObject* points = world.CreateObject("Points");
    // The points lie 6 to 6.7 units apart, a little over two seconds of walking at speed 3, so 30
    // seconds leave ample room for six picks.
    const Vec3 spots[] = {{-3, 0, -3}, {3, 0, -3}, {0, 0, 3}};
    for (int i = 0; i < 3; ++i) world.CreateObject("P" + std::to_string(i), points)->GetTransform().SetPosition(spots[i]);
    GameObject* walker = world.CreateObject("Neighbour");
    auto* agent = walker->AddComponent<NavMeshAgent>();
    auto* ai = walker->AddComponent<SimpleAI>();
    ai->agent.Reset(agent);
    ai->waypoints.Reset(points);
    ai->walkingSpeed = 3.0f;
    std::vector<int> visits;
    bool arrived = false;
    for (int f = 0; f < 60 * 30 && visits.size() < 6; ++f) {
        world.Frame(kFrame);
        // Only changes of the index are noted, so a repeated pick would not show up in this list.
        // The distance check below catches it instead: another waypoint is at least 6 units away,
        // the same one less than 0.5.
        if (visits.empty() || visits.back() != ai->currentWaypointIndex) visits.push_back(ai->currentWaypointIndex);
        // The frame after an arrival heads for another waypoint: the same one again would leave it there.
        if (arrived) {
            ASSERT_GE(agent->RemainingDistance(), 0.5f) << "frame " << f;
        }
        // Kept for the next round of the loop, since the new pick is judged one frame after the
        // arrival.
        arrived = agent->RemainingDistance() < 0.5f;
    }
    ASSERT_GE(visits.size(), 6u) << "it keeps walking from waypoint to waypoint";
    EXPECT_FLOAT_EQ(agent->speed, 3.0f);
    // Stopping also disables the agent and zeroes its speed, which is why the position can be
    // compared exactly after two more seconds.
    ai->StopWandering();
    const Vec3 at = walker->GetTransform().Position();
    Run(2.0f);
    EXPECT_EQ(walker->GetTransform().Position(), at);
    EXPECT_FALSE(agent->Enabled());
    EXPECT_EQ(agent->speed, 0.0f);
    EXPECT_EQ(ai->currentWaypointIndex, visits.back()) << "no more picks after stopping";
}

// A walker given a single waypoint could never draw a new one: it says so once, stands, and reports
// itself as not wandering (the field scripts read).
TEST_F(CharacterTest, AWalkerWithOneWaypointSaysSoOnceAndStands) {
    GameObject* floor = world.CreateObject("Floor");
    floor->GetTransform().SetPosition({0, -0.25f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({20, 0.5f, 20});
    NavMeshBakeReport report;
    ASSERT_TRUE(navigation.Bake({}, {}, report)) << report.message;
    GameObject* points = world.CreateObject("Points");
    // More than four units from the walker's start, so heading for it would visibly change the
    // position within the two seconds.
    world.CreateObject("P0", points)->GetTransform().SetPosition({3, 0, 3});
    GameObject* walker = world.CreateObject("Neighbour");
    auto* ai = walker->AddComponent<SimpleAI>();
    ai->agent.Reset(walker->AddComponent<NavMeshAgent>());
    ai->waypoints.Reset(points);
    LogCapture log;
    // Read before the first frame, so even a short step at the start would count.
    const Vec3 at = walker->GetTransform().Position();
    Run(2.0f);
    EXPECT_FALSE(ai->_isWandering);
    EXPECT_EQ(walker->GetTransform().Position(), at);
    const std::string& text = log.Text();
    const std::string warning = "SimpleAI on 'Neighbour': needs two waypoints at least; it stands";
    // Must stop the test on failure: with no match, npos + 1 wraps to 0, the search below finds
    // nothing either, and that check would pass.
    ASSERT_NE(text.find(warning), std::string::npos) << text;
    // The second search starts one character past the first hit, so finding nothing means one
    // warning in 120 frames.
    EXPECT_EQ(text.find(warning, text.find(warning) + 1), std::string::npos) << "said once";
}

}  // namespace
}  // namespace tiptoe
