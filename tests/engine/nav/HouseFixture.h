#pragma once
// Two storeys joined by a ramp or a flight of steps, built from static box colliders.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace tiptoe::test {

enum class Climb { None, Ramp, Steps };

class HouseTest : public ::testing::Test {
protected:
    bool registered =
        (RegisterPhysicsTypes(TypeRegistry::Global()), RegisterNavTypes(TypeRegistry::Global()), true);
    World world;
    NavigationSystem& navigation = InstallNavigation(world);

    // Ground floor: x -10..10, z -5..5, top at 0. Upper floor: x 2..10, top at 3. The climb runs
    // along x at z 2.5..4.5 and arrives at the upper floor's edge (x = 2).
    static constexpr Vec3 kDownstairs{-5, 0, -3};
    static constexpr Vec3 kUpstairs{6, 3, 0};

    GameObject* Block(const std::string& name, Vec3 center, Vec3 size, Vec3 euler = Vec3(0.0f)) {
        GameObject* o = world.CreateObject(name);
        o->GetTransform().SetPosition(center);
        o->GetTransform().SetEulerAngles(euler);
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }
    void BuildHouse(Climb climb) {
        Block("Ground", {0, -0.25f, 0}, {20, 0.5f, 10});
        Block("Upper", {6, 2.85f, 0}, {8, 0.3f, 10});
        if (climb == Climb::Ramp) {
            const float angle = std::atan2(3.0f, 10.0f);
            const float length = std::sqrt(109.0f) + 0.4f;
            Vec3 center = Vec3(-3, 1.5f, 3.5f) - 0.1f * Vec3(-std::sin(angle), std::cos(angle), 0);
            Block("Ramp", center, {length, 0.2f, 2}, {0, 0, angle * 180 / std::numbers::pi_v<float>});
        } else if (climb == Climb::Steps) {
            for (int i = 0; i < 15; ++i) {
                float top = 0.2f * (i + 1);
                float x = 2.0f - 0.35f * (14 - i) - 0.175f;
                Block("Step" + std::to_string(i), {x, top / 2, 3.5f}, {0.35f, top, 2});
            }
        }
    }
    bool Bake(NavMeshBuildSettings settings = {}) {
        NavMeshBakeReport report;
        return navigation.Bake(settings, {}, report);
    }
};

}  // namespace tiptoe::test
