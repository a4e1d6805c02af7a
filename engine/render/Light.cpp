/*
 * Lists the light's fields for the type registry and derives its direction from the object's
 * transform.
 */
#include "engine/render/Light.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace tiptoe {

void Light::Register(TypeBuilder<Light>& type) {
    type.Field("type", &Light::type)
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range)
        .Field("spotAngle", &Light::spotAngle)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength)
        .Field("ambientColor", &Light::ambientColor);
}

// Normalised here, so callers get a unit vector whatever length the forward axis comes back with.
Vec3 Light::Direction() const { return glm::normalize(GetTransform().Forward()); }

}  // namespace tiptoe
