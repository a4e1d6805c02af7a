#pragma once
// The sun: one directional light (the first enabled one is used) shining along its object's forward
// axis, plus the scene's ambient light, which it carries because the game has exactly one of each.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

class Light : public Component {
public:
    static void Register(TypeBuilder<Light>& type);

    Vec4 color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;
    /// Casts shadows when the quality level has them.
    bool shadows = true;
    /// 0 (no darkening) to 1 (shadowed parts get only ambient light).
    float shadowStrength = 0.8f;
    /// Light reaching every surface from all around.
    Vec4 ambientColor{0.35f, 0.36f, 0.40f, 1.0f};

    /// Direction the light travels, in world space.
    Vec3 Direction() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace tiptoe
