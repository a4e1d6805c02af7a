/*
 * Checks what physics queries find and which bodies collide, depending on layers, triggers and the
 * latest transforms. Tests place boxes at round coordinates, so that the expected distances follow
 * from box centres and half sizes. Queries work on boxes that were just created, without a step in
 * between, but a later move of a transform shows only after a sync or a step. The falling-body
 * test does need steps, as it judges the collision rules by where the crates end up.
 */
#include "engine/physics/PhysicsWorld.h"

#include <climits>

#include "tests/engine/physics/PhysicsFixture.h"

namespace tiptoe::test {
namespace {

// Layers 0 to 30 match when their own bit is set. Layer 31, and numbers outside the range of bits,
// match no mask: INT_MIN has just bit 31 set and still gives false.
TEST(LayerInMaskTest, ReadsTheMaskAsASignedNumber) {
    struct Case {
        int layer;
        int32_t mask;
        bool expected;
    };
    const Case cases[] = {
        {0, 1, true},
        {0, 0, false},
        {0, kAllLayers, true},
        {5, 1 << 5, true},
        {5, ~(1 << 5), false},
        {5, kAllLayers, true},
        {31, INT_MIN, false},
        {31, kAllLayers, false},  // the sign bit never counts
        {32, kAllLayers, false},
        {-1, kAllLayers, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LayerInMask(c.layer, c.mask), c.expected) << "layer " << c.layer << " mask " << c.mask;
    }
}

// The walls stand one behind the other, with layer 31 nearest. With all layers asked for, the ray
// must pass it and report Wall5; with bit 0 alone it passes both and reports Wall0.
TEST_F(PhysicsTest, RaysSkipLayersOutsideTheMaskAndLayer31Always) {
    Box("Wall31", {2, 0, 0}, {0.2f, 4, 4}, 31);
    Box("Wall5", {4, 0, 0}, {0.2f, 4, 4}, 5);
    Box("Wall0", {6, 0, 0}, {0.2f, 4, 4}, 0);
    struct Case {
        int32_t mask;
        const char* expected;  // nullptr: nothing hit
    };
    const Case cases[] = {
        {kAllLayers, "Wall5"}, {1 << 0, "Wall0"}, {1 << 5, "Wall5"}, {INT_MIN, nullptr}, {0, nullptr}};
    for (const Case& c : cases) {
        RaycastHit hit;
        bool any = physics.Raycast({0, 0, 0}, {1, 0, 0}, 100.0f, hit, c.mask);
        ASSERT_EQ(any, c.expected != nullptr) << "mask " << c.mask;
        // The hit is read only after a successful cast, since the cases expecting nothing have no
        // object to name.
        if (any) {
            EXPECT_EQ(hit.object->Name(), c.expected) << "mask " << c.mask;
        }
    }
}

TEST_F(PhysicsTest, RayStopsAtTheNearestWallAndPassesTriggersUnlessAsked) {
    BoxCollider* wall = Box("Wall", {5, 1, 0}, {0.5f, 3, 3});
    BoxCollider* zone = Box("Zone", {2, 1, 0}, {1, 3, 3}, 0, true);
    Box("FarWall", {9, 1, 0}, {0.5f, 3, 3});

    RaycastHit hit;
    // The direction has length 2 on purpose: the distance must still come out in world units, 5 -
    // 0.25 = 4.75, and not halved.
    ASSERT_TRUE(physics.Raycast({0, 1, 0}, {2, 0, 0}, 100.0f, hit));
    EXPECT_EQ(hit.collider, wall);
    EXPECT_NEAR(hit.distance, 4.75f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 4.75f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    EXPECT_EQ(hit.rigidbody, nullptr);

    // Once triggers are asked for, the zone's near face at 2 - 0.5 = 1.5 comes before the wall.
    ASSERT_TRUE(physics.Raycast({0, 1, 0}, {1, 0, 0}, 100.0f, hit, kAllLayers, QueryTriggers::Collide));
    EXPECT_EQ(hit.collider, zone);
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);

    // The reach of 4.5 ends 0.25 short of the wall's face.
    EXPECT_FALSE(physics.Raycast({0, 1, 0}, {1, 0, 0}, 4.5f)) << "the wall is beyond the ray's reach";
    EXPECT_FALSE(physics.Raycast({0, 1, 0}, {0, 0, 0}, 100.0f)) << "no direction, no ray";
    EXPECT_TRUE(physics.Raycast({0, 1, 0}, {1, 0, 0}, std::numeric_limits<float>::infinity()));
}

TEST_F(PhysicsTest, QueriesSeeCollidersThatMovedOrSwitchedOff) {
    BoxCollider* door = Box("Door", {3, 0, 0}, {0.2f, 2, 2});
    ASSERT_TRUE(physics.Raycast({0, 0, 0}, {1, 0, 0}));

    door->GetTransform().SetPosition({3, 0, 10});
    EXPECT_TRUE(physics.Raycast({0, 0, 0}, {1, 0, 0}))
        << "queries see the last step until transforms are pushed";
    physics.SyncTransforms();
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {1, 0, 0}));
    EXPECT_TRUE(physics.Raycast({0, 0, 10}, {1, 0, 0}));

    // Here a step carries the new position into the queries, with no explicit sync.
    door->GetTransform().SetPosition({3, 0, 0});
    Steps(1);
    EXPECT_TRUE(physics.Raycast({0, 0, 0}, {1, 0, 0}));
    door->Object().SetActive(false);
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {1, 0, 0}));
    // The door is the only collider in this world, so switching it off leaves none.
    EXPECT_EQ(physics.ColliderCount(), 0u);
    door->Object().SetActive(true);
    // The door now covers z -15..15, so a ray at z 12 hits it; at the old depth of 2 it would
    // miss.
    door->SetSize({0.2f, 2, 30});
    EXPECT_TRUE(physics.Raycast({0, 0, 12}, {1, 0, 0})) << "a new size is in the world at once";
}

TEST_F(PhysicsTest, OverlapSphereFindsEachTouchingColliderOnce) {
    Box("Near", {1, 0, 0}, {1, 1, 1});
    Box("Inside", {0, 0, 0}, {0.2f, 0.2f, 0.2f}, 5);
    Box("Zone", {0, 0, 0}, {4, 4, 4}, 0, true);
    Box("Far", {5, 0, 0}, {1, 1, 1});

    // Sorting makes the comparison independent of the order in which colliders are found.
    // Duplicates are kept, so one reported twice would fail the test.
    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (Collider* c : found) out.push_back(c->Object().Name());
        std::sort(out.begin(), out.end());
        return out;
    };
    // Near begins at x 0.5, inside the radius of 0.8, while Far begins at 4.5. The zone surrounds
    // the sphere but is a trigger, so it is missing until triggers are asked for.
    EXPECT_EQ(names(physics.OverlapSphere({0, 0, 0}, 0.8f)), (std::vector<std::string>{"Inside", "Near"}));
    EXPECT_EQ(names(physics.OverlapSphere({0, 0, 0}, 0.8f, ~(1 << 5))), (std::vector<std::string>{"Near"}));
    EXPECT_EQ(names(physics.OverlapSphere({0, 0, 0}, 0.8f, kAllLayers, QueryTriggers::Collide)),
              (std::vector<std::string>{"Inside", "Near", "Zone"}));
}

TEST_F(PhysicsTest, SphereCastHitsWhatARayWouldMiss) {
    Box("Post", {4, 0.6f, 0}, {0.2f, 0.2f, 0.2f});
    EXPECT_FALSE(physics.Raycast({0, 0, 0}, {1, 0, 0}, 10.0f));
    RaycastHit hit;
    // The post's underside is at y 0.5, above the ray but within the sphere's radius of 0.6. The
    // sphere touches the lower front edge when its centre is at 3.9 - sqrt(0.6² - 0.5²), about x
    // 3.57.
    ASSERT_TRUE(physics.SphereCast({0, 0, 0}, 0.6f, {1, 0, 0}, 10.0f, hit));
    EXPECT_EQ(hit.object->Name(), "Post");
    EXPECT_GT(hit.distance, 3.0f);
    EXPECT_LT(hit.distance, 4.0f);
}

TEST_F(PhysicsTest, CollisionMatrixAndIgnoredPairsLetBodiesFallThrough) {
    Box("Floor", {0, -0.5f, 0}, {20, 1, 20}, 0);
    Rigidbody* onLayer5 = Body(Box("Crate5", {0, 1, 0}, {1, 1, 1}, 5));
    Rigidbody* onLayer31 = Body(Box("Crate31", {3, 1, 0}, {1, 1, 1}, 31));
    BoxCollider* ignoring = Box("Ghost", {-3, 1, 0}, {1, 1, 1});
    Rigidbody* ghost = Body(ignoring);
    physics.SetLayerCollision(5, 0, false);
    // Ghost and floor are both on layer 0, so the matrix lets them collide and only this pair rule
    // can part them.
    physics.IgnoreCollision(*ignoring, *world.Find("Floor")->GetComponent<BoxCollider>());
    // Set as (5, 0) and read as (0, 5): the order of the two layers does not matter.
    EXPECT_FALSE(physics.LayersCollide(0, 5));
    EXPECT_TRUE(physics.LayersCollide(31, 0));

    // 60 steps are 1.2 s, in which a free fall covers about 7 m. A crate that passes the floor
    // ends far below -3, and one that lands rests at half its height.
    Steps(60);
    EXPECT_LT(onLayer5->GetTransform().Position().y, -3.0f) << "layer 5 no longer meets layer 0";
    EXPECT_NEAR(onLayer31->GetTransform().Position().y, 0.5f, 0.05f)
        << "the matrix treats layer 31 like any other";
    EXPECT_LT(ghost->GetTransform().Position().y, -3.0f) << "an ignored pair passes through";

    // Switched back on: the next crate lands again.
    physics.SetLayerCollision(5, 0, true);
    onLayer5->GetTransform().SetPosition({0, 1, 0});
    // Clears the speed gained in the long fall, so the crate drops onto the floor from rest.
    onLayer5->SetVelocity({0, 0, 0});
    Steps(60);
    EXPECT_NEAR(onLayer5->GetTransform().Position().y, 0.5f, 0.05f);
}

}  // namespace
}  // namespace tiptoe::test
