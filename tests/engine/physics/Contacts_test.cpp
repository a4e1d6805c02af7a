// Trigger and collision callbacks: what is delivered, to whom, and when.
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/CapsuleCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace tiptoe::test {
namespace {

// A static trigger covering -1..1 on each axis, and a kinematic player box 0.5 wide that starts
// well outside it. Both have a log writing to the same list, so tests can check the order of
// callbacks across the two objects as well as their number.
class TriggerTest : public PhysicsTest {
protected:
    BoxCollider* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, 0, true);
    BoxCollider* player = Box("Player", {-5, 0, 0}, {0.5f, 0.5f, 0.5f});
    // Built from the player, so it has to stay declared after it: members are initialised in the
    // order of declaration.
    Rigidbody* body = Body(player, true);

    void SetUp() override {
        Listen(zone);
        Listen(player);
    }
    // The step belongs to the move, since callbacks are checked right after this returns.
    void MoveTo(float x) {
        player->GetTransform().SetPosition({x, 0, 0});
        Steps(1);
    }
};

TEST_F(TriggerTest, EnterAndExitReachBothSidesOnceEach) {
    // At -3 the player covers -3.25..-2.75 and is clear of the zone. At -0.5 it covers
    // -0.75..-0.25 and is wholly inside.
    MoveTo(-3);
    EXPECT_TRUE(lines.empty());
    MoveTo(-0.5f);
    EXPECT_EQ(lines, (std::vector<std::string>{"Zone enter Player", "Player enter Zone"}));
    MoveTo(0.5f);
    MoveTo(0.0f);
    EXPECT_EQ(lines.size(), 2u) << "staying inside says nothing more";
    MoveTo(4);
    EXPECT_EQ(lines, (std::vector<std::string>{"Zone enter Player", "Player enter Zone", "Zone exit Player",
                                               "Player exit Zone"}));
}

TEST_F(PhysicsTest, ABodyThatStoodInATriggerAndIsMovedAwayHearsTheExitAtOnce) {
    // The broadphase lets go of pairs that came apart only a few at a time, some steps later.
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    BoxCollider* door = Box("Door", {-10, 1, 0}, {2, 2, 2}, 0, true);
    for (int i = 0; i < 4; ++i) Body(Box("Crate" + std::to_string(i), {8.0f + 2 * i, 0.5f, 0}, {1, 1, 1}));
    GameObject* walker = world.CreateObject("Walker");
    walker->GetTransform().SetPosition({-10, 1, 0});
    auto* capsule = walker->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.4f);
    auto* rb = walker->AddComponent<Rigidbody>();
    // Keeps the capsule upright while it stands in the doorway.
    rb->SetFreezeRotation(true);
    // Only the door listens, so each event leaves one line and not two.
    Listen(door);
    Steps(150);
    ASSERT_EQ(lines, (std::vector<std::string>{"Door enter Walker"}));
    // The door covers x -11..-9, which leaves the walker well clear of it. Two steps are all the
    // exit may take.
    walker->GetTransform().SetPosition({-4, 1, 0});
    Steps(2);
    EXPECT_EQ(lines, (std::vector<std::string>{"Door enter Walker", "Door exit Walker"}));
}

TEST_F(TriggerTest, DeactivatingInsideGivesNoExitNowOrLater) {
    MoveTo(0);
    ASSERT_EQ(lines.size(), 2u);
    player->Object().SetActive(false);
    Steps(3);
    // Moved while switched off, so it comes back outside the zone and the overlap it had before
    // must not show up as a late exit.
    player->GetTransform().SetPosition({5, 0, 0});
    Steps(3);
    EXPECT_EQ(lines.size(), 2u) << "no exit for an object switched off inside";
    player->Object().SetActive(true);
    Steps(3);
    EXPECT_EQ(lines.size(), 2u) << "switched on again outside: nothing to report";
    // A fresh pair of enter lines shows that the earlier overlap was forgotten. Had it been kept,
    // this would count as staying inside.
    MoveTo(0);
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.back(), "Player enter Zone");
}

// Catching the player in the callback removes its body while the world is between steps.
class Catcher : public Component {
public:
    int caught = 0;
    void OnTriggerEnter(Collider& other) override {
        ++caught;
        other.Object().SetActive(false);
    }
};

TEST_F(TriggerTest, CallbacksMaySwitchOffTheOtherSide) {
    // Added after the zone's log, which SetUp has already attached.
    zone->Object().AddComponent<Catcher>();
    MoveTo(0);
    EXPECT_EQ(zone->Object().GetComponent<Catcher>()->caught, 1);
    EXPECT_FALSE(player->Object().ActiveInHierarchy());
    EXPECT_EQ(lines, (std::vector<std::string>{"Zone enter Player"}))
        << "the player left before its own turn";
    // The switched-off player must not produce an exit in later steps either.
    Steps(5);
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(TriggerTest, CollidersWithoutARigidbodyMeetNoTrigger) {
    // Without its body the player is a static collider like the zone, and two static colliders
    // report no overlap.
    player->Object().GetComponent<Rigidbody>()->SetEnabled(false);
    MoveTo(0);
    EXPECT_TRUE(lines.empty());
    // The player has not moved since, so the enter comes from the body's return alone.
    body->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(lines.size(), 2u) << "with its body back the overlap counts";
}

TEST_F(PhysicsTest, DroppedBoxReportsItsImpactSpeedToBothSides) {
    BoxCollider* floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    const float height = 5.0f;
    // The extra 0.5 is half the crate, so its underside falls exactly 5 m. That gives sqrt(2 *
    // 9.81 * 5), about 9.9 m/s, after roughly 50 steps of 0.02 s.
    BoxCollider* crate = Box("Crate", {0, height + 0.5f, 0}, {1, 1, 1});
    Body(crate);
    ContactLog* crateLog = Listen(crate);
    ContactLog* floorLog = Listen(floor);

    Steps(100);  // falls for about a second, then rests
    ASSERT_EQ(crateLog->collisions.size(), 1u) << "resting on the floor is not a new collision";
    ASSERT_EQ(floorLog->collisions.size(), 1u);
    // A reference into the log's vector, good only as long as no further step adds a collision.
    const Collision& hit = crateLog->collisions[0];
    EXPECT_NEAR(hit.relativeSpeed, std::sqrt(2.0f * 9.81f * height), 0.3f);
    EXPECT_EQ(hit.other, &floor->Object());
    EXPECT_EQ(hit.collider, crate);
    EXPECT_EQ(hit.otherCollider, floor);
    EXPECT_EQ(hit.otherRigidbody, nullptr);
    EXPECT_NEAR(hit.normal.y, 1.0f, 0.01f) << "pointing from the floor towards the crate";
    EXPECT_NEAR(hit.point.y, 0.0f, 0.05f);
    // The floor gets the same impact seen from its side: the normal is reversed and the speed is
    // equal.
    const Collision& seen = floorLog->collisions[0];
    EXPECT_EQ(seen.other, &crate->Object());
    EXPECT_NEAR(seen.normal.y, -1.0f, 0.01f);
    EXPECT_FLOAT_EQ(seen.relativeSpeed, hit.relativeSpeed);
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, CompoundBodiesTellWhichColliderWasHit) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    BoxCollider* seat = Box("Chair", {0, 3, 0}, {1, 0.2f, 1});
    auto* leg = seat->Object().AddComponent<BoxCollider>();
    leg->SetSize({0.2f, 1, 0.2f});
    // The leg reaches 1.1 below the chair's origin and the seat only 0.1. From a height of 3 the
    // leg has 1.9 to fall before it touches the floor.
    leg->SetCenter({0, -0.6f, 0});
    Body(seat);
    ContactLog* log = Listen(seat);
    Steps(80);
    ASSERT_FALSE(log->collisions.empty());
    EXPECT_EQ(log->collisions[0].collider, leg) << "the leg lands first";

    RaycastHit hit;
    // Starts above the chair and looks down, so the seat is met before the leg. The hit names the
    // single collider, while the rigidbody is the one both share.
    ASSERT_TRUE(physics.Raycast(seat->GetTransform().Position() + Vec3(0, 3, 0), {0, -1, 0}, 10.0f, hit));
    EXPECT_EQ(hit.collider, seat);
    EXPECT_EQ(hit.rigidbody, seat->AttachedRigidbody());
}

TEST_F(PhysicsTest, SceneFilesConfigureCollidersAndBodies) {
    const char* text = R"({"name": "t", "objects": [
        {"name": "Floor", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [10, 1, 10], "friction": 0.9}}]},
        {"name": "Area", "position": [0, 1, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [4, 2, 4], "isTrigger": true}}]},
        {"name": "Ball", "position": [0, 3, 0],
         "components": [{"type": "SphereCollider", "fields": {"radius": 0.25, "restitution": 0.2}},
                        {"type": "Rigidbody", "fields": {"mass": 3, "drag": 0.5}}]},
        {"name": "Bad", "components": [{"type": "MeshCollider",
                                         "fields": {"vertices": [[0,0,0],[1,0,0],[0,0,1]], "indices": [0, 1, 7]}}]}
    ]})";
    std::string error;
    auto doc = ParseScene("test.json", text, error);
    ASSERT_TRUE(doc) << error;
    std::vector<std::string> errors;
    // Has to exist before loading: the bad mesh index is reported in the log, while the error list
    // stays empty.
    LogCapture log;
    world.Scenes().LoadNow(*doc, errors);
    ASSERT_TRUE(errors.empty()) << errors[0];
    EXPECT_TRUE(log.Contains("MeshCollider on 'Bad': index 7 (at position 2) is outside the 3 vertices"));

    // The area covers y 0..2 and the ball's underside starts at 2.75, so it enters on the way
    // down. It comes to rest inside, which is why no exit follows.
    Listen(world.Find("Area")->GetComponent<Collider>());
    auto* ball = world.Find("Ball")->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(ball->mass(), 3.0f);
    Steps(150);
    EXPECT_EQ(lines, (std::vector<std::string>{"Area enter Ball"}));
    // At rest, the ball's centre is one radius above the floor.
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.25f, 0.03f);
}

}  // namespace
}  // namespace tiptoe::test
