#include "game/player/FirstPersonController.h"

#include "engine/platform/PlatformSettings.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "tests/game/support/PlayerRoom.h"

namespace tiptoe::testing {
namespace {

using ControllerTest = PlayerRoomTest;

TEST_F(ControllerTest, WithoutInputTheBodyStopsInOnePhysicsStepAndFallsUntouched) {
    struct Case {
        bool sprint;
        Vec3 velocity;
    };
    // Walking speed, sprint speed, and a fall with sideways drift.
    const Case cases[] = {{false, {5, 0, 0}}, {true, {0, 0, -7}}, {false, {4, -3, 3}}};
    for (const Case& c : cases) {
        // The falling case starts at height 6 so that it is still in the air when measured; the
        // others start at 1, the height of a standing body.
        Place({0, c.velocity.y < 0 ? 6.0f : 1.0f, 0}, {0, 0, -1});
        player->enableSprint = c.sprint;
        // This step applies the placement and the sprint mode before the velocity is forced, so
        // the next step's change answers that velocity alone. For {4, -3, 3} it must be {-4, 0,
        // -3}.
        Steps(1);
        body->SetVelocity(c.velocity);
        Steps(1);
        Vec3 change = player->LastVelocityChange();
        EXPECT_NEAR(change.x, -c.velocity.x, 1e-4f);
        EXPECT_NEAR(change.z, -c.velocity.z, 1e-4f);
        EXPECT_EQ(change.y, 0.0f) << "movement never touches the vertical velocity";
        EXPECT_NEAR(glm::length(Flat(body->Velocity())), 0.0f, 1e-3f);
        if (c.velocity.y < 0) {
            EXPECT_LT(body->Velocity().y, c.velocity.y) << "still falling, faster";
        }
    }
}

TEST_F(ControllerTest, OneStepChangesTheVelocityByAtMostTheLimitOnEachAxis) {
    // Flung back and sideways (a blast, a fall onto a slope), walking forward brakes him step by step.
    Place({0, 1, 0}, {0, 0, -1});
    Steps(1);
    body->SetVelocity({-25, 0, 25});
    input.SetAxis("Vertical", 1);
    Steps(1);
    Vec3 change = player->LastVelocityChange();
    EXPECT_NEAR(change.x, player->maxVelocityChange, 1e-4f);
    EXPECT_NEAR(change.z, -player->maxVelocityChange, 1e-4f);
}

TEST_F(ControllerTest, WalkingKeepsTheBodyAtItsHeightAndAtItsSpeed) {
    Place({0, 1, 0}, {0, 0, -1});
    // The body settles on the floor first; otherwise the small drop after placing would count as
    // height change from walking.
    Steps(10);
    const float y = PlayerPosition().y;
    input.SetAxis("Vertical", 1);
    float lowest = y, highest = y;
    for (int i = 0; i < 50; ++i) {
        Steps(1);
        EXPECT_EQ(player->LastVelocityChange().y, 0.0f);
        lowest = std::min(lowest, PlayerPosition().y);
        highest = std::max(highest, PlayerPosition().y);
    }
    EXPECT_NEAR(highest - lowest, 0.0f, 2e-3f) << "no vertical change from walking on a level floor";
    // The floor's friction takes a little off between the push and the end of the step.
    EXPECT_NEAR(glm::length(Flat(body->Velocity())), 5.0f, 0.15f);
    // Fifty steps at speed 5 cover 5 units, which makes a step 0.02 s. The body faces -z, so it
    // ends near z = -5.
    EXPECT_NEAR(PlayerPosition().z, -5.0f, 0.15f) << "forward is the way the body faces";

    // Sprint mode walks at sprint speed.
    player->EnableSprint();
    Steps(2);
    EXPECT_NEAR(glm::length(Flat(body->Velocity())), 7.0f, 0.15f);
}

TEST_F(ControllerTest, InTheAirOnlySidewaysInputCountsAsWalkingAndTheBobSettles) {
    Place({0, 1, 0}, {0, 0, -1});
    Steps(5);
    ASSERT_TRUE(player->IsGrounded());
    input.SetAxis("Vertical", 1);
    Steps(20);
    EXPECT_TRUE(player->IsWalking());
    EXPECT_NE(player->joint->GetTransform().LocalPosition(), Vec3(0, 0.7f, 0)) << "the head bobs";

    Place({0, 30, 0}, {0, 0, -1});
    // The drop starts high enough for sixty steps to end in the air, which also gives the head bob
    // time to ease back to its rest position.
    Steps(60);
    ASSERT_FALSE(player->IsGrounded());
    EXPECT_FALSE(player->IsWalking()) << "forward input in the air";
    EXPECT_NEAR(glm::distance(player->joint->GetTransform().LocalPosition(), Vec3(0, 0.7f, 0)), 0.0f, 1e-3f)
        << "the bob settles back to its rest";
    EXPECT_NEAR(body->Velocity().z, -5.0f, 1e-3f) << "the body still moves forward in the air";

    input.ClearAxis("Vertical");
    input.SetAxis("Horizontal", 1);
    Steps(1);
    EXPECT_TRUE(player->IsWalking()) << "sideways input in the air";
}

TEST_F(ControllerTest, SprintDrainsTheBarThenCoolsDownAndRefills) {
    player->EnableSprint();
    Place({0, 1, 10}, {0, 0, -1});
    input.SetAxis("Vertical", 1);
    Steps(1);
    ASSERT_TRUE(player->IsSprinting());
    auto* fill = Obj("Player/Hud/SprintBar/Fill");
    Seconds(2.5f);
    EXPECT_NEAR(player->SprintRemaining(), 2.5f, 0.05f);
    EXPECT_NEAR(fill->GetTransform().LocalScale().x, 0.5f, 0.01f) << "the fill shows what is left";
    EXPECT_GT(Obj("Player/Hud/SprintBar")->GetComponent<CanvasGroup>()->Alpha(), 0.99f) << "the bar shows";
    EXPECT_TRUE(Active("Player/Hud/SprintBar/Background") && Active("Player/Hud/SprintBar/Fill")) << "frame and fill";
    // Its size follows the screen (1280x720 here); the fill sits a pixel inside the frame on each side.
    const Vec2 frame = Obj("Player/Hud/SprintBar/Background")->GetComponent<RectTransform>()->sizeDelta;
    EXPECT_NEAR(frame.x, 1280 * player->sprintBarWidthPercent, 1e-3f);
    EXPECT_NEAR(frame.y, 720 * player->sprintBarHeightPercent, 1e-3f);
    const Vec2 inner = fill->GetComponent<RectTransform>()->sizeDelta;
    EXPECT_NEAR(inner.x, frame.x - 2, 1e-3f);
    EXPECT_NEAR(inner.y, frame.y - 2, 1e-3f);
    EXPECT_GT(player->playerCamera->fieldOfView, 79.0f) << "the view widens while sprinting";

    // Stopping does not end the sprint: the bar drains until it is empty.
    input.ClearAxis("Vertical");
    Seconds(2.5f);
    EXPECT_FALSE(player->IsSprinting());
    EXPECT_TRUE(player->IsSprintCooldown());
    Seconds(0.52f);
    EXPECT_FALSE(player->IsSprintCooldown()) << "the cooldown is half a second";
    EXPECT_GT(player->SprintRemaining(), 0.4f) << "the bar refills while not sprinting";
    for (int i = 0; i < 300 && player->SprintRemaining() < 5.0f; ++i) Steps(1);
    EXPECT_NEAR(player->SprintRemaining(), 5.0f, 1e-4f) << "up to full";

    // Full, and he is not sprinting: the bar fades out, 3 a second.
    Seconds(0.2f);
    EXPECT_NEAR(Obj("Player/Hud/SprintBar")->GetComponent<CanvasGroup>()->Alpha(), 1.0f - 3 * 0.2f, 0.01f);
}

TEST_F(ControllerTest, AFullBarHidesOnceHeStopsSprintingWhicheverModeHeIsIn) {
    // A second of sprint leaves the bar four-fifths full. Back in walk mode it refills and goes; left in
    // sprint mode, standing, it drains, cools down, refills and goes too.
    for (bool backToWalkMode : {true, false}) {
        SCOPED_TRACE(backToWalkMode ? "walk mode" : "sprint mode");
        if (!player->enableSprint) player->EnableSprint();
        Place({0, 1, 10}, {0, 0, -1});
        input.SetAxis("Vertical", 1);
        Seconds(1.0f);
        auto* bar = Obj("Player/Hud/SprintBar")->GetComponent<CanvasGroup>();
        ASSERT_GT(bar->Alpha(), 0.99f) << "the bar shows while he sprints";
        ASSERT_LT(player->SprintRemaining(), 4.1f);
        input.ClearAxis("Vertical");
        if (backToWalkMode) player->EnableSprint();
        Seconds(12.0f);
        EXPECT_NEAR(player->SprintRemaining(), 5.0f, 1e-4f) << "full again";
        EXPECT_NEAR(Obj("Player/Hud/SprintBar/Fill")->GetTransform().LocalScale().x, 1.0f, 1e-4f);
        EXPECT_LT(bar->Alpha(), 0.01f) << "a full bar hides";
    }
}

// A level that turns the sprint bar off shows neither its frame nor its fill, even while he sprints.
TEST_F(ControllerTest, WithTheSprintBarOffNeitherItsFrameNorItsFillShows) {
    Load("", R"(, "useSprintBar": false)");
    ASSERT_FALSE(player->useSprintBar);
    player->EnableSprint();
    Place({0, 1, 10}, {0, 0, -1});
    input.SetAxis("Vertical", 1);
    Seconds(1.0f);
    ASSERT_TRUE(player->IsSprinting());
    EXPECT_FALSE(Active("Player/Hud/SprintBar/Background"));
    EXPECT_FALSE(Active("Player/Hud/SprintBar/Fill"));
}

// A level that forbids sprinting (as Workout does) ends sprint mode, and allowing it again starts none.
TEST_F(ControllerTest, ForbiddingSprintEndsSprintModeAndAllowingItStartsNone) {
    player->EnableSprint();
    ASSERT_TRUE(player->enableSprint);
    player->SetCanSprint(false);
    EXPECT_FALSE(player->enableSprint);
    Place({0, 1, 10}, {0, 0, -1});
    input.SetAxis("Vertical", 1);
    Seconds(0.5f);
    EXPECT_FALSE(player->IsSprinting());
    player->SetCanSprint(true);
    EXPECT_FALSE(player->enableSprint);
}

// The view opens at the controller's own field of view, not the camera's, and stays there.
TEST_F(ControllerTest, TheViewOpensAtTheControllersFieldOfView) {
    Load("", R"(, "fov": 75)");
    EXPECT_NEAR(player->playerCamera->fieldOfView, 75.0f, 0.01f);
    Seconds(1.0f);
    EXPECT_NEAR(player->playerCamera->fieldOfView, 75.0f, 0.01f);
}

TEST_F(ControllerTest, CrouchingHalvesTheWalkingSpeedAndStandingRestoresIt) {
    Place({0, 1, 10}, {0, 0, -1});
    Steps(5);
    input.PressButton("Fire1");
    Steps(2);
    EXPECT_TRUE(player->IsCrouched());
    EXPECT_NEAR(player->GetTransform().LocalScale().y, 0.75f, 1e-6f);
    input.SetAxis("Vertical", 1);
    Seconds(0.5f);
    // Half of the walking speed 5. The button is still held here; letting it go is what makes the
    // player stand up.
    EXPECT_NEAR(glm::length(Flat(body->Velocity())), 2.5f, 0.15f);
    input.ReleaseButton("Fire1");
    Steps(2);
    EXPECT_FALSE(player->IsCrouched());
    // The field is checked beside the measured speed because an error in restoring it would add up
    // over repeated crouches.
    EXPECT_NEAR(player->walkSpeed, 5.0f, 1e-5f);
    EXPECT_NEAR(glm::length(Flat(body->Velocity())), 5.0f, 0.15f);
}

TEST_F(ControllerTest, JumpOnlyFromTheGround) {
    Place({0, 1, 0}, {0, 0, -1});
    Steps(10);
    ASSERT_TRUE(player->IsGrounded());
    input.PressButton("Jump");
    Steps(1);
    input.ReleaseButton("Jump");
    Steps(1);
    // The impulse gives 5 / 1 = 5 units per second upwards; the bound of 4 leaves room for what
    // gravity takes in these steps.
    EXPECT_GT(body->Velocity().y, 4.0f) << "an impulse of 5 on a body of 1 kg";
    Steps(10);
    EXPECT_FALSE(player->IsGrounded());
    const float rising = body->Velocity().y;
    input.PressButton("Jump");
    Steps(1);
    // Gravity keeps slowing the rise, so a lower speed means no second impulse was added.
    EXPECT_LT(body->Velocity().y, rising) << "the jump button does nothing in the air";
    input.ReleaseButton("Jump");
    Seconds(1.5f);
    EXPECT_TRUE(player->IsGrounded()) << "landed again";
    EXPECT_NEAR(PlayerPosition().y, 1.0f, 0.02f);
}

TEST_F(ControllerTest, WalksUpTheStairsToTheUpperFloor) {
    Place({6, 1, 3}, {0, 0, -1});
    input.SetAxis("Vertical", 1);
    Seconds(2.5f);
    // The upper floor lies at 2.4, and the body's position is 1.0 above the surface it stands on.
    EXPECT_NEAR(PlayerPosition().y, 2.4f + 1.0f, 0.05f) << "standing on the upper floor";
    EXPECT_LT(PlayerPosition().z, -4.0f);
    EXPECT_NEAR(player->GetTransform().Up().y, 1.0f, 1e-4f) << "upright all the way";
}

TEST_F(ControllerTest, LookTurnsTheBodyAndPitchesTheCameraWithinItsLimit) {
    Place({0, 1, 0}, {0, 0, -1});
    input.SetAxis("Mouse X", 10);  // 10 × sensitivity 2 = 20° to the right per frame
    Steps(1);
    input.ClearAxis("Mouse X");
    Vec3 forward = player->GetTransform().Forward();
    EXPECT_NEAR(forward.x, std::sin(glm::radians(20.0f)), 1e-3f) << "turned right";
    input.SetAxis("Mouse Y", 10);
    // Each step asks for 20°, so the limit is reached in the third and the other seven push
    // against it. Negative pitch is up.
    Steps(10);
    EXPECT_NEAR(player->Pitch(), -50.0f, 1e-4f) << "looking up stops at the limit";
    EXPECT_GT(player->playerCamera->GetTransform().Forward().y, 0.7f);
    player->invertCamera = true;
    // From -50 to 50 is 100°, exactly five steps of 20° with the direction inverted.
    Steps(5);
    EXPECT_NEAR(player->Pitch(), 50.0f, 1e-4f);

    // The player's settings: invert-Y flips the scene's choice back, look speed scales the turn.
    PlatformSettings::SetInvertY(true);
    PlatformSettings::SetLookSpeed(0.5f);
    Steps(1);
    EXPECT_NEAR(player->Pitch(), 40.0f, 1e-4f) << "10 × 2 × 0.5 = 10° back up";
    // These settings are static, so the inverted view and half look speed would otherwise reach
    // later tests.
    PlatformSettings::Reset();
}

// The shipped husband (holdToZoom) zooms while the zoom button is held, and the view widens back when
// it is let go.
TEST_F(ControllerTest, HoldToZoomZoomsWhileTheButtonIsHeld) {
    Load("", R"(, "holdToZoom": true)");
    input.PressButton("Fire2");
    Seconds(2.0f);
    EXPECT_TRUE(player->IsZoomed());
    EXPECT_NEAR(player->playerCamera->fieldOfView, 30.0f, 0.1f);
    input.ReleaseButton("Fire2");
    Seconds(2.0f);
    EXPECT_FALSE(player->IsZoomed());
    EXPECT_NEAR(player->playerCamera->fieldOfView, 60.0f, 0.1f);
}

TEST_F(ControllerTest, ZoomTogglesWithItsKeyButNotWhileSprinting) {
    Steps(1);
    input.SetKey(KeyCode::Mouse1, true);
    Steps(1);
    input.SetKey(KeyCode::Mouse1, false);
    // The view eases towards its target, so it needs time to get near 30. The zoom stays on after
    // the key is released and goes off with the next press.
    Seconds(2.0f);
    EXPECT_TRUE(player->IsZoomed());
    EXPECT_NEAR(player->playerCamera->fieldOfView, 30.0f, 0.1f);
    input.SetKey(KeyCode::Mouse1, true);
    Steps(1);
    input.SetKey(KeyCode::Mouse1, false);
    Seconds(2.0f);
    EXPECT_NEAR(player->playerCamera->fieldOfView, 60.0f, 0.1f);

    player->EnableSprint();
    input.SetAxis("Vertical", 1);
    // The player has to be sprinting already when the zoom key goes down, hence the steps with
    // forward input before it.
    Steps(2);
    input.SetKey(KeyCode::Mouse1, true);
    Steps(1);
    EXPECT_FALSE(player->IsZoomed()) << "the zoom key does nothing while sprinting";
}

}  // namespace
}  // namespace tiptoe::testing
