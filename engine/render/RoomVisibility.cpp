#include "engine/render/RoomVisibility.h"

#include <algorithm>

namespace tiptoe {

bool RoomBox::Contains(const Vec3& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
}

bool RoomBox::Touches(const RoomBox& o) const {
    return glm::all(glm::lessThanEqual(o.min, max)) && glm::all(glm::greaterThanEqual(o.max, min));
}

bool RoomBox::Holds(const RoomBox& o) const {
    return glm::all(glm::greaterThanEqual(o.min, min)) && glm::all(glm::lessThanEqual(o.max, max));
}

int RoomGraph::RoomAt(const Vec3& p) const {
    int outside = -1;
    for (size_t i = 0; i < rooms.size(); ++i) {
        const Room& room = rooms[i];
        if (!room.present) continue;
        if (room.boxes.empty()) {
            if (outside < 0) outside = static_cast<int>(i);
            continue;
        }
        for (const RoomBox& b : room.boxes) {
            if (b.Contains(p)) return static_cast<int>(i);
        }
    }
    return outside;
}

bool RoomGraph::InNoBox(const Vec3& p) const {
    for (const Room& room : rooms) {
        if (!room.present) continue;
        for (const RoomBox& b : room.boxes) {
            if (b.Contains(p)) return false;
        }
    }
    return true;
}

void RoomGraph::Join() {
    const size_t n = rooms.size();
    joined.assign(n * n, 0);
    for (const Portal& p : portals) {
        if (p.back < 0 || p.front < 0 || static_cast<size_t>(p.back) >= n || static_cast<size_t>(p.front) >= n) continue;
        joined[static_cast<size_t>(p.back) * n + static_cast<size_t>(p.front)] = 1;
        joined[static_cast<size_t>(p.front) * n + static_cast<size_t>(p.back)] = 1;
    }
}

bool RoomGraph::Near(int a, int b) const {
    const size_t n = rooms.size();
    if (a < 0 || b < 0 || a == b || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n) return true;
    if (!rooms[static_cast<size_t>(a)].present || !rooms[static_cast<size_t>(b)].present) return true;
    return joined.size() == n * n && joined[static_cast<size_t>(a) * n + static_cast<size_t>(b)];
}

ScreenRect ScreenRect::Intersect(const ScreenRect& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

void ScreenRect::Add(const ScreenRect& o) {
    if (o.Empty()) return;
    if (Empty()) {
        *this = o;
        return;
    }
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
}

ScreenRect ProjectPolygon(const Mat4& viewProj, const Vec3* corners, int count) {
    // Clip in clip space against w > a small positive value (just in front of the eye), then take the
    // bounding rectangle of what is left. The rectangle only matters where it overlaps the screen.
    constexpr float kMinW = 1e-3f;
    std::vector<Vec4> in, out;
    in.reserve(static_cast<size_t>(count) + 4);
    for (int i = 0; i < count; ++i) in.push_back(viewProj * Vec4(corners[i], 1.0f));
    for (size_t i = 0; i < in.size(); ++i) {
        const Vec4& a = in[i];
        const Vec4& b = in[(i + 1) % in.size()];
        const bool aIn = a.w >= kMinW, bIn = b.w >= kMinW;
        if (aIn) out.push_back(a);
        if (aIn != bIn) out.push_back(a + (b - a) * ((kMinW - a.w) / (b.w - a.w)));
    }
    ScreenRect rect;
    if (out.empty()) return rect;
    rect = {1e30f, 1e30f, -1e30f, -1e30f};
    for (const Vec4& c : out) {
        const float x = c.x / c.w, y = c.y / c.w;
        rect.x0 = std::min(rect.x0, x);
        rect.y0 = std::min(rect.y0, y);
        rect.x1 = std::max(rect.x1, x);
        rect.y1 = std::max(rect.y1, y);
    }
    return rect.Intersect(ScreenRect::Full());
}

namespace {

// Deep enough for any chain of rooms a house shows; it also bounds the work in a graph of many openings.
constexpr int kMaxChain = 8;
// Metres from an opening's plane within which the eye counts as standing in it.
constexpr float kInPlane = 0.05f;

struct Walker {
    const RoomGraph& graph;
    const Mat4& viewProj;
    const Vec3& eye;
    std::vector<ScreenRect>& seen;
    std::vector<char> onPath;

    void Visit(int room, const ScreenRect& through, int depth) {
        seen[static_cast<size_t>(room)].Add(through);
        if (depth >= kMaxChain) return;
        onPath[static_cast<size_t>(room)] = 1;
        for (const RoomGraph::Portal& p : graph.portals) {
            int next = -1;
            // The eye must be on this room's side of the opening (a hair's width either way counts, for an
            // eye standing in the doorway).
            const float side = glm::dot(eye - p.corners[0], p.normal);
            if (p.back == room && side <= 1e-3f) next = p.front;
            else if (p.front == room && side >= -1e-3f) next = p.back;
            if (next < 0 || onPath[static_cast<size_t>(next)]) continue;
            // An eye in the opening's plane sees it edge on (a line on the screen) yet may stand in it:
            // then the next room shows through all of what this one is seen through.
            const ScreenRect rect = std::abs(side) < kInPlane
                                        ? through
                                        : ProjectPolygon(viewProj, p.corners, 4).Intersect(through);
            if (rect.Empty()) continue;
            Visit(next, rect, depth + 1);
        }
        onPath[static_cast<size_t>(room)] = 0;
    }
};

}  // namespace

RoomView RoomView::Compute(const RoomGraph& graph, const Mat4& viewProj, const Vec3& eye) {
    RoomView view;
    const int start = graph.RoomAt(eye);
    if (start < 0) return view;
    view.active = true;
    view.seen.assign(graph.rooms.size(), ScreenRect{});
    Walker walker{graph, viewProj, eye, view.seen, std::vector<char>(graph.rooms.size(), 0)};
    walker.Visit(start, ScreenRect::Full(), 0);
    return view;
}

bool RoomView::Seen(const RoomGraph& graph, int room) const {
    if (!active || room < 0 || static_cast<size_t>(room) >= seen.size()) return true;
    if (!graph.rooms[static_cast<size_t>(room)].present) return true;
    return !seen[static_cast<size_t>(room)].Empty();
}

bool RoomView::LampSeen(const RoomGraph& graph, int room) const {
    if (!active || room < 0) return true;
    for (size_t i = 0; i < seen.size(); ++i) {
        if (!seen[i].Empty() && graph.Near(room, static_cast<int>(i))) return true;
    }
    return false;
}

ScreenRect RoomView::LooseRect(const RoomGraph& graph, const RoomBox& bounds) const {
    if (!active) return ScreenRect::Full();
    // A line from the eye reaches a point in a room's box only through that room's openings, so it lands
    // in the room's rectangle; a point in no box is seen through the outside's.
    ScreenRect rect;
    bool withinOneBox = false, outsideKnown = false;
    ScreenRect outside;
    for (size_t i = 0; i < graph.rooms.size(); ++i) {
        const RoomGraph::Room& room = graph.rooms[i];
        if (!room.present) continue;
        if (room.boxes.empty()) {
            outsideKnown = true;
            outside.Add(seen[i]);
            continue;
        }
        for (const RoomBox& b : room.boxes) {
            if (!b.Touches(bounds)) continue;
            rect.Add(seen[i]);
            withinOneBox = withinOneBox || b.Holds(bounds);
        }
    }
    if (!withinOneBox) rect.Add(outsideKnown ? outside : ScreenRect::Full());
    return rect;
}

}  // namespace tiptoe
