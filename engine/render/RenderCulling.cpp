#include "engine/render/RendererImpl.h"

// Culling: what a pass draws. The camera's frustum, the rooms seen from the camera's room through
// their openings (each room cut to the part of the screen it is seen through), the rooms the sun's
// shadows need, and the few lamps that light each object most.
#include "engine/render/Light.h"
#include "engine/render/RenderRoom.h"

namespace tiptoe {

using namespace render_detail;

namespace {

struct Plane {
    Vec3 n;
    float d;
};

std::array<Plane, 6> FrustumPlanes(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    std::array<Vec4, 6> raw{r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    std::array<Plane, 6> planes{};
    for (int i = 0; i < 6; ++i) {
        float len = glm::length(Vec3(raw[i]));
        planes[i] = Plane{Vec3(raw[i]) / len, raw[i].w / len};
    }
    return planes;
}

/// The frustum narrowed to the screen rectangle x0..x1, y0..y1 (normalised device coordinates).
std::array<Plane, 6> FrustumPlanes(const Mat4& m, float x0, float x1, float y0, float y1) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    std::array<Vec4, 6> raw{r0 - x0 * r3, x1 * r3 - r0, r1 - y0 * r3, y1 * r3 - r1, r3 + r2, r3 - r2};
    std::array<Plane, 6> planes{};
    for (int i = 0; i < 6; ++i) {
        float len = std::max(glm::length(Vec3(raw[i])), 1e-12f);
        planes[i] = Plane{Vec3(raw[i]) / len, raw[i].w / len};
    }
    return planes;
}

bool SphereVisible(const std::array<Plane, 6>& planes, const Vec3& c, float r) {
    for (const Plane& p : planes) {
        if (glm::dot(p.n, c) + p.d < -r) return false;
    }
    return true;
}

}  // namespace

void Renderer::Impl::Collect(const Mat4& viewProj, int mask, const Vec3& eye, bool casters) {
    items.clear();
    transparent.clear();
    const auto planes = FrustumPlanes(viewProj);
    // The rooms this camera sees (the sun's shadows come from anywhere, so its pass looks at them all).
    RoomView view;
    if (!casters && options.roomCulling) view = RoomView::Compute(roomGraph, viewProj, eye);
    if (!casters) {
        lampsInView.clear();
        for (size_t i = 0; i < lamps.size(); ++i) {
            if (!view.LampSeen(roomGraph, lamps[i].room)) continue;
            if (SphereVisible(planes, Vec3(lamps[i].positionRange), lamps[i].positionRange.w))
                lampsInView.push_back(static_cast<uint16_t>(i));
        }
    }
    // A room seen through an opening shows only what lies inside the part of the screen it is seen
    // through: the view's frustum narrowed to that rectangle, one per room, made when first needed.
    std::vector<std::array<Plane, 6>> roomPlanes;
    std::vector<char> roomPlanesMade;
    if (view.active) {
        roomPlanes.resize(view.seen.size());
        roomPlanesMade.assign(view.seen.size(), 0);
    }
    auto planesOf = [&](int room) -> const std::array<Plane, 6>& {
        if (room < 0 || !view.active || !roomPlanesMade[static_cast<size_t>(room)]) {
            if (room < 0 || !view.active) return planes;
            const ScreenRect& s = view.seen[static_cast<size_t>(room)];
            roomPlanes[static_cast<size_t>(room)] = FrustumPlanes(viewProj, s.x0, s.x1, s.y0, s.y1);
            roomPlanesMade[static_cast<size_t>(room)] = 1;
        }
        return roomPlanes[static_cast<size_t>(room)];
    };
    for (MeshRenderer* r : renderers) {
        if (!(static_cast<unsigned>(mask) & (1u << r->Object().Layer()))) continue;
        if (casters && (!r->castShadows || r->color.a < 1.0f)) continue;
        if (casters && stillCopied && r->staticBatched) continue;
        // The sun reaches into a room only through its openings, and what stands in a room shades only
        // that room: the shadow map needs the rooms some camera sees, the outside, and what is filed
        // under no room.
        if (casters && shadowRoomsKnown && r->roomId >= 0 && static_cast<size_t>(r->roomId) < shadowRooms.size() &&
            !shadowRooms[static_cast<size_t>(r->roomId)]) {
            ++stats.roomCulled;
            continue;
        }
        const Mesh* mesh = Resolve(*r);
        if (!mesh || mesh->indices.empty()) continue;
        const Mat4& model = r->GetTransform().LocalToWorld();
        Vec3 center = Vec3(model * Vec4(mesh->boundsCenter, 1.0f));
        float scale =
            std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
        const float radius = mesh->boundsRadius * scale;
        ScreenRect clip = ScreenRect::Full();
        const bool filed = view.active && r->roomId >= 0 && static_cast<size_t>(r->roomId) < roomGraph.rooms.size() &&
                           roomGraph.rooms[static_cast<size_t>(r->roomId)].present;
        if (view.active) {
            // What stands in no room (the stairs, from the hall up into the gallery) shows only through the
            // seen rooms its box reaches into: drawn whole, it covered the screen behind the walls of the
            // room in view.
            if (!filed) clip = view.LooseRect(roomGraph, WorldBox(*mesh, model));
            const bool seen = filed ? view.Seen(roomGraph, r->roomId) : !clip.Empty();
            if (!seen || (filed && !SphereVisible(planesOf(r->roomId), center, radius))) {
                ++stats.roomCulled;
                continue;
            }
            if (filed) clip = view.seen[static_cast<size_t>(r->roomId)];
        }
        if (!SphereVisible(planes, center, radius)) {
            ++stats.culled;
            continue;
        }
        Item item;
        item.renderer = r;
        item.mesh = mesh;
        item.model = model;
        item.center = center;
        item.radius = radius;
        item.clip = clip;
        if (!casters) {
            item.texture = r->texture.empty() ? nullptr : textures.Get(r->texture).get();
            item.normalMap = r->normalMap.empty() ? nullptr : textures.Get(r->normalMap).get();
            AssignLamps(item);
        }
        item.distance = glm::length(center - eye);
        (r->color.a < 1.0f ? transparent : items).push_back(item);
    }
    // Opaque ones nearest first: on software GL the pixels are the cost, and a surface drawn behind one
    // already there fails the depth test before its shading. The shadow pass writes depth only, so there
    // fewer state changes (grouped by mesh) are worth more. Transparent ones go back to front.
    if (casters || !options.frontToBack) {
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            if (a.texture != b.texture) return a.texture < b.texture;
            if (a.normalMap != b.normalMap) return a.normalMap < b.normalMap;
            return a.mesh < b.mesh;
        });
    } else {
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.distance < b.distance; });
    }
    std::sort(transparent.begin(), transparent.end(),
              [](const Item& a, const Item& b) { return a.distance > b.distance; });
}

int Renderer::Impl::RoomId(const std::string& name) {
    auto [it, added] = roomIds.emplace(name, static_cast<int>(roomIds.size()));
    return it->second;
}

// The rooms' boxes and the openings in world space, as they stand this frame.
void Renderer::Impl::BuildRoomGraph() {
    roomGraph.rooms.assign(roomIds.size(), RoomGraph::Room{});
    roomGraph.portals.clear();
    if (rooms.empty()) return;
    for (RenderRoom* r : rooms) {
        RoomGraph::Room& room = roomGraph.rooms[static_cast<size_t>(RoomId(r->room))];
        room.present = true;
        if (!r->HasBox()) continue;
        const Mat4& m = r->GetTransform().LocalToWorld();
        RoomBox box{Vec3(1e30f), Vec3(-1e30f)};
        for (int i = 0; i < 8; ++i) {
            Vec3 corner = r->center + r->size * 0.5f * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
            Vec3 w = Vec3(m * Vec4(corner, 1.0f));
            box.min = glm::min(box.min, w);
            box.max = glm::max(box.max, w);
        }
        room.boxes.push_back(box);
    }
    for (RenderPortal* p : portals) {
        auto back = roomIds.find(p->back), front = roomIds.find(p->front);
        if (back == roomIds.end() || front == roomIds.end()) continue;  // leads to no room: nothing to see
        RoomGraph::Portal portal;
        portal.back = back->second;
        portal.front = front->second;
        const Mat4& m = p->GetTransform().LocalToWorld();
        const Vec2 h = p->size * 0.5f;
        const Vec2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
        for (int i = 0; i < 4; ++i) portal.corners[i] = Vec3(m * Vec4(corners[i], 0.0f, 1.0f));
        portal.normal = glm::normalize(Vec3(m[2]));
        roomGraph.portals.push_back(portal);
    }
    roomGraph.Join();
}

void Renderer::Impl::FindShadowRooms(const std::vector<Camera*>& order, int sw, int sh) {
    shadowRoomsKnown = options.roomCulling && !rooms.empty();
    shadowRooms.assign(roomGraph.rooms.size(), 0);
    for (size_t i = 0; i < order.size(); ++i) {
        Camera* c = order[i];
        if (!shadowRoomsKnown) break;
        if (options.skipCoveredCameras && Overdrawn(order, i)) continue;
        const bool target = !c->targetTexture.empty();
        const int tw = target ? std::max(1, static_cast<int>(c->targetSize.x)) : sw;
        const int th = target ? std::max(1, static_cast<int>(c->targetSize.y)) : sh;
        const RoomView v = RoomView::Compute(roomGraph, CameraViewProj(*c, tw, th), c->GetTransform().Position());
        if (!v.active) shadowRoomsKnown = false;
        for (size_t i = 0; shadowRoomsKnown && i < v.seen.size(); ++i) shadowRooms[i] |= v.Seen(roomGraph, static_cast<int>(i));
    }
}

void Renderer::Impl::CollectLamps() {
    lamps.clear();
    for (Light* l : lights) {
        if (!l->IsLamp() || l->intensity <= 0.0f || l->range <= 0.0f) continue;
        if (lamps.size() >= 0xffff) break;
        LampData d;
        d.positionRange = Vec4(l->GetTransform().Position(), l->range);
        d.color = Vec4(ToLinear(Vec3(l->color)) * l->intensity, 1.0f);
        if (l->type == LightType::Spot) {
            float half = glm::radians(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f);
            d.spot = Vec4(l->Direction(), std::cos(half));
        }
        d.strength = l->intensity * std::max({d.color.r, d.color.g, d.color.b});
        d.room = roomGraph.RoomAt(Vec3(d.positionRange));
        lamps.push_back(d);
    }
}

// Keeps the lamps that light this object most: each lamp's strength where it first reaches the
// object's bounding sphere. Lamps whose range misses the sphere do not count at all.
void Renderer::Impl::AssignLamps(Item& item) const {
    item.lightCount = 0;
    std::array<float, shaders::kMaxLightsPerObject> score{};
    const int room = item.renderer->roomId;
    for (uint16_t index : lampsInView) {
        const LampData& lamp = lamps[index];
        if (options.roomCulling && !roomGraph.Near(lamp.room, room)) continue;
        float gap = glm::length(Vec3(lamp.positionRange) - item.center) - item.radius;
        if (gap >= lamp.positionRange.w) continue;
        float d = std::max(gap, 0.0f);
        float s = lamp.strength / (1.0f + d * d);
        int slot = item.lightCount;
        if (slot == shaders::kMaxLightsPerObject) {
            slot = static_cast<int>(std::min_element(score.begin(), score.end()) - score.begin());
            if (score[slot] >= s) continue;
        } else {
            ++item.lightCount;
        }
        score[slot] = s;
        item.lights[slot] = index;
    }
}

}  // namespace tiptoe
