// Which rooms a camera sees through the openings of a small plan, with no window: three rooms in a row
// along x (A from 0 to 4, B from 4 to 8, C from 8 to 12, each 4 deep along z and 3 high), a door from A
// to B at z 1 to 2, a door from B to C further along their wall (z 3 to 3.8), and the outside (no
// box) through a window in A's west wall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/RoomVisibility.h"

namespace tiptoe {
namespace {

enum { kA, kB, kC, kOutside };

RoomGraph::Portal Door(float x, float z0, float z1, int back, int front) {
    // In the plane x = const, its normal +x, from `back` (x below) to `front`.
    RoomGraph::Portal p;
    p.corners[0] = {x, 0.0f, z0};
    p.corners[1] = {x, 0.0f, z1};
    p.corners[2] = {x, 2.2f, z1};
    p.corners[3] = {x, 2.2f, z0};
    p.normal = {1.0f, 0.0f, 0.0f};
    p.back = back;
    p.front = front;
    return p;
}

RoomGraph Plan() {
    RoomGraph g;
    g.rooms.resize(4);
    for (int i = 0; i < 3; ++i) {
        g.rooms[i].present = true;
        g.rooms[i].boxes.push_back({{4.0f * i, 0.0f, 0.0f}, {4.0f * (i + 1), 3.0f, 4.0f}});
    }
    g.rooms[kOutside].present = true;
    g.portals.push_back(Door(4.0f, 1.0f, 2.0f, kA, kB));
    g.portals.push_back(Door(8.0f, 3.0f, 3.8f, kB, kC));
    g.portals.push_back(Door(0.0f, 1.5f, 2.5f, kOutside, kA));  // the window
    return g;
}

Mat4 Looking(const Vec3& eye, const Vec3& at) {
    return glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.05f, 100.0f) *
           glm::lookAt(eye, at, Vec3(0.0f, 1.0f, 0.0f));
}

TEST(RoomVisibility, RoomsSeenThroughChainsOfOpeningsFromTheEyesSide) {
    const RoomGraph plan = Plan();
    struct Case {
        const char* what;
        Vec3 eye, at;
        bool a, b, c, outside;
    };
    const Case cases[] = {
        {"facing the door to B; C's door lies off to the side of it", {1.0f, 1.5f, 1.5f}, {5.0f, 1.5f, 1.5f},
         true, true, false, false},
        {"looking at a slant through both doors", {0.5f, 1.5f, 0.3f}, {12.0f, 1.5f, 5.13f}, true, true, true,
         false},
        {"facing the window, away from B", {3.0f, 1.5f, 2.0f}, {-1.0f, 1.5f, 2.0f}, true, false, false, true},
        {"in B facing the door to C, with A's door behind", {5.0f, 1.5f, 3.7f}, {9.0f, 1.5f, 3.7f}, false, true,
         true, false},
        {"standing in the doorway between A and B, facing along it", {4.0f, 1.5f, 1.5f}, {4.0f, 1.5f, 3.0f},
         true, true, false, false},
        {"outside, looking in at the window and through to B", {-3.0f, 1.5f, 1.8f}, {6.0f, 1.5f, 1.6f}, true,
         true, false, true},
        {"outside, looking at the house's back (the window behind the eye's plane)", {-3.0f, 1.5f, 1.8f},
         {-8.0f, 1.5f, 1.8f}, false, false, false, true},
    };
    for (const Case& c : cases) {
        const RoomView view = RoomView::Compute(plan, Looking(c.eye, c.at), c.eye);
        ASSERT_TRUE(view.active) << c.what;
        EXPECT_EQ(view.Seen(plan, kA), c.a) << c.what;
        EXPECT_EQ(view.Seen(plan, kB), c.b) << c.what;
        EXPECT_EQ(view.Seen(plan, kC), c.c) << c.what;
        EXPECT_EQ(view.Seen(plan, kOutside), c.outside) << c.what;
    }
}

TEST(RoomVisibility, ARoomSeenThroughADoorShowsOnlyTheDoorsPartOfTheScreen) {
    const RoomGraph plan = Plan();
    const Vec3 eye{1.0f, 1.5f, 1.5f};
    const Mat4 viewProj = Looking(eye, {5.0f, 1.5f, 1.5f});
    const RoomView view = RoomView::Compute(plan, viewProj, eye);
    const ScreenRect door = ProjectPolygon(viewProj, plan.portals[0].corners, 4);
    const ScreenRect& b = view.seen[kB];
    EXPECT_FLOAT_EQ(b.x0, door.x0);
    EXPECT_FLOAT_EQ(b.x1, door.x1);
    EXPECT_FLOAT_EQ(b.y0, door.y0);
    EXPECT_FLOAT_EQ(b.y1, door.y1);
    EXPECT_LT(b.x1 - b.x0, 1.0f) << "a door 3 m ahead is a part of the screen";
    // The eye's own room is the whole screen.
    EXPECT_EQ(view.seen[kA].x0, -1.0f);
    EXPECT_EQ(view.seen[kA].x1, 1.0f);
}

TEST(RoomVisibility, AnOpeningPartlyBehindTheEyeIsClippedNotMirrored) {
    // The door's near edge lies behind the eye: dividing by a negative w would flip it to the wrong side
    // of the screen and lose the part that is in view.
    const Vec3 corners[4] = {{4.0f, 0.0f, -2.0f}, {4.0f, 0.0f, 8.0f}, {4.0f, 2.2f, 8.0f}, {4.0f, 2.2f, -2.0f}};
    const Vec3 eye{3.0f, 1.5f, 0.0f};
    const ScreenRect r = ProjectPolygon(Looking(eye, {3.0f, 1.5f, 4.0f}), corners, 4);
    ASSERT_FALSE(r.Empty());
    // +x is on the left of a view along +z: the door runs from the left edge to its far end, 8 m ahead and
    // 1 m aside (-0.12); mirrored, its near part would land on the right.
    EXPECT_EQ(r.x0, -1.0f);
    EXPECT_NEAR(r.x1, -0.122f, 0.01f);
    const Vec3 behind[4] = {{0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, -1.0f}, {1.0f, 1.0f, -1.0f}, {0.0f, 1.0f, -1.0f}};
    EXPECT_TRUE(ProjectPolygon(Looking(eye, {3.0f, 1.5f, 4.0f}), behind, 4).Empty());
}

TEST(RoomVisibility, WithoutARoomForTheEyeNothingIsCulled) {
    RoomGraph plan = Plan();
    plan.rooms[kOutside].present = false;  // no outside room: an eye in no box has no answer
    const Vec3 eye{-3.0f, 1.5f, 1.8f};
    const RoomView view = RoomView::Compute(plan, Looking(eye, {-8.0f, 1.5f, 1.8f}), eye);
    EXPECT_FALSE(view.active);
    EXPECT_TRUE(view.Seen(plan, kC));
    const ScreenRect r = view.LooseRect(plan, {{9.5f, 0.5f, 0.5f}, {10.5f, 1.5f, 1.5f}});
    EXPECT_TRUE(r.x0 == -1.0f && r.y0 == -1.0f && r.x1 == 1.0f && r.y1 == 1.0f);
}

// Something filed under no room (the stairs, reaching from one room into another) shows through the seen
// rooms its box reaches into, and only through their part of the screen.
TEST(RoomVisibility, ThingsInNoRoomShowThroughTheSeenRoomsTheyReachInto) {
    const RoomGraph plan = Plan();
    const Vec3 eye{1.0f, 1.5f, 1.5f};
    const RoomView view = RoomView::Compute(plan, Looking(eye, {5.0f, 1.5f, 1.5f}), eye);  // A and B seen
    const ScreenRect door = view.seen[kB];
    ASSERT_FALSE(door.Empty());
    ASSERT_LT(door.x1 - door.x0, 1.0f);  // the door is a part of the screen, not all of it
    auto same = [](const ScreenRect& a, const ScreenRect& b) {
        return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
    };
    struct Case {
        const char* what;
        RoomBox bounds;
        ScreenRect expected;
    };
    const Case cases[] = {
        {"inside B: through B's door only", {{5.5f, 0.5f, 1.5f}, {6.5f, 1.5f, 2.5f}}, door},
        {"across the wall from B into A, the eye's room: all of the screen", {{3.5f, 0.5f, 1.5f}, {4.5f, 1.5f, 2.5f}},
         ScreenRect::Full()},
        {"from B into C's doorway: B's part (C is not seen)", {{7.8f, 0.5f, 3.0f}, {8.8f, 1.5f, 3.8f}}, door},
        {"out of B's box into the outside, which is not seen: B's part", {{5.5f, 0.5f, 3.5f}, {6.5f, 1.5f, 4.5f}},
         door},
        {"inside C: nowhere", {{9.5f, 0.5f, 1.5f}, {10.5f, 1.5f, 2.5f}}, ScreenRect{}},
        {"outside, which is not seen: nowhere", {{-3.5f, 0.5f, 1.5f}, {-2.5f, 1.5f, 2.5f}}, ScreenRect{}},
    };
    for (const Case& c : cases) {
        const ScreenRect r = view.LooseRect(plan, c.bounds);
        if (c.expected.Empty()) {
            EXPECT_TRUE(r.Empty()) << c.what;
        } else {
            EXPECT_TRUE(same(r, c.expected)) << c.what << ": " << r.x0 << " " << r.y0 << " " << r.x1 << " " << r.y1;
        }
    }
    // Looking out of the window from A, the outside's part is where something in no box shows.
    const Vec3 atWindow{2.0f, 1.5f, 2.0f};
    const RoomView out = RoomView::Compute(plan, Looking(atWindow, {-5.0f, 1.5f, 2.0f}), atWindow);
    ASSERT_FALSE(out.seen[kOutside].Empty());
    EXPECT_TRUE(same(out.LooseRect(plan, {{-3.5f, 0.5f, 1.5f}, {-2.5f, 1.5f, 2.5f}}), out.seen[kOutside]));
}

}  // namespace
}  // namespace tiptoe
