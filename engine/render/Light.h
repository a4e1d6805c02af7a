#pragma once
// A light. The sun is the first enabled directional light: it shines along its object's forward axis,
// casts the shadows and carries the scene's ambient light (the game has one of each). Point and spot
// lights are lamps: they light what lies within `range` of their object, a spot only inside its cone
// around the forward axis. Each drawn object takes at most a few lamps (the strongest at it), so the
// cost of a pixel does not grow with the number of lamps in the house; lamps cast no shadows.
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/SubsystemMember.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Renderer.h"

namespace tiptoe {

enum class LightType { Directional, Point, Spot };
template <>
struct EnumNames<LightType> {
    static constexpr std::array names{"Directional", "Point", "Spot"};
};

class Light : public SubsystemMember<Renderer, Light> {
public:
    static void Register(TypeBuilder<Light>& type);

    LightType type = LightType::Directional;
    /// sRGB colour, like every colour in scene files.
    Vec4 color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;
    /// Lamps: metres beyond which the light has faded to nothing.
    float range = 6.0f;
    /// Spots: full opening angle of the cone, degrees.
    float spotAngle = 70.0f;
    /// The sun: casts shadows when the quality level has them.
    bool shadows = true;
    /// 0 (no darkening) to 1 (shadowed parts get only ambient light).
    float shadowStrength = 0.8f;
    /// The sun: light reaching every surface from all around (sRGB).
    Vec4 ambientColor{0.35f, 0.36f, 0.40f, 1.0f};

    /// Direction the light travels, in world space.
    Vec3 Direction() const;
    bool IsLamp() const { return type != LightType::Directional; }

};

}  // namespace tiptoe
