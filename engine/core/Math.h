#pragma once
// The engine's maths types: glm, right-handed, Y up, forward is -Z, angles given to users in degrees.
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace tiptoe {
using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

namespace Axis {
inline constexpr Vec3 Forward{0.0f, 0.0f, -1.0f};
inline constexpr Vec3 Right{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 Up{0.0f, 1.0f, 0.0f};
}  // namespace Axis

/// Rotation from Euler angles in degrees, applied as roll (Z), then pitch (X), then yaw (Y).
Quat QuatFromEuler(const Vec3& degrees);
/// Euler angles in degrees (each in [0, 360)) of a rotation, the inverse of QuatFromEuler.
Vec3 EulerFromQuat(const Quat& rotation);
/// Rotation that turns Axis::Forward towards direction with the given up; identity for a zero direction.
Quat LookRotation(const Vec3& direction, const Vec3& up = Axis::Up);
}  // namespace tiptoe
