// Transforms: parenting keeps poses right, Euler angles round-trip, look-at faces the target.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace tiptoe {
namespace {

// Compares component by component with an absolute tolerance. The default of 1e-4 absorbs the
// rounding of quaternion and matrix maths on coordinates of this size; it does not grow with the
// values, so far larger coordinates need their own.
void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Transform, ChildFollowsParentAndReparentingKeepsWorldPose) {
    World world;
    GameObject* parent = world.CreateObject("parent");
    GameObject* child = world.CreateObject("child", parent);
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
    parent->GetTransform().SetLocalScale(Vec3(2.0f));
    // The local offset (0, 0, -1) is scaled to (0, 0, -2), yawed to (-2, 0, 0) and then moved by
    // the parent's (10, 0, 0), which gives (8, 0, 0).
    child->GetTransform().SetLocalPosition({0, 0, -1});  // one unit in front of the parent

    // Yaw +90 turns forward (-Z) towards -X; the scale doubles the offset.
    ExpectNear(child->GetTransform().Position(), {8, 0, 0});
    ExpectNear(child->GetTransform().Forward(), {-1, 0, 0});

    // With true the local pose is rewritten so that the world pose stays. With no parent left the
    // two are the same, so the local position is now (8, 0, 0).
    child->SetParent(nullptr, true);
    ExpectNear(child->GetTransform().Position(), {8, 0, 0});
    ExpectNear(child->GetTransform().Forward(), {-1, 0, 0});
    parent->GetTransform().SetLocalPosition({0, 0, 0});
    ExpectNear(child->GetTransform().Position(), {8, 0, 0});  // no longer follows

    child->SetParent(parent, false);
    ExpectNear(child->GetTransform().LocalPosition(), {8, 0, 0});  // local pose kept, so it moved
}

TEST(Transform, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0}, {30, 45, 60}, {10, 270, 0}, {350, 10, 20}, {0, 180, 90}};
    for (const Vec3& e : cases) {
        // The angles that come back may differ from those that went in and still mean the same
        // rotation, so the check compares quaternions, not angles.
        Vec3 back = EulerFromQuat(QuatFromEuler(e));
        Quat a = QuatFromEuler(e), b = QuatFromEuler(back);
        // A quaternion and its negative are one rotation, so a dot product of -1 is as good as 1.
        EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(Transform, LookAtFacesTheTargetAndKeepsUpright) {
    World world;
    Transform& t = world.CreateObject("eye")->GetTransform();
    t.SetPosition({1, 2, 3});
    // The target lies along +Z, straight behind the default forward of -Z. The half turn has to be
    // a yaw, as a pitch over the top would leave Up pointing down.
    t.LookAt({1, 2, 13});
    ExpectNear(t.Forward(), {0, 0, 1});
    ExpectNear(t.Up(), {0, 1, 0});
    t.LookAt({4, 6, 3});  // up and to the side
    // (4, 6, 3) minus the eye's (1, 2, 3) is (3, 4, 0), of length 5, so forward is (0.6, 0.8, 0).
    ExpectNear(t.Forward(), glm::normalize(Vec3(3, 4, 0)));
    // Up tilts with the pitch here, so a level Right is what shows that there is no roll.
    EXPECT_NEAR(t.Right().y, 0.0f, 1e-5f);
}

// The rotation is stored as set and checked when read: every read must see what the old eager check
// gave (unit rotations exactly as set, drifted ones normalised), whichever read comes first.
Quat EagerlyChecked(const Quat& r) {
    float lengthSquared = r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w;
    // The window is on the squared length: a scale of 1 + 4e-6 squares to about 1 + 8e-6 and
    // passes as unit, while 1 + 2e-5 gives about 1 + 4e-5 and is normalised.
    bool unit = lengthSquared > 1.0f - 1e-5f && lengthSquared < 1.0f + 1e-5f;
    return unit ? r : glm::normalize(r);
}

// Exact equality on purpose: a tolerance would hide a unit rotation that was needlessly
// normalised.
void ExpectSame(const Quat& a, const Quat& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
    EXPECT_EQ(a.w, b.w);
}

TEST(Transform, RotationReadsMatchTheEagerLengthCheck) {
    std::vector<Quat> rotations;
    for (float degrees : {0.0f, -0.0f, 90.0f, 180.0f, 360.0f, -270.0f, 12345.0f, 1e6f}) {
        rotations.push_back(glm::angleAxis(glm::radians(degrees), Axis::Up));
        rotations.push_back(QuatFromEuler({degrees, degrees * 0.5f, -degrees}));
    }
    const Quat tilted = glm::angleAxis(0.7f, glm::normalize(Vec3(1, 2, 3)));
    // These scales fall on both sides of the unit window, and 1e-20 makes the squared length
    // almost vanish.
    for (float scale : {2.0f, 0.5f, 1.0f + 2e-5f, 1.0f - 2e-5f, 1.0f + 4e-6f, 1e-20f}) rotations.push_back(tilted * scale);
    // GLM normalises a quaternion of zero length to the identity, so that is what the reads must
    // give.
    rotations.push_back(Quat(0, 0, 0, 0));

    World world;
    GameObject* parent = world.CreateObject("parent");
    GameObject* child = world.CreateObject("child", parent);
    parent->GetTransform().SetLocalEulerAngles({0, 30, 0});
    Transform& t = child->GetTransform();
    for (size_t i = 0; i < rotations.size(); ++i) {
        SCOPED_TRACE("rotation " + std::to_string(i));
        const Quat want = EagerlyChecked(rotations[i]);
        // Each read path first, on a freshly set rotation.
        t.SetLocalRotation(rotations[i]);
        ExpectSame(t.LocalRotation(), want);
        t.SetLocalRotation(rotations[i]);
        ExpectSame(t.Rotation(), parent->GetTransform().Rotation() * want);
        t.SetLocalRotation(rotations[i]);
        // The child's position and scale are left at their defaults, so its local matrix is the
        // rotation alone.
        Mat4 expected = parent->GetTransform().LocalToWorld() * glm::mat4_cast(want);
        EXPECT_EQ(t.LocalToWorld(), expected);
        t.SetLocalRotation(rotations[i]);
        EXPECT_EQ(t.LocalEulerAngles(), EulerFromQuat(want));
        t.SetLocalRotation(rotations[i]);
        t.Rotate({0, 10, 0});
        // Rotate applies its turn on the right, in the child's own space, and starts from the
        // checked rotation, not the raw one.
        ExpectSame(t.LocalRotation(), EagerlyChecked(want * QuatFromEuler({0, 10, 0})));
    }
}

TEST(Transform, ChangesReachChildrenAndTheGathererAsTheyComeAndGo) {
    World world;
    GameObject* parent = world.CreateObject("parent");
    Transform& p = parent->GetTransform();
    TransformChanges changes;
    std::vector<Transform*> taken;

    changes.Watch(p);
    p.SetLocalPosition({1, 0, 0});
    changes.Take(taken);
    EXPECT_EQ(taken, std::vector<Transform*>{&p});

    GameObject* child = world.CreateObject("child", parent);
    child->GetTransform().SetLocalPosition({0, 0, 1});
    p.SetLocalPosition({2, 0, 0});
    ExpectNear(child->GetTransform().Position(), {2, 0, 1});
    changes.Take(taken);
    // The child moved with its parent but is not watched itself, so the parent alone is listed.
    // Reading the child's position before Take did not use up the parent's mark.
    EXPECT_EQ(taken, std::vector<Transform*>{&p});
    changes.Unwatch(p);  // still has a child to mark
    p.SetLocalPosition({3, 0, 0});
    ExpectNear(child->GetTransform().Position(), {3, 0, 1});
    changes.Take(taken);
    // Take replaces what the vector held: the entry from the previous call is gone.
    EXPECT_TRUE(taken.empty());

    changes.Watch(p);
    // Keeping the world pose leaves the child at (3, 0, 1), where it must still be after the
    // parent's next move.
    child->SetParent(nullptr, true);  // childless but watched: still gathered
    p.SetLocalPosition({4, 0, 0});
    changes.Take(taken);
    EXPECT_EQ(taken, std::vector<Transform*>{&p});
    ExpectNear(child->GetTransform().Position(), {3, 0, 1});
    changes.Unwatch(p);
}

TEST(Random, HalfOpenIntegersRepeatForASeed) {
    Random a(42), b(42);
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 2000; ++i) {
        int x = a.Range(3, 8);
        ASSERT_EQ(x, b.Range(3, 8));
        ASSERT_GE(x, 3);
        // These two checks stop the test before a value outside 3 to 7 could index past the five
        // counters.
        ASSERT_LT(x, 8);
        ++seen[x - 3];
    }
    // 2000 draws over five values average 400 each, so 300 leaves room for chance, and the fixed
    // seed makes each run the same.
    for (int count : seen) EXPECT_GT(count, 300);  // every value comes up
    EXPECT_EQ(a.Range(5, 5), 5);                   // an empty range gives its low end
    for (int i = 0; i < 1000; ++i) {
        float f = a.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
    }
}

}  // namespace
}  // namespace tiptoe
