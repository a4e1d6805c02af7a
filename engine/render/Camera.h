#pragma once
// A view into the scene: perspective projection, clear colour, draw order, and either the screen or a
// named render target (the wife's view shown by an interface image).
#include <array>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Math.h"
#include "engine/core/SubsystemMember.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Renderer.h"

namespace tiptoe {

enum class CameraClear { SolidColor, Depth, Nothing };
template <>
struct EnumNames<CameraClear> {
    static constexpr std::array names{"SolidColor", "Depth", "Nothing"};
};

class Camera : public SubsystemMember<Renderer, Camera> {
public:
    static void Register(TypeBuilder<Camera>& type);

    /// Vertical field of view in degrees (game code changes it every frame for zoom and sprint).
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.1f;
    float farClipPlane = 500.0f;
    CameraClear clearFlags = CameraClear::SolidColor;
    Vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    /// Cameras draw in increasing depth; later ones draw over earlier ones.
    float depth = 0.0f;
    /// Layers this camera draws (bit i for layer i; -1 all).
    int cullingMask = -1;
    /// Part of the target covered, normalised (x, y, width, height; origin bottom left).
    Vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
    /// Name of a render target to draw into instead of the screen (empty: the screen).
    std::string targetTexture;
    /// Pixel size of that render target.
    Vec2 targetSize{512.0f, 288.0f};

    /// The main camera of the world: an enabled camera tagged "MainCamera", else the first enabled one
    /// that draws to the screen; nullptr when there is none. Works headless too.
    static Camera* Main(World& world);

    /// World-to-view matrix of the camera's object (ignoring its scale).
    Mat4 ViewMatrix() const;
    /// Projection for the given width / height ratio.
    Mat4 ProjectionMatrix(float aspect) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace tiptoe
