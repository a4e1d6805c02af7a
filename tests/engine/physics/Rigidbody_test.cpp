/*
 * Checks how a Rigidbody answers forces, torques, gravity, drag and moved Transforms, how its
 * colliders shape its contacts, and how its settings reach the simulation. A typical test builds
 * boxes through the fixture, steps the world, and compares poses, velocities, rays or recorded
 * contacts with figures worked out by hand for steps of 0.02 s. The later tests share a fixture
 * with a floor and a table of settings, where an edit is paired with a check that the old value
 * would fail. That table is run in code and by script, on sleeping bodies and on ones that have
 * not joined yet.
 */
#include "engine/physics/Rigidbody.h"

#include <functional>

#include <nlohmann/json.hpp>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace tiptoe::test {
namespace {

TEST_F(PhysicsTest, ForceModesChangeVelocityByTheirOwnRules) {
    struct Case {
        ForceMode mode;
        float push;
        float expected;  // velocity after one step, for a 2 kg body without gravity
    };
    // Only Force and Acceleration are spread over the step, and only Force and Impulse are divided
    // by the mass. With 2 kg and 0.02 s the four give 1, 2, 2 and 4 m/s.
    const Case cases[] = {{ForceMode::Force, 100, 100 / 2.0f * 0.02f},
                          {ForceMode::Acceleration, 100, 100 * 0.02f},
                          {ForceMode::Impulse, 4, 4 / 2.0f},
                          {ForceMode::VelocityChange, 4, 4}};
    for (const Case& c : cases) {
        // A world of its own for each mode, so no puck meets the one before it at the origin.
        World w;
        InstallPhysics(w);
        GameObject* o = w.CreateObject("Puck");
        o->AddComponent<SphereCollider>();
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetMass(2);
        rb->SetUseGravity(false);
        w.Step(1, 0.02f);
        rb->AddForce({c.push, 0, 0}, c.mode);
        w.Step(1, 0.02f);
        EXPECT_NEAR(rb->Velocity().x, c.expected, 1e-3f) << "mode " << static_cast<int>(c.mode);
        // The step moves the body with the velocity it has just gained, not the one it started
        // with: 2 m/s gives 0.04 m in the same step.
        EXPECT_NEAR(o->GetTransform().Position().x, c.expected * 0.02f, 1e-3f)
            << "mode " << static_cast<int>(c.mode);
    }
}

TEST_F(PhysicsTest, TorqueTurnsInWorldOrLocalAxesUnlessRotationIsFrozen) {
    // Turned a quarter about Y so that world and local X differ; without that turn both torque
    // calls would give the same result. Angular drag is off so the 1 rad/s is not worn down by the
    // step.
    auto body = [&](const char* name, Vec3 at) {
        Rigidbody* rb = Body(Box(name, at, {1, 1, 1}));
        rb->SetUseGravity(false);
        rb->SetAngularDrag(0);
        rb->GetTransform().SetEulerAngles({0, 90, 0});
        return rb;
    };
    Rigidbody* world_ = body("World", {0, 0, 0});
    Rigidbody* local = body("Local", {5, 0, 0});
    Rigidbody* frozen = body("Frozen", {10, 0, 0});
    frozen->SetFreezeRotation(true);
    Steps(1);
    world_->AddTorque({1, 0, 0}, ForceMode::VelocityChange);
    local->AddRelativeTorque({1, 0, 0}, ForceMode::VelocityChange);
    frozen->AddTorque({1, 0, 0}, ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(world_->AngularVelocity().x, 1.0f, 1e-3f);
    // Turned 90° about Y, the body's local X axis is the world's -Z.
    EXPECT_NEAR(local->AngularVelocity().z, -1.0f, 1e-3f);
    EXPECT_NEAR(local->AngularVelocity().x, 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(frozen->AngularVelocity()), 0.0f, 1e-6f);
    // Freezing stops the torque from turning the body but keeps the angle its Transform was given
    // beforehand.
    EXPECT_NEAR(frozen->GetTransform().EulerAngles().y, 90.0f, 0.01f);
}

TEST_F(PhysicsTest, KinematicBodiesFollowTheirTransformUntilSwitchedToDynamic) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* lift = Body(Box("Lift", {0, 3, 0}, {1, 1, 1}), true);
    // A kinematic body must ignore this push. In the 20 steps that follow, a dynamic one would
    // also have fallen about 0.8 m.
    lift->AddForce({0, 1000, 0}, ForceMode::Impulse);
    Steps(20);
    EXPECT_NEAR(lift->GetTransform().Position().y, 3.0f, 1e-5f) << "no gravity and no forces";

    lift->MovePosition({2, 3, 0});
    Steps(1);
    EXPECT_NEAR(lift->GetTransform().Position().x, 2.0f, 1e-5f);
    RaycastHit hit;
    // The floor lies under this ray too, so a shape that had not followed the Transform would give
    // Floor, and the name check would fail.
    ASSERT_TRUE(physics.Raycast({2, 10, 0}, {0, -1, 0}, 20.0f, hit));
    EXPECT_EQ(hit.object->Name(), "Lift");

    lift->SetIsKinematic(false);
    // The fall from 3 to 0.5 takes about 0.71 s, some 36 steps, so it has landed well before the
    // end.
    Steps(80);
    EXPECT_NEAR(lift->GetTransform().Position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, KinematicBodyPushesADynamicOne) {
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    Rigidbody* pusher = Body(Box("Pusher", {-2, 0.5f, 0}, {1, 1, 1}), true);
    Rigidbody* crate = Body(Box("Crate", {0, 0.5f, 0}, {1, 1, 1}));
    ContactLog* log = Listen(crate);
    Steps(10);
    // The gap between the boxes is 1 m, so they touch after about 20 steps. The pusher ends at x =
    // 0.5 with its front at 1.0, which puts the crate's centre near 1.5 or beyond.
    for (int i = 0; i < 50; ++i) {
        pusher->GetTransform().Translate({0.05f, 0, 0}, true);  // 2.5 m/s
        Steps(1);
    }
    EXPECT_GT(crate->GetTransform().Position().x, 1.0f);
    // The crate also touches the floor, so the pusher's contact has to be picked out by name.
    auto pushed = std::find_if(log->collisions.begin(), log->collisions.end(),
                               [](const Collision& c) { return c.other->Name() == "Pusher"; });
    ASSERT_NE(pushed, log->collisions.end());
    // The pusher is moved through its Transform and is given no velocity, so this speed has to be
    // worked out from its movement: 0.05 m in 0.02 s.
    EXPECT_NEAR(pushed->relativeSpeed, 2.5f, 0.3f);
}

TEST_F(PhysicsTest, GravityDragAndTeleportsApply) {
    Rigidbody* moon = Body(Box("Moon", {0, 100, 0}, {1, 1, 1}));
    Rigidbody* draggy = Body(Box("Draggy", {10, 100, 0}, {1, 1, 1}));
    draggy->SetUseGravity(false);
    draggy->SetDrag(1.0f);
    draggy->SetVelocity({10, 0, 0});
    // Set after both bodies exist, so it has to reach bodies already made. After 50 steps, one
    // second, the moon falls at 1.62 m/s.
    physics.SetGravity({0, -1.62f, 0});
    Steps(50);
    EXPECT_NEAR(moon->Velocity().y, -1.62f, 0.02f);
    // Drag 1 keeps 1 / (1 + 0.02) of the velocity each step: about 37% after a second.
    EXPECT_NEAR(draggy->Velocity().x, 10.0f * std::pow(1.0f / 1.02f, 50.0f), 0.1f);

    // The moon has fallen less than a metre by now, so a body that ignored its Transform would
    // still be near y = 99.
    moon->GetTransform().SetPosition({0, 50, 0});
    Steps(1);
    EXPECT_NEAR(moon->GetTransform().Position().y, 50.0f, 0.1f) << "a set Transform teleports the body";
    EXPECT_LT(moon->Velocity().y, -1.5f) << "keeping its velocity";
}

TEST_F(PhysicsTest, BodiesLandOnTriangleMeshes) {
    GameObject* ground = world.CreateObject("Ground");
    auto* mesh = ground->AddComponent<MeshCollider>();
    // The order of the indices makes both triangles face up: for 0, 2, 1 the edges (10, 0, 10) and
    // (10, 0, 0) have a cross product along +y. Swapping two indices would turn the face down.
    mesh->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 2, 1, 0, 3, 2});
    Rigidbody* ball = Body(Box("Crate", {1, 2, 1}, {0.5f, 0.5f, 0.5f}));
    Steps(80);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.25f, 0.03f);
    // Both rays pass at x = z = -2, clear of the crate lying at 1, so the mesh alone answers them.
    EXPECT_TRUE(physics.Raycast({-2, 1, -2}, {0, -1, 0}, 5.0f)) << "the top side faces up";
    EXPECT_FALSE(physics.Raycast({-2, -1, -2}, {0, 1, 0}, 5.0f)) << "rays ignore the back of a mesh";
}

TEST_F(PhysicsTest, CollidersOnChildObjectsMoveWithTheirBody) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* item = Body(Box("Item", {0, 4, 0}, {0.5f, 0.5f, 0.5f}));
    GameObject* handle = world.CreateObject("PickupZone", &item->Object());
    auto* zone = handle->AddComponent<SphereCollider>();
    zone->SetIsTrigger(true);
    zone->SetRadius(1.0f);
    // The area starts at x = 1 while the item's own box ends at 0.25, so an enter there comes from
    // the child's sphere and not from the item.
    Box("Area", {2.5f, 0.5f, 0}, {3, 1, 3}, 0, true);
    Listen(item);
    EXPECT_EQ(zone->AttachedRigidbody(), item);
    Steps(80);
    EXPECT_NEAR(handle->GetTransform().Position().y, 0.25f, 0.03f);
    RaycastHit hit;
    // Triggers have to be asked for here. The sphere's top is at 1.25 and the item's box ends at
    // 0.5, so the ray meets the sphere first.
    ASSERT_TRUE(physics.Raycast({0, 5, 0}, {0, -1, 0}, 10.0f, hit, kAllLayers, QueryTriggers::Collide));
    EXPECT_EQ(hit.collider, zone) << "the child's trigger came down with the item";
    // The item hears its child's trigger meeting the area and the floor, and its own box landing; its own
    // parts never meet each other.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"Item enter Area", "Item enter Floor", "Item hit Floor"}));
}

TEST_F(PhysicsTest, EachShapeRestsOnTheFloorAtItsSize) {
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40});
    struct Case {
        const char* name;
        std::function<void(GameObject*)> make;
        float restingY;
    };
    // The heights are the distance from the object's origin to its lowest point. A capsule's
    // height includes its round ends, so 1.8 stands at 0.9 and lies at its radius, 0.3. The offset
    // box has its centre 0.5 above the origin and half its size below that, so the origin ends at
    // 0.
    const Case cases[] = {
        {"box",
         [](GameObject* o) {
             o->AddComponent<BoxCollider>()->SetSize({1, 0.4f, 1});
         },
         0.2f},
        {"scaled box",
         [](GameObject* o) {
             o->GetTransform().SetLocalScale({2, 2, 2});
             o->AddComponent<BoxCollider>()->SetSize({1, 0.4f, 1});
         },
         0.4f},
        {"sphere", [](GameObject* o) { o->AddComponent<SphereCollider>()->SetRadius(0.3f); }, 0.3f},
        {"standing capsule",
         [](GameObject* o) {
             auto* c = o->AddComponent<CapsuleCollider>();
             c->SetRadius(0.3f);
             c->SetHeight(1.8f);
         },
         0.9f},
        {"lying capsule",
         [](GameObject* o) {
             auto* c = o->AddComponent<CapsuleCollider>();
             c->SetRadius(0.3f);
             c->SetHeight(1.8f);
             c->SetDirection(0);
         },
         0.3f},
        {"offset box",
         [](GameObject* o) {
             auto* b = o->AddComponent<BoxCollider>();
             b->SetSize({1, 1, 1});
             b->SetCenter({0, 0.5f, 0});
         },
         0.0f},
    };
    std::vector<Rigidbody*> bodies;
    float x = -15;
    for (const Case& c : cases) {
        GameObject* o = world.CreateObject(c.name);
        // x grows before it is used, so the six shapes stand from -10 to 15, all on the floor and
        // 5 m apart.
        o->GetTransform().SetPosition({x += 5, 2, 0});
        c.make(o);
        bodies.push_back(o->AddComponent<Rigidbody>());
        bodies.back()->SetFreezeRotation(true);  // the lying capsule must not roll away
    }
    Steps(150);
    for (size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_NEAR(bodies[i]->GetTransform().Position().y, cases[i].restingY, 0.03f) << cases[i].name;
    }
}

TEST_F(PhysicsTest, BouncesUseTheLowerRestitutionOfTheTwo) {
    // Balls of restitution 0.9 dropped on floors of 0, 0.9 and 1: the last two bounce alike (a product
    // would give 0.81 against 0.9).
    const float floors[] = {0.0f, 0.9f, 1.0f};
    std::vector<Rigidbody*> balls;
    for (int i = 0; i < 3; ++i) {
        Box("Floor", {i * 5.0f, -0.5f, 0}, {4, 1, 4})->SetRestitution(floors[i]);
        GameObject* o = world.CreateObject("Ball");
        o->GetTransform().SetPosition({i * 5.0f, 2, 0});
        o->AddComponent<SphereCollider>()->SetRestitution(0.9f);
        balls.push_back(o->AddComponent<Rigidbody>());
    }
    // Recording starts after the first landing, or the drop height of 2 would count as the peak.
    float peaks[3] = {0, 0, 0};
    Steps(40);  // all have landed
    for (int step = 0; step < 60; ++step) {
        Steps(1);
        for (int i = 0; i < 3; ++i) peaks[i] = std::max(peaks[i], balls[i]->GetTransform().Position().y);
    }
    EXPECT_LT(peaks[0], 0.6f) << "no bounce off a floor of 0";
    EXPECT_GT(peaks[1], 1.0f);
    // Rebound height goes with the square of the restitution, so 0.81 against 0.9 would give about
    // 0.66 against 0.81 of the drop, far outside this tolerance.
    EXPECT_NEAR(peaks[1], peaks[2], 0.02f);
}

// Settings given in code or by a script reach the physics world by the next step, for a body asleep on
// the floor as much as for one that joins later.
class BodySettingsTest : public PhysicsTest {
protected:
    BoxCollider* floor = Box("Floor", {0, -0.5f, 0}, {40, 1, 40});

    // One setting in its two forms, by field name and value or by setter. Both must give the same
    // value, as one check serves them.
    struct Setting {
        const char* field;
        nlohmann::json value;
        std::function<void(Rigidbody&)> set;
        /// Runs after the step that applies the setting; fails when the body still has its old one.
        std::function<void(Rigidbody&)> check;
    };
    enum class Way { Code, Script };
    enum class When { Asleep, BeforeJoining };

    // Static and reaching the world through the body, because the checks are built in a static
    // function and have no fixture at hand.
    static void StepsOf(Rigidbody& rb, int n) { rb.GetWorld().Step(n, 0.02f); }
    /// Puts the crate back up in the air at rest, so gravity, drag and the kinematic switch show.
    static void Lift(Rigidbody& rb, float y) {
        rb.GetTransform().SetPosition({0, y, 0});
        rb.SetVelocity({0, 0, 0});
    }

    static std::vector<Setting> Settings() {
        return {
            {"isKinematic", true, [](Rigidbody& rb) { rb.SetIsKinematic(true); },
             [](Rigidbody& rb) {
                 // A body still dynamic would fall from 2 m and lie at 0.25 well within this
                 // second.
                 Lift(rb, 2);
                 StepsOf(rb, 50);
                 EXPECT_NEAR(rb.GetTransform().Position().y, 2.0f, 1e-4f) << "held where it was put";
             }},
            {"useGravity", false, [](Rigidbody& rb) { rb.SetUseGravity(false); },
             [](Rigidbody& rb) {
                 Lift(rb, 2);
                 StepsOf(rb, 50);
                 EXPECT_NEAR(rb.GetTransform().Position().y, 2.0f, 0.01f) << "floats where it was put";
             }},
            {"drag", 5.0f, [](Rigidbody& rb) { rb.SetDrag(5.0f); },
             [](Rigidbody& rb) {
                 Lift(rb, 10);
                 // Starting 10 m up keeps the body clear of the floor for the whole half second,
                 // so landing cannot pass for drag.
                 StepsOf(rb, 25);
                 // Half a second of free fall is 4.9 m/s; drag 5 holds it near g / 5.
                 EXPECT_GT(rb.Velocity().y, -2.5f);
             }},
            {"mass", 4.0f, [](Rigidbody& rb) { rb.SetMass(4.0f); },
             [](Rigidbody& rb) {
                 Lift(rb, 5);
                 rb.AddForce({0, 8, 0}, ForceMode::Impulse);
                 StepsOf(rb, 1);
                 // The impulse gives 8 / 4 = 2 m/s and one step of gravity takes off 0.196,
                 // leaving about 1.80. With the default mass of 1 it would be about 7.8.
                 EXPECT_NEAR(rb.Velocity().y, 8.0f / 4.0f - 9.81f * 0.02f, 0.02f);
             }},
            {"freezeRotation", true, [](Rigidbody& rb) { rb.SetFreezeRotation(true); },
             [](Rigidbody& rb) {
                 rb.AddTorque({0, 5, 0}, ForceMode::VelocityChange);
                 // Read straight after the torque with no step between, so the freeze must already
                 // have reached the body.
                 EXPECT_NEAR(glm::length(rb.AngularVelocity()), 0.0f, 1e-6f);
             }},
        };
    }
};

TEST_F(BodySettingsTest, ASettingAppliesByTheNextStepHoweverAndWheneverItIsSet) {
    for (const Setting& s : Settings()) {
        for (Way way : {Way::Code, Way::Script}) {
            for (When when : {When::Asleep, When::BeforeJoining}) {
                SCOPED_TRACE(std::string(s.field) + (way == Way::Code ? " set in code" : " set by a script") +
                             (when == When::Asleep ? " on a sleeping body" : " before the body joins"));
                BoxCollider* box = Box("Crate", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f});
                // Switched off before the Rigidbody is added, so the body does not join until the
                // object is switched on again, after the setting is made.
                if (when == When::BeforeJoining) box->Object().SetActive(false);
                Rigidbody* rb = Body(box);
                if (when == When::Asleep) {
                    Steps(200);
                    ASSERT_TRUE(rb->IsSleeping());
                }
                if (way == Way::Code) {
                    s.set(*rb);
                } else {
                    ScriptLikeReader().Set(*rb, s.field, s.value);
                }
                if (when == When::BeforeJoining) box->Object().SetActive(true);
                // The one step a setting is allowed before its check runs.
                Steps(1);
                s.check(*rb);
                // The next crate is put on the same spot, so this one has to leave first.
                world.Destroy(&box->Object());
                Steps(1);
            }
        }
    }
}

TEST_F(BodySettingsTest, SettingTheValueABodyHasLeavesItAsleep) {
    Rigidbody* rb = Body(Box("Crate", {0, 0.25f, 0}, {0.5f, 0.5f, 0.5f}));
    Steps(200);
    ASSERT_TRUE(rb->IsSleeping());
    // These are the values the body already has, so the setters and the script form must not treat
    // them as a change and wake it.
    rb->SetIsKinematic(false);
    rb->SetMass(1.0f);
    rb->SetDrag(0.0f);
    ScriptLikeReader().Set(*rb, "slopeLimit", 45.0f);
    Steps(1);
    EXPECT_TRUE(rb->IsSleeping());
    // The counterpart: a value that does differ must wake the body, or the check above would pass
    // even if settings never reached it.
    rb->SetDrag(0.5f);
    Steps(1);
    EXPECT_FALSE(rb->IsSleeping()) << "a new drag wakes it to feel it";
}

// A body switched to kinematic in play (as a picked-up item is) pushes with its Transform's speed, and
// once switched back it falls like any other.
TEST_F(BodySettingsTest, ABodySwitchedToKinematicPushesWithItsTransformsSpeed) {
    Rigidbody* pusher = Body(Box("Pusher", {-2, 0.5f, 0}, {1, 1, 1}));
    Rigidbody* crate = Body(Box("Crate", {0, 0.5f, 0}, {1, 1, 1}));
    ContactLog* log = Listen(crate);
    Steps(10);
    pusher->SetIsKinematic(true);
    for (int i = 0; i < 50; ++i) {
        // It rises 0.02 m a step, so its bottom reaches the crate's 1 m top only at the last step.
        // It therefore still faces the crate when they meet, about 20 steps in.
        pusher->GetTransform().Translate({0.05f, 1.0f / 50, 0}, true);  // 2.5 m/s along, rising to 1.5 m
        Steps(1);
    }
    auto pushed = std::find_if(log->collisions.begin(), log->collisions.end(),
                               [](const Collision& c) { return c.other->Name() == "Pusher"; });
    ASSERT_NE(pushed, log->collisions.end());
    EXPECT_NEAR(pushed->relativeSpeed, 2.5f, 0.3f);
    EXPECT_GT(crate->GetTransform().Position().x, 1.0f);

    pusher->SetIsKinematic(false);
    // The drop from 1.5 to 0.5 takes about 0.45 s, some 23 steps; a body still held as kinematic
    // would stay at 1.5.
    Steps(60);
    EXPECT_LT(pusher->GetTransform().Position().y, 0.6f) << "it fell back to the floor";
    world.Destroy(&pusher->Object());
    Steps(5);
    // Just the crate is left: the floor has no Rigidbody and is not counted, and a pusher that had
    // changed kind must not leave an entry behind.
    EXPECT_EQ(physics.BodyCount(), 1u);
}

}  // namespace
}  // namespace tiptoe::test
