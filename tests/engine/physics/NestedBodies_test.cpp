// A body whose object sits below another body's object: its colliders belong to it, not to the body
// above, however the two come into the world.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"

namespace tiptoe::test {
namespace {

using NestedBodiesTest = PhysicsTest;

TEST_F(NestedBodiesTest, AChildBodySwitchedOnTakesItsColliderFromTheBodyAbove) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    BoxCollider* vase = Box("Vase", {0, 0.5f, 0}, {0.5f, 1, 0.5f});
    Body(vase);
    BoxCollider* chunk = Box("Chunk", {3, 0.5f, 0}, Vec3(0.2f));
    Body(chunk);
    chunk->Object().SetParent(&vase->Object());
    chunk->Object().SetActive(false);
    world.Step(2, 1.0f / 60.0f);
    vase->Object().GetComponent<Rigidbody>()->SetIsKinematic(true);
    // The collider is enabled before its own body, and so first finds the vase's.
    chunk->Object().SetActive(true);
    world.Step(30, 1.0f / 60.0f);
    EXPECT_EQ(chunk->AttachedRigidbody(), chunk->Object().GetComponent<Rigidbody>());
    EXPECT_LT(chunk->Object().GetTransform().Position().y, 0.45f) << "the chunk falls on its own";
    EXPECT_NEAR(vase->Object().GetTransform().Position().y, 0.5f, 1e-4) << "the kinematic vase stays";
}

}  // namespace
}  // namespace tiptoe::test
