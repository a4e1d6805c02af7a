#pragma once
// The saved pose of one chunk of a destructible prop: world position and world Euler angles (degrees).
#include "engine/core/Math.h"

namespace tiptoe {

struct ChuckTransform {
    Vec3 Pos{0.0f};
    Vec3 Rot{0.0f};

    ChuckTransform() = default;
    ChuckTransform(const Vec3& position, const Vec3& rotation) : Pos(position), Rot(rotation) {}
    /// A copy of this pose.
    ChuckTransform GetChuckTransform() const { return ChuckTransform(Pos, Rot); }
};

}  // namespace tiptoe
