#pragma once
// Where a sound is heard from: how loud a source placed in the world sounds at the listener, and from
// which side. Full volume within minDistance, fading linearly to silence at maxDistance; the pan follows
// the side of the listener's head the source is on. spatialBlend mixes this with the unplaced sound.
#include "engine/core/Math.h"

namespace tiptoe {

struct SpatialMix {
    float gain = 1.0f;
    /// -1 all left .. 1 all right.
    float pan = 0.0f;
};

SpatialMix Spatialize(const Vec3& listener, const Vec3& listenerRight, const Vec3& source, float spatialBlend,
                      float minDistance, float maxDistance);

/// Left and right channel volumes (0..255) for a pan, louder side at full.
void PanVolumes(float pan, int& left, int& right);

}  // namespace tiptoe
