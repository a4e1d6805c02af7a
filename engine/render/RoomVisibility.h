#pragma once
// Which rooms a camera can see, from the house's own structure: the room the camera stands in, and the
// rooms seen through the openings (doors, windows, the stair well) that lead on from it, each opening
// narrowing the part of the screen the next room can show. Plain data, no GL: the renderer fills a
// RoomGraph from the RenderRoom and RenderPortal components each frame and asks for one RoomView per
// camera.
//
// The answer is on the safe side: a room is seen whenever some straight line from the eye could pass
// through a chain of openings into it (the screen rectangles are bounding boxes, so a little more is
// drawn than a line would reach, never less). An opening is passed only from the side the eye is on,
// which is exact: a line crosses an opening's plane once, so the eye lies on the side it comes from.
#include <vector>

#include "engine/core/Math.h"

namespace tiptoe {

struct RoomBox {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    bool Contains(const Vec3& p) const;
    bool Touches(const RoomBox& o) const;
    bool Holds(const RoomBox& o) const;
};

struct RoomGraph {
    struct Room {
        /// False for a name no enabled RenderRoom carries now: what is filed under it is always drawn.
        bool present = false;
        /// Where the room is; none: the room is the rest of the world (the outside), where an eye in
        /// no room's box stands.
        std::vector<RoomBox> boxes;
    };
    struct Portal {
        /// The opening's corners in order round its edge, in world space.
        Vec3 corners[4];
        /// Points from `back` into `front`.
        Vec3 normal{0.0f, 0.0f, 1.0f};
        int back = -1, front = -1;
    };
    std::vector<Room> rooms;
    std::vector<Portal> portals;

    /// The room whose box holds the point; else the room without boxes (the outside); -1 when none.
    int RoomAt(const Vec3& p) const;
    /// True when the point lies in no room's box.
    bool InNoBox(const Vec3& p) const;

    /// Notes which rooms an opening joins (call after filling rooms and portals).
    void Join();
    /// True for one room, two rooms joined by an opening, or -1 (no room) on either side. A lamp lights
    /// only its own room and the rooms next to it: lamps cast no shadows, and without this a lamp would
    /// shine through walls and floors into every room within its reach.
    bool Near(int a, int b) const;

    std::vector<char> joined;  // rooms x rooms
};

/// A rectangle of the screen in normalised device coordinates (-1 to 1).
struct ScreenRect {
    float x0 = 1.0f, y0 = 1.0f, x1 = -1.0f, y1 = -1.0f;  // empty
    bool Empty() const { return x0 >= x1 || y0 >= y1; }
    static ScreenRect Full() { return {-1.0f, -1.0f, 1.0f, 1.0f}; }
    ScreenRect Intersect(const ScreenRect& o) const;
    void Add(const ScreenRect& o);
};

struct RoomView {
    /// False: nothing is culled (no rooms, or the eye in none and no outside room).
    bool active = false;
    /// The part of the screen each room is seen through (empty: not seen), by room index.
    std::vector<ScreenRect> seen;

    static RoomView Compute(const RoomGraph& graph, const Mat4& viewProj, const Vec3& eye);
    /// True when the room is seen, when there is no answer for it, or for -1 (filed under no room).
    bool Seen(const RoomGraph& graph, int room) const;
    /// The part of the screen something filed under no room, with this world box, can show in: the seen
    /// rooms' parts whose boxes it touches, and the outside's part unless it lies within one room's box
    /// (the whole screen when there is no outside room to say where the rest is seen). Empty: unseen.
    ScreenRect LooseRect(const RoomGraph& graph, const RoomBox& bounds) const;
    /// Whether a lamp in `room` can light anything seen: its room or one next to it is seen.
    bool LampSeen(const RoomGraph& graph, int room) const;
};

/// The screen rectangle a polygon covers from the camera (clipped at the eye's plane); empty when it lies
/// wholly behind.
ScreenRect ProjectPolygon(const Mat4& viewProj, const Vec3* corners, int count);

}  // namespace tiptoe
