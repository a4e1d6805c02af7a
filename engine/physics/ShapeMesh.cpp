#include "engine/physics/ShapeMesh.h"

#include <cmath>
#include <numbers>

namespace tiptoe {

void AppendBoxMesh(const Vec3& center, const Vec3& half, std::vector<Vec3>& vertices,
                   std::vector<int>& indices) {
    // For each face normal n pick u, v with cross(u, v) = n, then the quad is centre ± u ± v.
    const Vec3 axes[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            Vec3 n = axes[axis] * sign;
            Vec3 u = axes[(axis + 1) % 3];
            Vec3 v = axes[(axis + 2) % 3];
            if (sign < 0) std::swap(u, v);
            Vec3 c = center + n * half;
            u *= half;
            v *= half;
            const int base = static_cast<int>(vertices.size());
            vertices.push_back(c - u - v);
            vertices.push_back(c + u - v);
            vertices.push_back(c + u + v);
            vertices.push_back(c - u + v);
            for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(base + i);
        }
    }
}

void AppendCapsuleMesh(const Vec3& center, float radius, float halfLength, int axis,
                       std::vector<Vec3>& vertices, std::vector<int>& indices) {
    constexpr int kSegments = 12;
    constexpr int kRingsPerCap = 3;
    // Rings from the bottom pole to the top pole in a Y-up frame, then mapped onto the axis.
    auto place = [&](Vec3 p) {
        if (axis == 0) p = Vec3(p.y, -p.x, p.z);
        if (axis == 2) p = Vec3(p.x, p.z, -p.y);
        return center + p;
    };
    const int base = static_cast<int>(vertices.size());
    vertices.push_back(place(Vec3(0, -halfLength - radius, 0)));
    std::vector<std::pair<float, float>> rings;  // (height, ring radius)
    for (int i = 1; i <= kRingsPerCap; ++i) {
        float a = -std::numbers::pi_v<float> / 2 + std::numbers::pi_v<float> / 2 * i / kRingsPerCap;
        rings.push_back({-halfLength + radius * std::sin(a), radius * std::cos(a)});
    }
    for (int i = 0; i < kRingsPerCap; ++i) {
        float a = std::numbers::pi_v<float> / 2 * i / kRingsPerCap;
        if (i == 0 && halfLength <= 0.0f) continue;  // a sphere shares its equator
        rings.push_back({halfLength + radius * std::sin(a), radius * std::cos(a)});
    }
    for (auto [y, r] : rings) {
        for (int s = 0; s < kSegments; ++s) {
            float a = 2 * std::numbers::pi_v<float> * s / kSegments;
            vertices.push_back(place(Vec3(r * std::cos(a), y, -r * std::sin(a))));
        }
    }
    vertices.push_back(place(Vec3(0, halfLength + radius, 0)));
    const int ringCount = static_cast<int>(rings.size());
    const int top = base + 1 + ringCount * kSegments;
    auto at = [&](int ring, int s) { return base + 1 + ring * kSegments + (s % kSegments); };
    // Angles grow counter-clockwise seen from +Y, so (pole, s, s + 1) faces down at the bottom.
    for (int s = 0; s < kSegments; ++s) {
        indices.insert(indices.end(), {base, at(0, s + 1), at(0, s)});
        for (int ring = 0; ring + 1 < ringCount; ++ring) {
            indices.insert(indices.end(), {at(ring, s), at(ring, s + 1), at(ring + 1, s + 1)});
            indices.insert(indices.end(), {at(ring, s), at(ring + 1, s + 1), at(ring + 1, s)});
        }
        indices.insert(indices.end(), {top, at(ringCount - 1, s), at(ringCount - 1, s + 1)});
    }
}

}  // namespace tiptoe
