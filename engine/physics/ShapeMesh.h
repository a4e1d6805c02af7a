#pragma once
// Triangle surfaces of the primitive collider shapes (navigation bakes, debug drawing). Internal to
// engine/physics. Triangles wind counter-clockwise seen from outside, so cross(b - a, c - a) points out.
#include <vector>

#include "engine/core/Math.h"

namespace tiptoe {

/// A box of half extents `half` around `center`.
void AppendBoxMesh(const Vec3& center, const Vec3& half, std::vector<Vec3>& vertices,
                   std::vector<int>& indices);
/// A capsule of `radius` whose straight part is 2 × `halfLength` long along `axis` (0 X, 1 Y, 2 Z);
/// a sphere when halfLength is 0.
void AppendCapsuleMesh(const Vec3& center, float radius, float halfLength, int axis,
                       std::vector<Vec3>& vertices, std::vector<int>& indices);

}  // namespace tiptoe
