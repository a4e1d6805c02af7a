/*
 * Turns positions and distance limits into a gain and a pan, then the pan into the left and right
 * levels used for mixing.
 */
#include "engine/audio/Spatial.h"

#include <algorithm>
#include <cmath>

namespace tiptoe {

SpatialMix Spatialize(const Vec3& listener, const Vec3& listenerRight, const Vec3& source, float spatialBlend,
                      float minDistance, float maxDistance) {
    SpatialMix mix;
    const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    if (blend <= 0.0f) return mix;
    const Vec3 offset = source - listener;
    const float d = glm::length(offset);
    const float near = std::max(minDistance, 0.0f);
    // Keeping far above near avoids dividing by zero. With limits 1 and 15, distance 8 gives 1 -
    // 7/14 = 0.5.
    const float far = std::max(maxDistance, near + 1e-3f);
    const float attenuation = d <= near ? 1.0f : d >= far ? 0.0f : 1.0f - (d - near) / (far - near);
    // A source at the listener's position has no direction, so it stays centred.
    const float side = d > 1e-4f ? glm::dot(offset / d, glm::normalize(listenerRight)) : 0.0f;
    mix.gain = (1.0f - blend) + blend * attenuation;
    mix.pan = std::clamp(blend * side, -1.0f, 1.0f);
    return mix;
}

void PanVolumes(float pan, int& left, int& right) {
    // Pan 0.5 gives left 128 and right 255.
    left = static_cast<int>(std::lround(255.0f * std::min(1.0f, 1.0f - pan)));
    right = static_cast<int>(std::lround(255.0f * std::min(1.0f, 1.0f + pan)));
}

}  // namespace tiptoe
