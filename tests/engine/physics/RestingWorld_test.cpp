// A world at rest: the physics world looks only at what moved, woke or fell asleep, so these check that
// nothing that changes while everything sleeps is missed.
#include <functional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/core/FieldCodec.h"
#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace tiptoe::test {
namespace {

// Puts a crate to sleep on a wide floor, changes a Transform, a layer, a collider setting or a
// friction while nothing moves, and then asks by ray, by pose or by the recorded contact lines
// whether the change took hold. The floor's top is at y = 0 and is built with the fixture, so a
// 0.5 m crate placed at y = 0.25 starts in its resting pose. The parameterised test derives from
// the fixture to run one sleeping pair through a list of ways to part.
class RestingWorldTest : public PhysicsTest {
protected:
    BoxCollider* floor = Box("Floor", {0, -0.5f, 0}, {40, 1, 40});

    /// A crate on the floor, left until it sleeps.
    Rigidbody* SleepingCrate(const std::string& name, Vec3 at) {
        Rigidbody* crate = Body(Box(name, at, {0.5f, 0.5f, 0.5f}));
        // At 0.02 s a step this is four seconds. The sleep check sits in the helper so that a test
        // whose starting state was not reached says so by the crate's name.
        Steps(200);
        EXPECT_TRUE(crate->IsSleeping()) << name << " came to rest";
        return crate;
    }
    Rigidbody* Ball(const std::string& name, Vec3 at) {
        GameObject* o = world.CreateObject(name);
        o->GetTransform().SetPosition(at);
        o->AddComponent<SphereCollider>()->SetRadius(0.25f);
        return o->AddComponent<Rigidbody>();
    }
    // Gives nullptr when nothing lies within 20 m. Raycast keeps its default of passing through
    // triggers, which the case of a box made a trigger relies on.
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
    shelf->AddComponent<BoxCollider>()->SetSize({2, 0.2f, 2});
    SleepingCrate("Crate", {-5, 0.25f, 0});
    Steps(300);

    room->GetTransform().SetPosition({-10, 0, 0});  // the shelf goes to (0, 1, 0)
    Steps(1);
    EXPECT_EQ(HitAt({0, 5, 0}, {0, -1, 0}), shelf) << "the shelf at its new place";
    // The floor reaches x = 20, so the ray ends on it; a shelf left behind would catch the ray
    // first, at y = 1.1.
    EXPECT_EQ(HitAt({10, 5, 0}, {0, -1, 0}), &floor->Object()) << "and gone from the old one";

    // Contacts are checked apart from rays: a shelf missed here would let the ball drop on and
    // report the floor instead.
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
    // The ball's front starts at x = -2.75 and the crate's near face is at -0.25. That 2.5 m takes
    // about 0.31 s at 8 m/s, so they meet around step 16 of the 60.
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
    // Falling from y = 3 to 0.25 takes about 0.75 s, some 38 steps; the others let it settle.
    Steps(150);
    const Vec3 p = crate->GetTransform().Position();
    EXPECT_NEAR(p.x, 6.0f, 0.05f);
    EXPECT_NEAR(p.y, 0.25f, 0.03f) << "it fell from where it was put and landed";
}

// A crate asleep in a trigger keeps the pair without a word while all is still, and hears the exit
// however the two come apart.
struct Parting {
    const char* how;
    // Called with the crate asleep and its enter already recorded. It makes the change but does
    // not step, because the test counts the steps that follow.
    std::function<void(PhysicsWorld&, Rigidbody& crate, BoxCollider& zone)> part;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in Parting's
// namespace. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Parting& p, std::ostream* os) { *os << p.how; }

class PartingTest : public RestingWorldTest, public ::testing::WithParamInterface<Parting> {};

TEST_P(PartingTest, ASleepingPairHearsItsExitHoweverItParts) {
    // The last argument makes it a trigger. It spans 1.5 m either way in x and z and y from 0 to
    // 2, so the crate lies wholly inside it.
    BoxCollider* zone = Box("Zone", {0, 1, 0}, {3, 2, 3}, 0, true);
    Listen(zone);
    Rigidbody* crate = SleepingCrate("Crate", {0, 0.25f, 0});
    Steps(300);
    // Exactly one enter after the idle steps: a repeated enter or an early exit would spoil the
    // comparison below, hence ASSERT.
    ASSERT_EQ(lines, (std::vector<std::string>{"Zone enter Crate"}));
    GetParam().part(physics, *crate, *zone);
    // Three steps are too few to leave the zone by falling. Should a layer change drop the crate
    // through the floor, it sinks only about 2 cm, so the exit has to come from the change itself.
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
                    // The layers are parted first, so the crate is not on layer 9 at any moment
                    // while that layer still meets the zone's.
                    physics.SetLayerCollision(0, 9, false);
                    crate.Object().SetLayer(9);
                }},
        Parting{"the layers stop meeting",
                [](PhysicsWorld& physics, Rigidbody&, BoxCollider&) { physics.SetLayerCollision(0, 0, false); }},
        Parting{"the zone shrinks",
                [](PhysicsWorld&, Rigidbody&, BoxCollider& zone) { zone.SetSize({0.2f, 0.2f, 0.2f}); }}));

// Collider settings are in the world at once, set in code or by a script's `set`, however long after the
// collider joined; a collider out of the world keeps them for when it joins.
TEST_F(RestingWorldTest, ColliderSettingsApplyAtOnceOrWhenTheColliderJoins) {
    // The field with its value and the set function must describe the same edit, since both are
    // held to the same hitAfter. Before the edit the ray has to give the opposite answer.
    struct Edit {
        const char* what;
        std::function<Collider*(GameObject&)> make;  // on a post at (0, 1, 10)
        const char* field;                           // nullptr: no script form
        nlohmann::json value;
        std::function<void(Collider&)> set;
        bool hitAfter = true;  // whether the ray along z, 0.5 m beside the post's axis, hits it after the edit
    };
    // Half its width is 0.1, so a ray at x = 0.5 misses. A width of 1.5 reaches 0.75, and a centre
    // at 0.5 covers 0.4 to 0.6; either edit brings it into the ray.
    auto thinBox = [](GameObject& o) {
        auto* box = o.AddComponent<BoxCollider>();
        box->SetSize({0.2f, 2, 0.2f});
        return box;
    };
    const Edit edits[] = {
        {"a box's size", thinBox, "size", {1.5f, 2, 0.2f},
         [](Collider& c) { static_cast<BoxCollider&>(c).SetSize({1.5f, 2, 0.2f}); }},
        {"a box's centre", thinBox, "center", {0.5f, 0, 0}, [](Collider& c) { c.SetCenter({0.5f, 0, 0}); }},
        {"a sphere's radius",
         [](GameObject& o) {
             auto* sphere = o.AddComponent<SphereCollider>();
             sphere->SetRadius(0.1f);
             return sphere;
         },
         "radius", 0.7f, [](Collider& c) { static_cast<SphereCollider&>(c).SetRadius(0.7f); }},
        {"a capsule's direction",
         [](GameObject& o) {
             auto* capsule = o.AddComponent<CapsuleCollider>();
             capsule->SetRadius(0.1f);
             return capsule;
         },
         "direction", 0, [](Collider& c) { static_cast<CapsuleCollider&>(c).SetDirection(0); }},
        {"a mesh's triangles", [](GameObject& o) { return o.AddComponent<MeshCollider>(); }, nullptr, {},
         [](Collider& c) {
             // The winding turns the faces towards -z, where the ray comes from. Reversed, the ray
             // would meet their back and pass through.
             static_cast<MeshCollider&>(c).SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}},
                                                   {0, 2, 1, 0, 3, 2});
         }},
        {"a body's box",
         [&](GameObject& o) {
             Collider* box = thinBox(o);
             // Kinematic, so the idle steps cannot shift or tip the post out of its place.
             o.AddComponent<Rigidbody>()->SetIsKinematic(true);
             return box;
         },
         "size", {1.5f, 2, 0.2f}, [](Collider& c) { static_cast<BoxCollider&>(c).SetSize({1.5f, 2, 0.2f}); }},
        {"a box made a trigger",
         [](GameObject& o) {
             auto* box = o.AddComponent<BoxCollider>();
             box->SetSize({1.5f, 2, 0.2f});
             return box;
         },
         "isTrigger", true, [](Collider& c) { c.SetIsTrigger(true); }, false},
    };
    enum class Way { CodeLongAfter, ScriptLongAfter, CodeBeforeJoining };
    LogCapture log;
    for (const Edit& e : edits) {
        for (Way way : {Way::CodeLongAfter, Way::ScriptLongAfter, Way::CodeBeforeJoining}) {
            if (way == Way::ScriptLongAfter && !e.field) continue;
            SCOPED_TRACE(std::string(e.what) + (way == Way::CodeLongAfter     ? " set in code"
                                                : way == Way::ScriptLongAfter ? " set by a script"
                                                                              : " set before joining"));
            GameObject* post = world.CreateObject("Post");
            post->GetTransform().SetPosition({0, 1, 10});
            Collider* c = e.make(*post);
            auto hitsPost = [&] { return HitAt({0.5f, 1, 0}, {0, 0, 1}) == post; };
            if (way == Way::CodeBeforeJoining) {
                // Deactivating the post takes its collider out of the world, so the edit below
                // reaches one that has yet to rejoin.
                post->SetActive(false);
            } else {
                Steps(60);
                // Shows that the edit, and not the starting shape, decides the result below.
                ASSERT_EQ(hitsPost(), !e.hitAfter);
            }
            if (way == Way::ScriptLongAfter) {
                ScriptLikeReader().Set(*c, e.field, e.value);
            } else {
                e.set(*c);
            }
            if (way == Way::CodeBeforeJoining) post->SetActive(true);
            EXPECT_EQ(hitsPost(), e.hitAfter) << "before any step";
            // The next post stands on the same spot, so this one must be gone or it could answer
            // the ray.
            world.Destroy(post);
            Steps(1);
        }
    }
    EXPECT_EQ(log.Text(), "") << "nothing to warn about";
}

// Friction changes the Bullet object without a rebuild, whichever of the two colliders it is set on.
TEST_F(RestingWorldTest, FrictionSetLongAfterJoiningActsOnTheNextSteps) {
    for (bool onCrate : {false, true}) {
        for (bool byScript : {false, true}) {
            SCOPED_TRACE(std::string(onCrate ? "the crate's" : "the floor's") +
                         (byScript ? " by a script" : " in code"));
            Rigidbody* crate = SleepingCrate("Crate", {0, 0.25f, 5});
            // A friction of zero on either collider must be enough to let the crate slide, so the
            // other one keeps its default.
            Collider& surface = onCrate ? *crate->Object().GetComponent<Collider>() : *floor;
            if (byScript) {
                ScriptLikeReader().Set(surface, "friction", 0.0f);
            } else {
                surface.SetFriction(0.0f);
            }
            crate->SetVelocity({3, 0, 0});
            Steps(30);
            // With the default 0.6 it would have stopped within half a second.
            EXPECT_GT(crate->Velocity().x, 2.5f) << "it slides on";
            // The floor outlives the loop's crates, so its friction is put back before the next
            // one has to come to rest on it.
            surface.SetFriction(0.6f);
            world.Destroy(&crate->Object());
            Steps(1);
        }
    }
}

}  // namespace
}  // namespace tiptoe::test
