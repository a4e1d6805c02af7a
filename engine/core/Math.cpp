#include "engine/core/Math.h"

#include <cmath>

namespace tiptoe {

Quat QuatFromEuler(const Vec3& degrees) {
    Vec3 r = glm::radians(degrees);
    Quat yaw = glm::angleAxis(r.y, Axis::Up);
    Quat pitch = glm::angleAxis(r.x, Axis::Right);
    Quat roll = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return yaw * pitch * roll;
}

namespace {
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f - 1e-4f) d = 0.0f;
    return d;
}
}  // namespace

Vec3 EulerFromQuat(const Quat& q) {
    // Rotation matrix R = Ry * Rx * Rz; read pitch from its (2,1) element, then yaw and roll.
    Mat4 m = glm::mat4_cast(glm::normalize(q));
    float sinPitch = glm::clamp(-m[2][1], -1.0f, 1.0f);
    float pitch = std::asin(sinPitch);
    float yaw, roll;
    if (std::abs(sinPitch) < 0.99999f) {
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold roll into yaw.
        yaw = std::atan2(-m[0][2], m[0][0]);
        roll = 0.0f;
    }
    return {Wrap360(glm::degrees(pitch)), Wrap360(glm::degrees(yaw)), Wrap360(glm::degrees(roll))};
}

Quat LookRotation(const Vec3& direction, const Vec3& up) {
    float len = glm::length(direction);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 f = direction / len;
    Vec3 u = up;
    if (std::abs(glm::dot(f, glm::normalize(up))) > 0.9999f) u = std::abs(f.y) < 0.9f ? Axis::Up : Vec3(0, 0, 1);
    // Build a basis whose -Z is f.
    Vec3 back = -f;
    Vec3 right = glm::normalize(glm::cross(u, back));
    Vec3 realUp = glm::cross(back, right);
    glm::mat3 basis(right, realUp, back);
    return glm::normalize(glm::quat_cast(basis));
}

}  // namespace tiptoe
