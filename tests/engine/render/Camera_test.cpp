// Cameras without a window: which one is the main camera, and where they look.
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace tiptoe {
namespace {

TEST(Camera, MainIsTheTaggedOneElseTheFirstDrawingToTheScreen) {
    World world;
    EXPECT_EQ(Camera::Main(world), nullptr);
    Camera* wife = world.CreateObject("WifeCamera")->AddComponent<Camera>();
    wife->targetTexture = "wifeView";
    Camera* cut = world.CreateObject("CutScene")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(world), cut);  // the target-texture camera never is
    GameObject* playerObject = world.CreateObject("Player");
    playerObject->SetTag("MainCamera");
    Camera* player = playerObject->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(world), player);
    playerObject->SetActive(false);
    EXPECT_EQ(Camera::Main(world), cut);
    // Another world's cameras are not this one's.
    World other;
    EXPECT_EQ(Camera::Main(other), nullptr);
}

TEST(Camera, LooksAlongItsForwardAxis) {
    World world;
    Camera* cam = world.CreateObject("Eye")->AddComponent<Camera>();
    cam->GetTransform().SetPosition(Vec3(0, 2, 5));
    cam->GetTransform().LookAt(Vec3(0, 2, -10));
    Mat4 viewProj = cam->ProjectionMatrix(16.0f / 9.0f) * cam->ViewMatrix();
    Vec4 ahead = viewProj * Vec4(0, 2, 0, 1);
    Vec4 behind = viewProj * Vec4(0, 2, 10, 1);
    EXPECT_GT(ahead.w, 0.0f);
    EXPECT_NEAR(ahead.x / ahead.w, 0.0f, 1e-5f);  // straight ahead is the picture's centre
    EXPECT_LT(behind.w, 0.0f);
    // A wider field of view puts the same point nearer the centre.
    Vec4 side = viewProj * Vec4(1, 2, 0, 1);
    cam->fieldOfView = 90.0f;
    Vec4 wide = cam->ProjectionMatrix(16.0f / 9.0f) * cam->ViewMatrix() * Vec4(1, 2, 0, 1);
    EXPECT_LT(wide.x / wide.w, side.x / side.w);
}

}  // namespace
}  // namespace tiptoe
