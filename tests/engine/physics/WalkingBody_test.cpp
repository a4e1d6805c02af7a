// Bodies that walk: parts on child objects, a capsule that stays upright, ramps and stairs.
#include <algorithm>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace tiptoe::test {
namespace {

class WalkingBodyTest : public PhysicsTest {
protected:
    /// A standing capsule 2 m tall, centred on its origin, that does not tip.
    Rigidbody* Walker(Vec3 at, float stepOffset) {
        GameObject* o = world.CreateObject("Walker");
        o->GetTransform().SetPosition(at);
        auto* capsule = o->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.4f);
        capsule->SetHeight(2.0f);
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetFreezeRotation(true);
        rb->SetStepOffset(stepOffset);
        return rb;
    }
    /// Steps while holding the walker's horizontal velocity, as a walking controller does.
    void Walk(Rigidbody* rb, Vec3 velocity, int steps) {
        for (int i = 0; i < steps; ++i) {
            Vec3 v = rb->Velocity();
            rb->SetVelocity({velocity.x, v.y, velocity.z});
            Steps(1);
        }
    }
    float Bottom(Rigidbody* rb) { return rb->GetTransform().Position().y - 1.0f; }
    /// A flight of `count` steps of `rise` by `tread` at x going towards -z from z = 0, with a landing.
    void Stairs(float x, int count, float rise, float tread) {
        for (int i = 0; i < count; ++i) {
            float top = rise * static_cast<float>(i + 1);
            Box("Step" + std::to_string(i), {x, top / 2, -tread * (static_cast<float>(i) + 0.5f)}, {2, top, tread});
        }
        float top = rise * static_cast<float>(count);
        Box("Landing", {x, top / 2, -tread * static_cast<float>(count) - 2.0f}, {2, top, 4});
    }
};

TEST_F(WalkingBodyTest, CollidersOnChildObjectsArePartsOfTheBodysShape) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    // A table: a top on the body's own object and a leg on a child below one corner.
    Rigidbody* table = Body(Box("Table", {0, 3, 0}, {2, 0.1f, 2}));
    GameObject* leg = world.CreateObject("Leg", &table->Object());
    leg->GetTransform().SetLocalPosition({0.9f, -0.5f, 0.9f});
    auto* legBox = leg->AddComponent<BoxCollider>();
    legBox->SetSize({0.1f, 1, 0.1f});
    Listen(table);
    Steps(120);
    EXPECT_EQ(legBox->AttachedRigidbody(), table);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({0.9f, 5, 0.9f}, {0, -1, 0}, 10.0f, hit));
    EXPECT_EQ(hit.collider, table->Object().GetComponent<BoxCollider>()) << "the top is hit first from above";
    ASSERT_TRUE(physics.Raycast({0.9f, 0.5f, 3}, {0, 0, -1}, 10.0f, hit));
    EXPECT_EQ(hit.collider, legBox) << "the leg came down with the table, under its corner";
    EXPECT_EQ(hit.rigidbody, table);
    // The leg reached the floor first and the table tipped over onto its top's edge.
    EXPECT_LT(std::abs(table->GetTransform().Position().y - 1.0f), 0.99f);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Table hit Floor"), lines.end());

    // Moving the leg relative to the body moves that part of the shape.
    table->SetIsKinematic(true);
    table->GetTransform().SetPosition({0, 3, 0});
    table->GetTransform().SetRotation(Quat(1, 0, 0, 0));
    leg->GetTransform().SetLocalPosition({-0.9f, -0.5f, -0.9f});
    Steps(1);
    ASSERT_TRUE(physics.Raycast({-0.9f, 2.5f, 3}, {0, 0, -1}, 10.0f, hit));
    EXPECT_EQ(hit.collider, legBox);
    EXPECT_FALSE(physics.Raycast({0.9f, 2.5f, 3}, {0, 0, -1}, 2.5f)) << "nothing is left at the old place";
}

TEST_F(WalkingBodyTest, ACapsuleThatDoesNotTipStaysUprightWhenItRunsIntoThings) {
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    Box("Kerb", {3, 0.15f, 0}, {0.4f, 0.3f, 6});
    Rigidbody* walker = Walker({0, 1, 0}, 0.0f);
    Walk(walker, {5, 0, 0}, 60);
    Vec3 up = walker->GetTransform().Up();
    EXPECT_NEAR(up.y, 1.0f, 1e-4f) << "the walker stays upright against the kerb";
    EXPECT_LT(walker->GetTransform().Position().x, 3.0f) << "a kerb higher than the walker climbs stops it";
}

TEST_F(WalkingBodyTest, StairsAreClimbedUpToTheStepOffsetAndNoHigher) {
    struct Case {
        float rise;
        float stepOffset;
        bool climbs;
    };
    const Case cases[] = {{0.2f, 0.3f, true}, {0.2f, 0.0f, false}, {0.45f, 0.3f, false}};
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    std::vector<Rigidbody*> walkers;
    for (size_t i = 0; i < std::size(cases); ++i) {
        float x = 5.0f * static_cast<float>(i);
        Stairs(x, 10, cases[i].rise, 0.3f);
        walkers.push_back(Walker({x, 1, 2}, cases[i].stepOffset));
    }
    for (int i = 0; i < 120; ++i) {
        for (Rigidbody* rb : walkers) rb->SetVelocity({0, rb->Velocity().y, -3});
        Steps(1);
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Rigidbody* walker = walkers[i];
        if (c.climbs) {
            EXPECT_NEAR(Bottom(walker), c.rise * 10, 0.05f) << "rise " << c.rise << " offset " << c.stepOffset;
            EXPECT_LT(walker->GetTransform().Position().z, -3.0f);
        } else {
            EXPECT_LT(Bottom(walker), c.rise) << "rise " << c.rise << " offset " << c.stepOffset;
        }
        EXPECT_NEAR(walker->GetTransform().Up().y, 1.0f, 1e-4f);
    }
}

TEST_F(WalkingBodyTest, ACeilingOverTheLedgeKeepsTheBodyDown) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    Box("Ledge", {0, 0.1f, -2}, {4, 0.2f, 2});
    Box("LowCeiling", {0, 2.1f, -1}, {4, 0.2f, 4});
    Rigidbody* walker = Walker({0, 1, 0.5f}, 0.3f);
    Walk(walker, {0, 0, -3}, 60);
    EXPECT_LT(Bottom(walker), 0.1f) << "no room to stand on the ledge under the ceiling";
    EXPECT_GT(walker->GetTransform().Position().z, -1.2f);
}

TEST_F(WalkingBodyTest, RampsAreWalkedUpAndHoldAStandingBody) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 40});
    // A 20° ramp rising towards -z from z = 0 to a height of about 1.8 m.
    BoxCollider* ramp = Box("Ramp", {0, 0, -5}, {3, 0.2f, 10});
    ramp->GetTransform().SetEulerAngles({20, 0, 0});
    Rigidbody* walker = Walker({0, 1, 2}, 0.3f);
    Walk(walker, {0, 0, -3}, 150);
    float reached = Bottom(walker);
    EXPECT_GT(reached, 0.5f) << "the walker went up the ramp";
    Walk(walker, {0, 0, 0}, 100);
    EXPECT_NEAR(Bottom(walker), reached, 0.1f) << "standing still, it does not slide back down";
}

// The benchmarks replay this log on bare Bullet, so it must hold what Bullet was asked, in order, and the
// poses each step really started from: a pose logged before the character step's lift, or a missing
// step, would have the bare side step another world.
TEST_F(WalkingBodyTest, TheWorkLogHoldsTheQueriesAndThePosesEachStepStartsFrom) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    Box("Ledge", {0, 0.1f, -2}, {4, 0.2f, 2});
    Rigidbody* walker = Walker({0, 1, -0.55f}, 0.3f);
    // A kinematic body carrying a trigger on a child, as the wife carries her catch volume.
    BoxCollider* guard = Box("Guard", {5, 1, 0}, {0.5f, 2, 0.5f});
    Rigidbody* guardBody = Body(guard, true);
    GameObject* volume = world.CreateObject("Volume", &guard->Object());
    auto* trigger = volume->AddComponent<SphereCollider>();
    trigger->SetIsTrigger(true);
    Steps(5);

    std::vector<PhysicsWorld::LoggedWork> log;
    physics.LogWork(&log);
    using Kind = PhysicsWorld::LoggedWork::Kind;
    int lifted = -1;
    for (int i = 0; i < 30 && lifted < 0; ++i) {
        log.clear();
        const float before = walker->GetTransform().Position().y;
        walker->SetVelocity({0, walker->Velocity().y, -2});
        guard->Object().GetTransform().SetPosition({5, 1, -0.1f * static_cast<float>(i)});
        ASSERT_TRUE(physics.Raycast({0, 3, 1}, {0, -1, 0}, 5.0f, 1 << 0));
        Steps(1);
        ASSERT_GE(log.size(), 5u);
        EXPECT_EQ(log.front().kind, Kind::Ray);
        EXPECT_EQ(log.front().layerMask, 1 << 0);
        EXPECT_EQ(log.front().to, Vec3(0, -2, 1)) << "a ray is logged clipped to its length";
        EXPECT_EQ(log.back().kind, Kind::Step);
        EXPECT_FLOAT_EQ(log.back().seconds, 0.02f);
        // Before the step: the walker's pose and velocity, the guard's pose and its trigger's, each once.
        const PhysicsWorld::LoggedWork *walkerPose = nullptr, *guardPose = nullptr, *volumePose = nullptr;
        bool queriedAfterPoses = false;
        for (const auto& w : log) {
            if (w.kind == Kind::Pose) {
                const PhysicsWorld::LoggedWork** slot = w.body == walker      ? &walkerPose
                                                        : w.body == guardBody ? &guardPose
                                                        : w.collider == trigger ? &volumePose
                                                                                : nullptr;
                ASSERT_NE(slot, nullptr) << "only what may move in the step is logged";
                EXPECT_EQ(*slot, nullptr) << "logged twice";
                *slot = &w;
            } else if (w.kind != Kind::Step && walkerPose) {
                queriedAfterPoses = true;
            }
        }
        ASSERT_TRUE(walkerPose && guardPose && volumePose);
        EXPECT_FALSE(queriedAfterPoses) << "the character step's queries come before the poses";
        EXPECT_EQ(walkerPose->velocity.z, -2.0f);
        EXPECT_FLOAT_EQ(guardPose->fromPose[14], -0.1f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(volumePose->fromPose[14], -0.1f * static_cast<float>(i));
        const bool swept = std::any_of(log.begin(), log.end(), [](const auto& w) { return w.kind == Kind::LedgeSweep; });
        EXPECT_TRUE(swept) << "the walker's character step sweeps every step while it walks";
        if (std::any_of(log.begin(), log.end(), [](const auto& w) { return w.kind == Kind::LedgeRay; }) &&
            walkerPose->fromPose[13] > before + 0.05f) {
            lifted = i;
        }
    }
    EXPECT_GE(lifted, 0) << "the walker reached the ledge and the pose logged for its step is the lifted one";
    physics.LogWork(nullptr);
    log.clear();
    Steps(1);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace tiptoe::test
