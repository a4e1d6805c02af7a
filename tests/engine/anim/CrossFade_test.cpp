// Cross-fades: a transition with a duration (or CrossFade from code) blends from the pose the new
// state found to its clip's pose; rotations take the short way; without one the pose snaps.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace tiptoe {
namespace {

// Checks how an Animator carries a child object's transform from one state's pose to another's.
// The fixture parses a controller from JSON and puts it on a body whose arm has two constant
// poses, so a value between them comes from a fade and not from a moving clip. The fade tests ask
// for a change by trigger or by CrossFade, step the world in hundredths of a second, and then read
// the arm's position and yaw. The last test only checks that parsing fails.
constexpr float kFrame = 1.0f / 100.0f;

class CrossFadeTest : public ::testing::Test {
protected:
    // Members initialise in this order: the system and both objects are built from the world, and
    // the arm needs the body as its parent.
    World world;
    AnimationSystem& system = InstallAnimation(world);
    GameObject* body = world.CreateObject("Body");
    GameObject* arm = world.CreateObject("Arm", body);
    Animator* animator = nullptr;

    /// "Stand" holds the arm at x 0, turned 0; "Reach" at x 10, turned 90 about Y (and 350 about X).
    void Make(const std::string& duration) {
        // The duration text is spliced inside the first transition's braces, so it must be empty
        // or start with a comma to keep the JSON valid.
        std::string error;
        auto controller = AnimatorController::Parse(nlohmann::json::parse(R"({
            "parameters": {"Reach": "trigger", "Stand": "trigger"},
            "states": [{"name": "Stand", "clip": "Stand"}, {"name": "Reach", "clip": "Reach"}],
            "transitions": [{"from": "any", "to": "Reach", "trigger": "Reach")" + duration + R"(},
                            {"from": "any", "to": "Stand", "trigger": "Stand"}],
            "clips": {
              "Stand": {"length": 1, "loop": true, "tracks": [
                {"path": "Arm", "property": "position", "keys": [[0, [0, 0, 0]], [1, [0, 0, 0]]]},
                {"path": "Arm", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 0, 0]]]}]},
              "Reach": {"length": 1, "loop": true, "tracks": [
                {"path": "Arm", "property": "position", "keys": [[0, [10, 0, 0]], [1, [10, 0, 0]]]},
                {"path": "Arm", "property": "rotation", "keys": [[0, [350, 90, 0]], [1, [350, 90, 0]]]}]}}})"),
                                                        error);
        ASSERT_TRUE(controller) << error;
        animator = body->AddComponent<Animator>();
        animator->SetController(controller);
        world.Frame(kFrame);
    }
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest frame: 0.25 s gives 25 frames, and a quotient a hair
        // under 30 still gives 30 instead of being cut to 29.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) world.Frame(kFrame);
    }
    float X() const { return arm->GetTransform().LocalPosition().x; }
    float Yaw() const {
        // Yaw is read from where the arm points, not from Euler angles; f.y is ignored, so the
        // clip's tilt about X is left out.
        Vec3 f = arm->GetTransform().LocalRotation() * Axis::Forward;
        return glm::degrees(std::atan2(-f.x, -f.z));
    }
};

TEST_F(CrossFadeTest, ATransitionWithADurationBlendsFromTheFoundPose) {
    Make(R"(, "duration": 0.5)");
    EXPECT_EQ(X(), 0.0f);
    animator->SetTrigger("Reach");
    world.Frame(kFrame);
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_LT(X(), 0.1f) << "no jump when the fade begins";
    Run(0.25f);
    EXPECT_NEAR(X(), 5.0f, 0.5f) << "halfway";
    EXPECT_NEAR(Yaw(), 45.0f, 5.0f) << "turning the short way, halfway";
    // By now 55 frames have followed the one that began the fade, more than the 50 that 0.5 s
    // takes.
    Run(0.3f);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_FLOAT_EQ(X(), 10.0f);
    EXPECT_NEAR(std::abs(Yaw()), 90.0f, 0.01f);

    // A transition without a duration snaps.
    animator->SetTrigger("Stand");
    world.Frame(kFrame);
    EXPECT_EQ(X(), 0.0f);
    EXPECT_FALSE(animator->IsInTransition());
}

TEST_F(CrossFadeTest, CrossFadeFromCodeAndAFadeInterruptedMidway) {
    Make("");
    animator->CrossFade("Reach", 1.0f);
    Run(0.5f);
    const float midway = X();
    EXPECT_GT(midway, 3.0f);
    EXPECT_LT(midway, 7.0f);
    animator->CrossFade("Stand", 1.0f);
    world.Frame(kFrame);
    // Staying within 0.2 rules out a jump to either clip's pose, since midway is at least 3 units
    // from both 0 and 10.
    EXPECT_NEAR(X(), midway, 0.2f) << "the new fade starts where the old one was";
    Run(1.1f);
    EXPECT_EQ(X(), 0.0f);
    animator->CrossFade("Stand", 1.0f);
    world.Frame(kFrame);
    EXPECT_FALSE(animator->IsInTransition()) << "the state playing keeps playing";
}

TEST_F(CrossFadeTest, ANegativeDurationIsRefusedWithItsPlace) {
    std::string error;
    auto controller = AnimatorController::Parse(nlohmann::json::parse(R"({
        "parameters": {"Go": "trigger"}, "states": [{"name": "A"}, {"name": "B"}],
        "transitions": [{"from": "A", "to": "B", "trigger": "Go", "duration": -1}]})"), error);
    EXPECT_FALSE(controller);
    // The error must hold the path to the bad value, with transitions counted from 0.
    EXPECT_NE(error.find("/transitions/0/duration"), std::string::npos) << error;
}

}  // namespace
}  // namespace tiptoe
