// Between two scenes an empty physics world starts Bullet afresh, so a scene's bodies move exactly as
// they would in a world that never held anything else; a world with objects in it is left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace tiptoe::test {
namespace {

BoxCollider* MakeBox(World& world, const std::string& name, Vec3 position, Vec3 size, Vec3 euler = Vec3{0.0f}) {
    GameObject* o = world.CreateObject(name);
    o->GetTransform().SetPosition(position);
    o->GetTransform().SetEulerAngles(euler);
    auto* box = o->AddComponent<BoxCollider>();
    box->SetSize(size);
    return box;
}

// A tilted floor and a heap of boxes that tumble down it and into each other: where they end up
// depends on the order in which Bullet meets their contacts.
std::vector<Vec3> Tumble(World& world) {
    MakeBox(world, "Floor", {0, -0.5f, 0}, {20, 1, 20}, {8, 0, 5});
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 12; ++i) {
        BoxCollider* box = MakeBox(world, "Box" + std::to_string(i),
                                   {0.3f * static_cast<float>(i % 3), 1.0f + 0.6f * static_cast<float>(i), 0.2f * static_cast<float>(i % 4)},
                                   {0.5f, 0.5f, 0.5f}, {10.0f * static_cast<float>(i), 0, 0});
        box->Object().AddComponent<Rigidbody>();
        boxes.push_back(&box->Object());
    }
    world.Step(240, 1.0f / 60.0f);
    std::vector<Vec3> where;
    for (GameObject* b : boxes) where.push_back(b->GetTransform().Position());
    return where;
}

TEST(RestartWhenEmptyTest, AfterTheRestartAScenePlaysAsInAFreshWorld) {
    RegisterPhysicsTypes(TypeRegistry::Global());
    World fresh;
    InstallPhysics(fresh);
    const std::vector<Vec3> expected = Tumble(fresh);

    World used;
    PhysicsWorld& physics = InstallPhysics(used);
    // An earlier scene: many bodies that collide for a while, then all go.
    std::vector<GameObject*> earlier;
    for (int i = 0; i < 40; ++i) {
        BoxCollider* box = MakeBox(used, "Old" + std::to_string(i), {0.1f * static_cast<float>(i), 0.5f * static_cast<float>(i), 0}, {1, 0.3f, 1});
        if (i % 2) box->Object().AddComponent<Rigidbody>();
        earlier.push_back(&box->Object());
    }
    used.Step(60, 1.0f / 60.0f);
    EXPECT_FALSE(physics.RestartWhenEmpty()) << "objects are still in the world";
    for (GameObject* o : earlier) used.Destroy(o);
    used.Step(1, 1.0f / 60.0f);
    ASSERT_TRUE(physics.RestartWhenEmpty());

    const std::vector<Vec3> after = Tumble(used);
    ASSERT_EQ(after.size(), expected.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].x, expected[i].x) << "box " << i;
        EXPECT_EQ(after[i].y, expected[i].y) << "box " << i;
        EXPECT_EQ(after[i].z, expected[i].z) << "box " << i;
    }
}

}  // namespace
}  // namespace tiptoe::test
