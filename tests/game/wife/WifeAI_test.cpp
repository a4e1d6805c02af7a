// The wife's sight (cone, ray, what blocks it), patrol orders and the wait at each waypoint, the alert
// and reaction beat before she runs, the catch within reach, the search where she lost him and the walk
// back, the touch from behind, and the custom target overlay, in a small world with physics and a baked
// navigation mesh.
#include "game/wife/WifeAI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "game/GameTypes.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Light.h"
#include "game/level/GamePlayManager.h"
#include "game/player/FirstPersonController.h"
#include "game/ui/GamePlayUIManager.h"

namespace tiptoe {
namespace {

// Drives one WifeAI through staged situations in a small world that is built anew for each test.
// The fixture lays the floor and creates the husband, the alert object and a game manager already
// in its playing state; each test then adds the wife, her waypoints and any walls, and moves the
// husband by hand. Sight and waypoint picks are mostly asked of the component directly, while
// patrol, chase and catch are watched by stepping frames and reading her state, her animation
// state, her agent, the alert and the log. Order matters: the mesh is baked before she walks on
// it, and a collider added or moved between frames must be synced before a ray can meet it.
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWallLayer = 1;
// Outside both masks that MakeWife sets (layers 0 and 1), so her own volume is never among the
// layers she looks for.
constexpr int kWifeLayer = 9;
// The eye stands at the wife's origin plus this, looking along -Z.
constexpr Vec3 kEye{0.0f, 1.6f, 0.0f};

class WifeTest : public ::testing::Test {
protected:
    // Members initialise in declaration order, so the types are registered before the world
    // exists, and the world before physics and navigation are installed into it. The comma
    // expression only turns the call into a value that can initialise a field.
    bool registered = (RegisterAllTypes(TypeRegistry::Global()), true);
    World world;
    PhysicsWorld& physics = InstallPhysics(world);
    NavigationSystem& navigation = InstallNavigation(world);
    GamePlayManager* manager = nullptr;
    GameObject* alert = nullptr;
    GameObject* husband = nullptr;
    WifeAI* wife = nullptr;

    // The floor is 0.5 thick and centred at -0.25, so its top lies at y = 0; it reaches 15 metres
    // from the origin each way. The world holds everything created here, and the fixture keeps
    // plain pointers to it.
    void SetUp() override {
        Block("Floor", {0, -0.25f, 0}, {30, 0.5f, 30});
        GameObject* ui = world.CreateObject("Canvas");
        auto* uiManager = ui->AddComponent<GamePlayUIManager>();
        alert = world.CreateObject("WifeAlert", ui);
        // Starts hidden, so an active alert later in a test means that something during the test
        // switched it on.
        alert->SetActive(false);
        uiManager->wifeAlertUI = alert;

        husband = world.CreateObject("Husband");
        husband->SetTag("Player");
        auto* box = husband->AddComponent<BoxCollider>();
        box->SetSize(Vec3(0.4f));
        // Kinematic and without player movement, he stays exactly where a test puts him, even in
        // mid-air or beyond the floor's edge.
        husband->AddComponent<Rigidbody>()->SetIsKinematic(true);
        husband->AddComponent<FirstPersonController>()->playerCanMove = false;

        GameObject* gamePlay = world.CreateObject("GamePlay");
        manager = gamePlay->AddComponent<GamePlayManager>();
        // Only its flags and its fail sequence take part: there is no level to set up here.
        manager->SetEnabled(false);
        manager->uiManager = uiManager;
        manager->player = husband->GetComponent<FirstPersonController>();
        // Argument 0 is the playing state. The touch test shows that she neither warns nor catches
        // in the paused, failed and completed ones.
        manager->SetGameToPlay(0);
    }

    // Size is full edge lengths, not half extents. The collider is not synced here: a caller that
    // casts a ray before the next frame syncs physics itself, or calls PlaceHusband, which does.
    GameObject* Block(const std::string& name, Vec3 center, Vec3 size, int layer = kWallLayer,
                      bool trigger = false) {
        GameObject* o = world.CreateObject(name);
        o->SetLayer(layer);
        o->GetTransform().SetPosition(center);
        auto* box = o->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        return o;
    }

    /// The wife at the origin facing -Z, with eyes, a trigger volume and (when asked) a nav agent.
    WifeAI* MakeWife(bool withAgent) {
        GameObject* o = world.CreateObject("Wife");
        o->SetLayer(kWifeLayer);
        auto* volume = o->AddComponent<SphereCollider>();
        // Centred 0.9 up with radius 0.6, the volume spans heights 0.3 to 1.5. His box must
        // overlap it to count as a touch.
        volume->SetRadius(0.6f);
        volume->SetCenter(Vec3(0, 0.9f, 0));
        volume->SetIsTrigger(true);
        o->AddComponent<Rigidbody>()->SetIsKinematic(true);
        GameObject* eye = world.CreateObject("Eye", o);
        eye->GetTransform().SetLocalPosition(kEye);
        auto* ai = o->AddComponent<WifeAI>();
        ai->fieldOfViewRayPoint.Reset(eye);
        // Her ray takes in the husband's layer 0 and the walls' layer 1; a block on another layer
        // does not stop it. Only layer 0 can be detected, so a wall ends the ray without counting
        // as him.
        ai->layersToSee = (1 << 0) | (1 << kWallLayer);
        ai->layersToDetect = 1 << 0;
        ai->husbandTransform.Reset(husband);
        // Tests that only ask about sight, picks, touch or cameras leave the agent out and so need
        // no baked mesh.
        if (withAgent) {
            auto* agent = o->AddComponent<NavMeshAgent>();
            // High enough to reach running speed almost at once: 5 metres per second would take
            // 0.1 s. Ramp-up time therefore hardly blurs the timings and distances the tests
            // check.
            agent->acceleration = 50.0f;
            ai->agent.Reset(agent);
        }
        return ai;
    }
    // Children are created in list order, and that order is what the patrol indices refer to. An
    // empty list gives a parent with no children, which the test for too few waypoints relies on.
    GameObject* Waypoints(std::initializer_list<Vec3> points) {
        GameObject* parent = world.CreateObject("Waypoints");
        int i = 0;
        for (const Vec3& p : points) {
            GameObject* w = world.CreateObject("P" + std::to_string(i++), parent);
            w->GetTransform().SetPosition(p);
        }
        return parent;
    }
    // Call it after the floor and the other objects are in place. ASSERT_TRUE needs a function
    // that returns void, and on failure it leaves only this helper, not the calling test.
    void Bake() {
        NavMeshBakeReport report;
        ASSERT_TRUE(navigation.Bake({}, {}, report)) << report.message;
    }
    void PlaceHusband(Vec3 p) {
        husband->GetTransform().SetPosition(p);
        // Without this the box would stay at its old place for ray casts until physics next took
        // over the transforms, and sight checks made without a frame in between would be wrong.
        physics.SyncTransforms();
    }
    /// Runs frames until the condition holds; false when it did not within `seconds`.
    template <class F>
    bool RunUntil(F condition, float seconds) {
        // The condition is polled before each frame and once more after the last, so one that
        // already holds costs no frame. A test may also measure inside it, as the waypoint wait
        // does.
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            if (condition()) return true;
            world.Frame(kFrame);
        }
        return condition();
    }
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest whole frame: 0.2 s is 12 frames even if the division
        // lands just under 12.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) world.Frame(kFrame);
    }
    /// Degrees between where she faces and the way to `p`, along the floor.
    float DegreesOffHer(Vec3 p) const {
        const Transform& t = wife->GetTransform();
        Vec3 to = p - t.Position();
        Vec3 forward = t.Forward();
        // Height is dropped before normalising, so only the turn along the floor counts. The point
        // must not lie straight above or below her, or the vector would have no length.
        to.y = forward.y = 0.0f;
        const float cosine = glm::dot(glm::normalize(to), glm::normalize(forward));
        // Rounding can push the cosine a hair past 1, where acos gives NaN; the clamp prevents
        // that.
        return glm::degrees(std::acos(std::clamp(cosine, -1.0f, 1.0f)));
    }
    /// Her heading along the floor, degrees.
    float Heading() const {
        const Vec3 f = wife->GetTransform().Forward();
        // Zero along -Z and 90 along +X, within -180 to 180. Since it jumps at the half turn,
        // callers pass differences through remainder with 360: from 170 to -170 gives 20, not 340.
        return glm::degrees(std::atan2(f.x, -f.z));
    }
    static float FloorDistance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }
    // The catch is recognised by its log line alone, so the LogCapture must exist before the catch
    // can happen.
    bool Caught(const LogCapture& log) const { return log.Contains("Husband has been caught"); }
};

// ---------------------------------------------------------------- sight

TEST_F(WifeTest, SeesWithinTheConeAndTheRayLength) {
    wife = MakeWife(false);
    struct Case {
        const char* what;
        float degreesOff;
        float centreDistance;  // the husband's box reaches 0.2 nearer than its centre
        bool seen;
    };
    // The pairs close in on each limit: near faces at 9.9 and 10.1 bracket the ray's length, and
    // 22.5 against 23 degrees shows that the cone's edge itself still counts as inside. Both sides
    // are tried, since a signed angle would let one of them through.
    const Case cases[] = {
        {"ray meets him at 9.9", 0.0f, 10.1f, true},
        {"his near face at 10.1", 0.0f, 10.3f, false},
        {"exactly on the cone's edge", 22.5f, 5.0f, true},
        {"23 degrees off", 23.0f, 5.0f, false},
        {"23 degrees off on the other side", -23.0f, 5.0f, false},
        {"behind her", 180.0f, 3.0f, false},
    };
    for (const Case& c : cases) {
        const float a = glm::radians(c.degreesOff);
        // Zero degrees is straight along -Z and positive angles go towards +X, her right. He is
        // put at eye height, so the angle is purely horizontal.
        PlaceHusband(kEye + c.centreDistance * Vec3(std::sin(a), 0.0f, -std::cos(a)));
        EXPECT_EQ(wife->CanSeeHusband(), c.seen) << c.what;
    }
}

TEST_F(WifeTest, WallsOnHerSightLayersHideHimTriggersAndOtherLayersDoNot) {
    wife = MakeWife(false);
    PlaceHusband(kEye + Vec3(0, 0, -6));
    // Baseline: he is seen before anything stands between them. The blocks below are added one by
    // one and left in place, so the change in the answer belongs to the last one added.
    ASSERT_TRUE(wife->CanSeeHusband());
    GameObject* trigger = Block("Curtain", kEye + Vec3(0, 0, -3), {2, 2, 0.2f}, kWallLayer, true);
    physics.SyncTransforms();
    EXPECT_TRUE(wife->CanSeeHusband()) << "a trigger volume does not block her sight";
    GameObject* glass = Block("Glass", kEye + Vec3(0, 0, -3.5f), {2, 2, 0.2f}, 4);
    physics.SyncTransforms();
    EXPECT_TRUE(wife->CanSeeHusband()) << "a wall on a layer she does not see does not block";
    Block("Wall", kEye + Vec3(0, 0, -4), {2, 2, 0.2f}, kWallLayer);
    physics.SyncTransforms();
    EXPECT_FALSE(wife->CanSeeHusband());
    (void)trigger;
    (void)glass;

    // Her first tag is the one the ray must meet.
    husband->SetTag("Untagged");
    // With the wall gone, his tag is the only thing left that can keep her from seeing him.
    world.Destroy(world.Find("Wall"));
    world.Frame(kFrame);
    EXPECT_FALSE(wife->CanSeeHusband());
}

TEST_F(WifeTest, AtNightTheDarkHidesHimBeyondArmsReachAndALampsPoolGivesHimAway) {
    wife = MakeWife(false);
    // The two spots lie either side of her reach in the dark: 6 metres is too far, 2 metres is
    // near enough.
    const Vec3 far = kEye + Vec3(0, 0, -6), near = kEye + Vec3(0, 0, -2);
    GameObject* sky = world.CreateObject("Sun");
    sky->GetTransform().SetEulerAngles(Vec3(-55, -35, 0));  // as the house's sun: down and across
    auto* sun = sky->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->intensity = 0.08f;  // the night's moon and ambient
    sun->ambientColor = Vec4(0.05f, 0.05f, 0.05f, 1.0f);
    GameObject* bulb = world.CreateObject("Lamp");
    auto* lamp = bulb->AddComponent<Light>();
    lamp->type = LightType::Point;
    lamp->intensity = 3.0f;  // a house lamp
    lamp->range = 7.5f;
    bulb->GetTransform().SetPosition(far + Vec3(1.5f, 1.0f, 0));
    bulb->SetActive(false);

    PlaceHusband(far);
    EXPECT_TRUE(wife->CanSeeHusband()) << "without the night rule the dark does not matter";
    wife->darkHidesHusband = true;
    EXPECT_FALSE(wife->CanSeeHusband()) << "six metres off in the moonlight";
    PlaceHusband(near);
    EXPECT_TRUE(wife->CanSeeHusband()) << "two metres off she makes him out in the dark";

    // Indoors: a ceiling over them both.
    GameObject* roof = Block("Roof", kEye + Vec3(0, 2, -4), {20, 0.2f, 20}, kWallLayer);
    // Also syncs physics, so the roof just added already shades him when the lamp is tried.
    PlaceHusband(far);
    bulb->SetActive(true);
    EXPECT_TRUE(wife->CanSeeHusband()) << "in the lamp's pool";
    EXPECT_GT(wife->LightAt(far, husband), wife->litThreshold);
    // The lamp is 1.5 to the side and 1 up from him, and this wall stands at the midpoint of that
    // line. It is thin and 0.75 off her own line of sight, so it cuts off the light without hiding
    // him behind it.
    GameObject* wall = Block("Wall", far + Vec3(0.75f, 0.5f, 0), {0.1f, 3, 3}, kWallLayer);
    physics.SyncTransforms();
    EXPECT_FALSE(wife->CanSeeHusband()) << "a wall between the lamp and him keeps him dark";
    world.Destroy(wall);
    world.Frame(kFrame);
    // The distance is sqrt(25 + 1), about 5.1, still inside the lamp's range of 7.5. What fails
    // here is the strength of the light, not its cutoff.
    bulb->GetTransform().SetPosition(far + Vec3(5.0f, 1.0f, 0));
    EXPECT_FALSE(wife->CanSeeHusband()) << "five metres from the lamp its light has faded";

    bulb->SetActive(false);
    // The lamp stays off from here on, so the sun is the light being tested: first with the roof
    // in its way, then with only the roof removed.
    sun->intensity = 1.0f;
    EXPECT_FALSE(wife->CanSeeHusband()) << "the ceiling shades him from the sun too";
    world.Destroy(roof);
    world.Frame(kFrame);
    EXPECT_TRUE(wife->CanSeeHusband()) << "in daylight";
}

TEST_F(WifeTest, LayerThirtyOneIsNeverInAMask) {
    GameObject* o = world.CreateObject("Thing");
    o->SetLayer(31);
    // A mask of -1 has all 32 bits set, and 0x80000000 has just bit 31, the sign bit; layer 31 is
    // refused in both. Layer 30 passing with -1 shows that the exclusion stops there.
    EXPECT_FALSE(WifeAI::IsInLayerMask(o, -1));
    EXPECT_FALSE(WifeAI::IsInLayerMask(o, static_cast<int32_t>(0x80000000u)));
    o->SetLayer(30);
    EXPECT_TRUE(WifeAI::IsInLayerMask(o, -1));
    EXPECT_FALSE(WifeAI::IsInLayerMask(o, 1 << 29));
}

// ---------------------------------------------------------------- patrol

TEST_F(WifeTest, ChildOrderPatrolWrapsAndRandomNeverRepeats) {
    wife = MakeWife(false);
    wife->SetWaypoints(Waypoints({{0, 0, -5}, {5, 0, -5}, {5, 0, 5}}));
    wife->randomWandering = false;
    std::vector<int> order;
    // The first pick gives index 0, not 1, so a fresh route starts at its first child. Five picks
    // over three waypoints pass the wrap once.
    for (int i = 0; i < 5; ++i) {
        wife->PickWaypoint();
        order.push_back(wife->currentWaypointIndex);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(wife->animationState, WifeAI::AnimationState::Walk);

    wife->randomWandering = true;
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        int before = wife->currentWaypointIndex;
        wife->PickWaypoint();
        ASSERT_NE(wife->currentWaypointIndex, before) << "pick " << i;
        seen.insert(wife->currentWaypointIndex);
    }
    // As no pick repeats the one before, missing a waypoint would take strict alternation between
    // the other two for all 200 picks.
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(WifeTest, TooFewWaypointsOrNoTagsLogAndSheStands) {
    wife = MakeWife(false);
    LogCapture log;
    wife->SetWaypoints(Waypoints({}));
    world.Step(10, kFrame);
    EXPECT_TRUE(log.Contains("no waypoints to patrol"));
    EXPECT_EQ(wife->animationState, WifeAI::AnimationState::Idle);

    // One waypoint is enough for a first pick, but not for a second that has to differ from it.
    // She then logs and idles instead of searching for another index without end.
    wife->SetWaypoints(Waypoints({{1, 0, 1}}));
    wife->PickWaypoint();
    EXPECT_EQ(wife->currentWaypointIndex, 0);
    wife->PickWaypoint();  // the single waypoint can never be drawn anew
    EXPECT_TRUE(log.Contains("at least two waypoints"));
    EXPECT_EQ(wife->animationState, WifeAI::AnimationState::Idle);

    wife->tagsToDetect.clear();
    // Four metres straight ahead with nothing between them, so the empty tag list alone explains
    // why she does not see him.
    PlaceHusband(kEye + Vec3(0, 0, -4));
    EXPECT_FALSE(wife->CanSeeHusband());
    EXPECT_TRUE(log.Contains("tagsToDetect is empty"));
}

// ---------------------------------------------------------------- chase

TEST_F(WifeTest, SeenSheAlertsAndFacesHimForTheBeatThenRunsAndCatchesWithinReach) {
    wife = MakeWife(true);
    wife->reactionTime = 0.8f;
    wife->catchDistance = 2.0f;
    wife->SetWaypoints(Waypoints({{0, 0, -12}, {6, 0, -12}}));
    Bake();
    // Ahead of her, 15 degrees to her right: inside the cone, not straight ahead.
    const Vec3 him{1.55f, 1.0f, -5.8f};
    // The angle is atan(1.55 / 5.8), about 15 degrees and inside the half cone of 22.5. At about 6
    // metres he is in sight but far beyond the catch distance of 2, so she has both a turn and a
    // run to make.
    PlaceHusband(him);
    LogCapture log;
    ASSERT_TRUE(RunUntil([&] { return wife->aiState == WifeAI::AIState::Alerted; }, 0.1f));
    EXPECT_TRUE(alert->ActiveSelf()) << "the alert shows the moment she sees him";
    EXPECT_EQ(wife->animationState, WifeAI::AnimationState::Idle);
    const Vec3 seenAt = wife->GetTransform().Position();

    // The beat: she stands where she saw him and turns to him; she does not run yet.
    float beat = 0.0f;
    // Counts the beat frame by frame; the 2 second cap ends the loop if she never leaves the
    // alerted state. The alert must stay on and no catch may come in any of these frames.
    while (wife->aiState == WifeAI::AIState::Alerted && beat < 2.0f) {
        world.Frame(kFrame);
        beat += kFrame;
        ASSERT_TRUE(alert->ActiveSelf());
        ASSERT_FALSE(Caught(log));
    }
    EXPECT_NEAR(beat, 0.8f, 0.05f);
    EXPECT_LT(FloorDistance(wife->GetTransform().Position(), seenAt), 0.02f) << "she stood still";
    EXPECT_LT(DegreesOffHer(him), 2.0f) << "she faces him";

    ASSERT_EQ(wife->aiState, WifeAI::AIState::Chasing);
    // The state already says chasing; the run animation and the agent's speed are read after the
    // next update has acted on it.
    world.Frame(kFrame);
    EXPECT_EQ(wife->animationState, WifeAI::AnimationState::Run);
    EXPECT_FLOAT_EQ(wife->agent->speed, wife->runningSpeed);
    // She catches him as she comes within reach, before her body touches his.
    ASSERT_TRUE(RunUntil([&] { return Caught(log); }, 5.0f));
    const float d = FloorDistance(wife->GetTransform().Position(), him);
    EXPECT_LE(d, 2.0f);
    // Bodies would meet at roughly 0.8, her 0.6 plus his 0.2. Staying above 1.6 proves that the
    // catch came from reach, with some room left for the ground she covers in a frame.
    EXPECT_GT(d, 1.6f);
    EXPECT_TRUE(wife->_isHusbandCaught);
    EXPECT_TRUE(alert->ActiveSelf()) << "still showing at the catch";
}

TEST_F(WifeTest, LostSheSearchesWhereSheLostHimThenWalksBackToHerPatrol) {
    wife = MakeWife(true);
    // Child order makes the waypoint she is heading for index 0, which the end of the test needs
    // to tell a return from a new pick.
    wife->randomWandering = false;
    wife->searchTime = 2.0f;
    wife->SetWaypoints(Waypoints({{0, 0, -12}, {6, 0, -12}}));
    Bake();
    PlaceHusband({0, 1, -6});
    ASSERT_TRUE(RunUntil([&] { return wife->aiState == WifeAI::AIState::Chasing; }, 1.0f));
    Run(0.2f);  // running at him

    // He slips away, out of her sight: a quarter of a second later she searches, alert off.
    PlaceHusband({10, 1, 10});
    // 0.2 s is still under the quarter second that losing him takes, and the 0.1 s allowed next
    // carries the total to 0.3, just past it.
    Run(0.2f);
    EXPECT_EQ(wife->aiState, WifeAI::AIState::Chasing) << "hidden for a moment, he is not lost yet";
    ASSERT_TRUE(RunUntil([&] { return wife->aiState == WifeAI::AIState::Searching; }, 0.1f));
    EXPECT_FALSE(alert->ActiveSelf());
    world.Frame(kFrame);
    EXPECT_EQ(wife->animationState, WifeAI::AnimationState::Walk);
    EXPECT_FLOAT_EQ(wife->agent->speed, wife->walkingSpeed);
    EXPECT_LT(FloorDistance(wife->agent->Destination(), {0, 0, -6}), 0.3f) << "to where she last saw him";

    // There she stands and looks around for searchTime, then walks back to the waypoint she was going to.
    ASSERT_TRUE(RunUntil([&] { return wife->animationState == WifeAI::AnimationState::Idle; }, 5.0f));
    const Vec3 spot = wife->GetTransform().Position();
    EXPECT_LT(FloorDistance(spot, {0, 0, -6}), 1.2f);
    const float heading = Heading();
    float widest = 0.0f;
    // Stops 0.15 s short of the 2 second search so that each frame must still be searching; the
    // wait after the loop then allows 0.3 s for the change.
    for (float t = 0.0f; t < 1.85f; t += kFrame) {
        world.Frame(kFrame);
        ASSERT_EQ(wife->aiState, WifeAI::AIState::Searching) << "after " << t << " s";
        widest = std::max(widest, std::abs(std::remainder(Heading() - heading, 360.0f)));
    }
    EXPECT_GT(widest, 45.0f) << "she looks around";
    EXPECT_LT(FloorDistance(wife->GetTransform().Position(), spot), 0.02f);
    ASSERT_TRUE(RunUntil([&] { return wife->aiState == WifeAI::AIState::Wandering; }, 0.3f));
    world.Frame(kFrame);
    EXPECT_EQ(wife->animationState, WifeAI::AnimationState::Walk);
    // Still 0: after a search she takes up the waypoint she had, where clearing a custom target
    // moves her on to the next.
    EXPECT_EQ(wife->currentWaypointIndex, 0);
    EXPECT_LT(FloorDistance(wife->agent->Destination(), {0, 0, -12}), 0.3f);
}

TEST_F(WifeTest, AtEachWaypointSheStandsAndLooksAroundForTheWaitTime) {
    for (float wait : {0.0f, 1.5f}) {
        SCOPED_TRACE(wait);
        // The second pass needs a wife at the origin with no progress on her route, so the first
        // pair is removed and a frame run before new ones are made and the mesh is baked again.
        if (wife) world.Destroy(&wife->Object());
        world.Destroy(world.Find("Waypoints"));
        world.Frame(kFrame);
        wife = MakeWife(true);
        wife->randomWandering = false;
        wife->waypointWaitTime = wait;
        wife->SetWaypoints(Waypoints({{0, 0, -4}, {4, 0, -4}}));
        Bake();
        PlaceHusband({20, 1, 20});
        world.Frame(kFrame);  // her start: off to the first waypoint
        float stood = 0.0f;
        float widest = 0.0f;
        float heading = 0.0f;
        // The condition doubles as the stopwatch: it runs once per frame, adds up the idle frames
        // and ends when the next waypoint is picked. The first idle frame sets the heading that
        // later ones are compared with.
        ASSERT_TRUE(RunUntil([&] {
            if (wife->animationState == WifeAI::AnimationState::Idle) {
                if (stood == 0.0f) heading = Heading();
                stood += kFrame;
                widest = std::max(widest, std::abs(std::remainder(Heading() - heading, 360.0f)));
                // The index must not move on while she stands, so the next waypoint is chosen
                // after the wait and not on arrival.
                EXPECT_EQ(wife->currentWaypointIndex, 0);
            }
            return wife->currentWaypointIndex == 1;
        }, 6.0f));
        // The tolerance is a little over three frames, so with a wait of 0 she may idle for three
        // frames at most.
        EXPECT_NEAR(stood, wait, 0.06f);
        if (wait > 0.0f) {
            EXPECT_GT(widest, 45.0f) << "she looks around while she stands";
        }
        EXPECT_EQ(wife->aiState, WifeAI::AIState::Wandering);
    }
}

TEST_F(WifeTest, LookingAroundAtAWaypointSheSpotsHimBesideHer) {
    wife = MakeWife(true);
    wife->randomWandering = false;
    wife->waypointWaitTime = 3.0f;
    wife->SetWaypoints(Waypoints({{0, 0, -4}, {4, 0, -4}}));
    Bake();
    // Off to her left where she stops: outside her cone all the way in, inside her sweep.
    PlaceHusband({-4.1f, 1, -5.9f});
    // From her start he is atan(4.1 / 5.9), about 35 degrees to the left, and from the waypoint
    // about 65, both beyond the half cone of 22.5. Standing there, she must turn some 43 degrees
    // before he comes into view, about 4.5 metres away.
    world.Frame(kFrame);
    ASSERT_TRUE(RunUntil([&] { return wife->animationState == WifeAI::AnimationState::Idle; }, 4.0f));
    EXPECT_EQ(wife->aiState, WifeAI::AIState::Wandering) << "not seen on the way";
    EXPECT_FALSE(alert->ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return wife->aiState == WifeAI::AIState::Alerted; }, 2.0f));
    EXPECT_TRUE(alert->ActiveSelf());
}

TEST_F(WifeTest, CustomTargetSendsHerRunningThenIdleAndAnEmptyOneResumesThePatrol) {
    wife = MakeWife(true);
    wife->randomWandering = false;
    wife->SetWaypoints(Waypoints({{0, 0, 10}, {4, 0, 10}}));
    GameObject* couch = world.CreateObject("Couch");
    // The couch has no collider, so it is a mere position and the floor around it stays walkable.
    couch->GetTransform().SetPosition({-6, 0, 4});
    Bake();
    PlaceHusband({12, 1, 12});
    // This frame starts the patrol towards index 0. Without it, index 1 after the target is
    // cleared would not be the next waypoint.
    world.Frame(kFrame);
    wife->SetCustomTarget(couch);
    EXPECT_TRUE(wife->moveTowardsAPoint);
    world.Step(3, kFrame);
    EXPECT_EQ(wife->animationState, WifeAI::AnimationState::Run);
    EXPECT_FLOAT_EQ(wife->agent->speed, wife->runningSpeed);
    ASSERT_TRUE(RunUntil([&] { return wife->animationState == WifeAI::AnimationState::Idle; }, 8.0f));
    EXPECT_LT(glm::distance(wife->GetTransform().Position(), couch->GetTransform().Position()), 1.0f);
    Run(1.0f);
    EXPECT_EQ(wife->animationState, WifeAI::AnimationState::Idle) << "she stays there";
    EXPECT_EQ(wife->agent->speed, 0.0f);

    wife->SetCustomTarget(nullptr);
    EXPECT_FALSE(wife->moveTowardsAPoint);
    ASSERT_TRUE(RunUntil([&] { return wife->currentWaypointIndex == 1; }, 0.5f))
        << "back to her route with the next waypoint";
    world.Step(3, kFrame);
    EXPECT_EQ(wife->animationState, WifeAI::AnimationState::Walk);
}

TEST_F(WifeTest, ATargetSetWhileChasingKeepsHerChasingUntilItIsCleared) {
    wife = MakeWife(true);
    wife->SetWaypoints(Waypoints({{0, 0, -12}, {6, 0, -12}}));
    GameObject* couch = world.CreateObject("Couch");
    couch->GetTransform().SetPosition({-6, 0, 4});
    Bake();
    PlaceHusband({0, 1, -5});
    ASSERT_TRUE(RunUntil([&] { return wife->aiState == WifeAI::AIState::Chasing; }, 1.0f));
    wife->SetCustomTarget(couch);
    PlaceHusband({12, 1, 12});
    // Four times the quarter second after which a lost husband normally ends the chase, so the
    // pending target is what keeps it going.
    Run(1.0f);
    EXPECT_EQ(wife->aiState, WifeAI::AIState::Chasing) << "losing sight does not end the chase";
    EXPECT_TRUE(alert->ActiveSelf());
    wife->SetCustomTarget(nullptr);
    // Long enough for the quarter second to run in full after the target is cleared.
    ASSERT_TRUE(RunUntil([&] { return wife->aiState == WifeAI::AIState::Searching; }, 0.35f));
    EXPECT_FALSE(alert->ActiveSelf());
}

// ---------------------------------------------------------------- catch

TEST_F(WifeTest, ATouchFromBehindTurnsHerToHimAlertBeatThenTheCatchOnlyWhilePlaying) {
    wife = MakeWife(false);
    world.Frame(kFrame);
    // Puts him inside her volume for three frames, then far behind her for three, so every call is
    // a fresh contact that begins and ends.
    auto touch = [&] {
        PlaceHusband({0, 0.9f, 0});
        world.Step(3, kFrame);
        PlaceHusband({8, 0.9f, 8});
        world.Step(3, kFrame);
    };
    auto clearFlags = [&] {
        manager->gameStartFlag = manager->gamePauseFlag = false;
        manager->gameOverFlag = manager->gameCompleteFlag = false;
    };
    struct Case {
        const char* what;
        int play;  // SetGameToPlay argument; -1 leaves the flags clear (not started)
        int layer;
        const char* tag;
    };
    const Case ignored[] = {
        {"before the level started", -1, 0, "Player"},
        {"while paused", 1, 0, "Player"},
        {"after completion", 3, 0, "Player"},
        {"after failure", 2, 0, "Player"},
        {"on a layer she does not catch", 0, 5, "Player"},
        {"with a tag she does not catch", 0, 0, "Untagged"},
    };
    for (const Case& c : ignored) {
        // A new capture for each case keeps one case's log from deciding another's, and the flags
        // are cleared first because SetGameToPlay is called only for the cases that name a state.
        LogCapture log;
        clearFlags();
        if (c.play >= 0) manager->SetGameToPlay(c.play);
        husband->SetLayer(c.layer);
        husband->SetTag(c.tag);
        touch();
        EXPECT_FALSE(Caught(log)) << c.what;
        EXPECT_FALSE(wife->_isHusbandCaught) << c.what;
        EXPECT_FALSE(alert->ActiveSelf()) << c.what;
        EXPECT_EQ(wife->aiState, WifeAI::AIState::Wandering) << c.what;
    }
    husband->SetLayer(0);
    husband->SetTag("Player");

    // Once the level is complete she neither warns nor catches, even with him right before her eyes.
    clearFlags();
    manager->SetGameToPlay(3);
    PlaceHusband({0, 1, -0.8f});
    Run(1.0f);
    EXPECT_FALSE(alert->ActiveSelf());
    EXPECT_FALSE(wife->_isHusbandCaught);
    // Takes him out of reach again, so that the contact below is a new one.
    PlaceHusband({8, 0.9f, 8});
    world.Step(3, kFrame);

    // Playing: he bumps into her from behind and stays there. She turns, the alert shows, and only
    // after her beat does she catch him.
    manager->SetGameToPlay(0);
    LogCapture log;
    // His box reaches forward to z = 0.5, which is 0.1 inside her 0.6 volume, at the height of its
    // centre. He is directly behind her, so sight cannot be what alerts her.
    const Vec3 behind{0, 0.9f, 0.7f};
    PlaceHusband(behind);
    ASSERT_GT(DegreesOffHer(behind), 170.0f);
    world.Frame(kFrame);
    EXPECT_EQ(wife->aiState, WifeAI::AIState::Alerted);
    EXPECT_TRUE(alert->ActiveSelf());
    EXPECT_FALSE(Caught(log)) << "no catch at the touch itself";
    // Stops 0.1 s before the beat ends; the 0.15 s further down then passes the end by about three
    // frames.
    Run(wife->reactionTime - 0.1f);
    EXPECT_FALSE(Caught(log));
    EXPECT_LT(DegreesOffHer(behind), 5.0f) << "she has turned to him";
    Run(0.15f);
    EXPECT_TRUE(Caught(log));
    EXPECT_TRUE(wife->_isHusbandCaught);
    touch();
    // Searching again from one character past the first hit finds a second catch line if the extra
    // touch caused one.
    size_t first = log.Text().find("Husband has been caught");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.Text().find("Husband has been caught", first + 1), std::string::npos) << "caught once";
    // With no area system the fail sequence ends the level at once, after its fade second.
    Run(1.2f);
    EXPECT_TRUE(manager->gameOverFlag);
}

TEST_F(WifeTest, CameraRigShowsTheActiveViewAndSwitchesToAnotherOne) {
    // Two views as the wife's prefab has them, and three.
    for (int views : {2, 3}) {
        SCOPED_TRACE(std::to_string(views) + " views");
        wife = MakeWife(false);
        GameObject* rig = world.CreateObject("Rig");
        rig->SetActive(false);
        for (int i = 0; i < views; ++i) {
            GameObject* view = world.CreateObject("View" + std::to_string(i), rig);
            view->SetActive(false);
            wife->wifeCameraViews.emplace_back(view);
        }
        wife->wifeCamera.Reset(rig);
        // Two views start at 0 and three at 1. The index 1 - start checked below is then 1 or 0,
        // in both cases a valid view other than the active one.
        const int start = views - 2;  // the first view, then a later one
        wife->_CameraViewIndex = start;
        wife->EnableWifeCamera(true);
        EXPECT_TRUE(rig->ActiveSelf());
        EXPECT_TRUE(wife->wifeCameraViews[static_cast<size_t>(start)]->ActiveSelf());
        EXPECT_FALSE(wife->wifeCameraViews[static_cast<size_t>(1 - start)]->ActiveSelf());
        // Each switch must change the index, leave exactly one view active, and have that view be
        // the one the index names.
        for (int i = 0; i < 20; ++i) {
            int before = wife->_CameraViewIndex;
            wife->ChangeWifeCameraView();
            ASSERT_NE(wife->_CameraViewIndex, before);
            int active = 0;
            for (auto& v : wife->wifeCameraViews) active += v->ActiveSelf() ? 1 : 0;
            ASSERT_EQ(active, 1);
            ASSERT_TRUE(wife->wifeCameraViews[static_cast<size_t>(wife->_CameraViewIndex)]->ActiveSelf());
        }
        wife->EnableWifeCamera(false);
        EXPECT_FALSE(rig->ActiveSelf());
        EXPECT_FALSE(wife->wifeCameraViews[static_cast<size_t>(wife->_CameraViewIndex)]->ActiveSelf());
    }
}

TEST_F(WifeTest, CaughtSheHoldsHerCatchingPose) {
    // The other tests read the animationState field; this one needs real animation, because it
    // checks the state the animator is actually in.
    InstallAnimation(world);
    wife = MakeWife(true);
    std::string error;
    // Loads the game's own controller file, so the test also depends on that file having a state
    // named "Catch".
    auto controller = AnimatorController::Load(std::string(TIPTOE_CONTENT_DIR) + "/anim/wife.json", error);
    ASSERT_TRUE(controller) << error;
    auto* animator = wife->Object().AddComponent<Animator>();
    animator->SetController(controller);
    wife->animator.Reset(animator);
    wife->reactionTime = 0.2f;
    wife->catchDistance = 2.0f;
    wife->SetWaypoints(Waypoints({{0, 0, -12}, {6, 0, -12}}));
    Bake();
    PlaceHusband({0.5f, 1.0f, -5.8f});
    LogCapture log;
    ASSERT_TRUE(RunUntil([&] { return Caught(log); }, 5.0f));
    // The fail sequence takes seconds: all along she keeps the pose, not her walk or her idle.
    for (int i = 0; i < 4; ++i) {
        // Samples the pose at 0.5, 1, 1.5 and 2 seconds after the catch, so a state that takes
        // over later is noticed too.
        Run(0.5f);
        EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Catch"))
            << "after " << (i + 1) * 0.5f << " s: " << animator->GetCurrentAnimatorStateInfo().name;
    }
}

}  // namespace
}  // namespace tiptoe
