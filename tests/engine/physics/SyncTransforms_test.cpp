// Queries right after SyncTransforms see bodies where their Transforms were moved, before any step.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"

namespace tiptoe::test {
namespace {

using SyncTransformsTest = PhysicsTest;

TEST_F(SyncTransformsTest, ARayFindsAMovedKinematicBodyAtItsNewPlace) {
    BoxCollider* box = Box("Mover", {0, 0, -5}, Vec3(1.0f));
    Body(box, true);
    world.Frame(1.0f / 50.0f);
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 0, -1}, 10.0f));
    box->Object().GetTransform().SetPosition({5, 0, -5});
    physics.SyncTransforms();
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, 0, -1}, 10.0f)) << "gone from its old place";
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast({5, 0, 0}, {0, 0, -1}, 10.0f, hit));
    EXPECT_EQ(hit.object, &box->Object());
}

}  // namespace
}  // namespace tiptoe::test
