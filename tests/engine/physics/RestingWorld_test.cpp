// A world at rest: the physics world looks only at what moved, woke or fell asleep, so these check that
// nothing that changes while everything sleeps is missed.
#include <functional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace tiptoe::test {
namespace {

class RestingWorldTest : public PhysicsTest {
protected:
    BoxCollider* floor = Box("Floor", {0, -0.5f, 0}, {40, 1, 40});

    /// A crate on the floor, left until it sleeps.
    Rigidbody* SleepingCrate(const std::string& name, Vec3 at) {
        Rigidbody* crate = Body(Box(name, at, {0.5f, 0.5f, 0.5f}));
        Steps(200);
        EXPECT_TRUE(crate->IsSleeping()) << name << " came to rest";
        return crate;
    }
    Rigidbody* Ball(const std::string& name, Vec3 at) {
        GameObject* o = world.CreateObject(name);
        o->GetTransform().SetPosition(at);
        o->AddComponent<SphereCollider>()->radius = 0.25f;
        return o->AddComponent<Rigidbody>();
    }
    GameObject* HitAt(Vec3 from, Vec3 direction) {
        RaycastHit hit;
        return physics.Raycast(from, direction, 20.0f, hit) ? hit.object : nullptr;
    }
};

TEST_F(RestingWorldTest, AStaticBoxMovedAfterLongIdleIsSeenByRaysAndContacts) {
    // The shelf hangs below a room object the physics world knows nothing of: moving the room moves it.
    GameObject* room = world.CreateObject("Room");
    GameObject* shelf = world.CreateObject("Shelf", room);
    shelf->GetTransform().SetPosition({10, 1, 0});
    shelf->AddComponent<BoxCollider>()->size = {2, 0.2f, 2};
    SleepingCrate("Crate", {-5, 0.25f, 0});
    Steps(300);

    room->GetTransform().SetPosition({-10, 0, 0});  // the shelf goes to (0, 1, 0)
    Steps(1);
    EXPECT_EQ(HitAt({0, 5, 0}, {0, -1, 0}), shelf) << "the shelf at its new place";
    EXPECT_EQ(HitAt({10, 5, 0}, {0, -1, 0}), &floor->Object()) << "and gone from the old one";

    Rigidbody* ball = Ball("Ball", {0, 3, 0});
    Listen(ball);
    Steps(100);
    EXPECT_EQ(lines, (std::vector<std::string>{"Ball hit Shelf"}));
    EXPECT_NEAR(ball->GetTransform().Position().y, 1.1f + 0.25f, 0.03f) << "it rests on the shelf";
}

TEST_F(RestingWorldTest, ABodyWokenByAContactWritesItsPoseBack) {
    Rigidbody* crate = SleepingCrate("Crate", {0, 0.25f, 0});
    const Vec3 rest = crate->GetTransform().Position();
    Rigidbody* ball = Ball("Ball", {-3, 0.25f, 0});
    ball->SetVelocity({8, 0, 0});
    Steps(60);
    const Vec3 now = crate->GetTransform().Position();
    EXPECT_GT(now.x, rest.x + 0.2f) << "the ball pushed it along";
    GameObject* hit = HitAt({now.x, 5, now.z}, {0, -1, 0});
    EXPECT_EQ(hit, &crate->Object()) << "the Transform and the body agree where it is";
}

TEST_F(RestingWorldTest, ASleepingBodysTransformSetByAScriptTeleportsIt) {
    Rigidbody* crate = SleepingCrate("Crate", {0, 0.25f, 0});
    crate->GetTransform().SetPosition({6, 3, 0});
    Steps(1);
    EXPECT_FALSE(crate->IsSleeping());
    EXPECT_EQ(HitAt({0, 5, 0}, {0, -1, 0}), &floor->Object()) << "nothing left where it slept";
    Steps(150);
    const Vec3 p = crate->GetTransform().Position();
    EXPECT_NEAR(p.x, 6.0f, 0.05f);
    EXPECT_NEAR(p.y, 0.25f, 0.03f) << "it fell from where it was put and landed";
}

// A crate asleep in a trigger keeps the pair without a word while all is still, and hears the exit
// however the two come apart.
struct Parting {
    const char* how;
    std::function<void(PhysicsWorld&, Rigidbody& crate, BoxCollider& zone)> part;
};

void PrintTo(const Parting& p, std::ostream* os) { *os << p.how; }

class PartingTest : public RestingWorldTest, public ::testing::WithParamInterface<Parting> {};

TEST_P(PartingTest, ASleepingPairHearsItsExitHoweverItParts) {
    BoxCollider* zone = Box("Zone", {0, 1, 0}, {3, 2, 3}, 0, true);
    Listen(zone);
    Rigidbody* crate = SleepingCrate("Crate", {0, 0.25f, 0});
    Steps(300);
    ASSERT_EQ(lines, (std::vector<std::string>{"Zone enter Crate"}));
    GetParam().part(physics, *crate, *zone);
    Steps(3);
    EXPECT_EQ(lines, (std::vector<std::string>{"Zone enter Crate", "Zone exit Crate"})) << GetParam().how;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PartingTest,
    ::testing::Values(
        Parting{"the crate is put elsewhere",
                [](PhysicsWorld&, Rigidbody& crate, BoxCollider&) { crate.GetTransform().SetPosition({8, 0.25f, 0}); }},
        Parting{"the zone is moved away",
                [](PhysicsWorld&, Rigidbody&, BoxCollider& zone) { zone.GetTransform().SetPosition({8, 1, 8}); }},
        Parting{"the crate goes to a layer the zone's does not meet",
                [](PhysicsWorld& physics, Rigidbody& crate, BoxCollider&) {
                    physics.SetLayerCollision(0, 9, false);
                    crate.Object().SetLayer(9);
                }},
        Parting{"the layers stop meeting",
                [](PhysicsWorld& physics, Rigidbody&, BoxCollider&) { physics.SetLayerCollision(0, 0, false); }},
        Parting{"the zone shrinks",
                [](PhysicsWorld&, Rigidbody&, BoxCollider& zone) {
                    zone.size = {0.2f, 0.2f, 0.2f};
                    zone.Refresh();
                }}));

TEST_F(RestingWorldTest, ColliderEditsLongAfterJoiningAreApplied) {
    std::vector<BoxCollider*> posts;
    for (int i = 0; i < 40; ++i) posts.push_back(Box("Post" + std::to_string(i), {i * 2.0f, 1, 10}, {0.2f, 2, 0.2f}));
    std::vector<std::string> warnings;
    int listener = Log::AddListener([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Warning) warnings.emplace_back(text);
    });
    Steps(100);
    auto hitsPost = [&](int i) { return HitAt({i * 2.0f + 0.5f, 1, 0}, {0, 0, 1}) == &posts[i]->Object(); };
    ASSERT_FALSE(hitsPost(3));

    // As a script's `set`: rebuilt at once, before any step.
    ScriptLikeReader reader;
    posts[3]->Type().FindField("size")->read(*posts[3], nlohmann::json::array({1.5f, 2, 0.2f}), reader);
    EXPECT_TRUE(hitsPost(3)) << "the wider post is in the ray's way";

    // In code without Refresh: found by the few colliders compared each step, late but not lost.
    posts[30]->size = {1.5f, 2, 0.2f};
    Steps(5);
    EXPECT_TRUE(hitsPost(30));
    Log::RemoveListener(listener);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Post30"), std::string::npos) << warnings[0];
}

}  // namespace
}  // namespace tiptoe::test
