/*
 * Keeps a per-world list of enabled cameras and turns a camera's settings and transform into
 * matrices. OnEnable appends to the list and OnDisable removes from it, so Main only scans cameras
 * that are enabled now. The matrix methods read the current fields and transform on each call and
 * cache nothing.
 */
#include "engine/render/Camera.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace tiptoe {

namespace {
// A World's enabled cameras, in the order they were enabled. Kept apart from the renderer so that
// headless worlds find their main camera too, without a tree walk.
struct EnabledCameras {
    std::vector<Camera*> list;
};
}  // namespace

void Camera::Register(TypeBuilder<Camera>& type) {
    type.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("rect", &Camera::rect)
        .Field("targetTexture", &Camera::targetTexture)
        .Field("targetSize", &Camera::targetSize);
}

Camera* Camera::Main(World& world) {
    Camera* firstScreen = nullptr;
    // A tagged camera wins wherever it stands, even one with a targetTexture. With A drawing to a
    // target, B to the screen and C tagged, the result is C; without C it is B.
    for (Camera* c : world.State<EnabledCameras>().list) {
        if (c->Object().CompareTag("MainCamera")) return c;
        if (!firstScreen && c->targetTexture.empty()) firstScreen = c;
    }
    return firstScreen;
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Scale is left out, so a scaled object does not stretch the view.
    Mat4 world = glm::translate(Mat4(1.0f), t.Position()) * glm::mat4_cast(t.Rotation());
    return glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
    float fov = glm::clamp(fieldOfView, 1.0f, 179.0f);
    // Bad planes are replaced, keeping far above near: near 0 and far 0 become 0.01 and 1.01, so
    // the projection never divides by a zero depth range.
    float nearPlane = nearClipPlane > 0.0f ? nearClipPlane : 0.01f;
    float farPlane = farClipPlane > nearPlane ? farClipPlane : nearPlane + 1.0f;
    return glm::perspective(glm::radians(fov), aspect > 0.0f ? aspect : 1.0f, nearPlane, farPlane);
}

void Camera::OnEnable() {
    GetWorld().State<EnabledCameras>().list.push_back(this);
    SubsystemMember::OnEnable();
}

void Camera::OnDisable() {
    std::erase(GetWorld().State<EnabledCameras>().list, this);
    SubsystemMember::OnDisable();
}

}  // namespace tiptoe
