// The host's SDL backend: synthesised SDL events pumped into a real window reach the virtual input and
// the interface as a player's keys, mouse clicks, touches and gamepad would.
#include <gtest/gtest.h>

#include <SDL.h>

#include "support/XvfbDisplay.h"
#include "app/RealtimeHost.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace tiptoe {
namespace {

class HostEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testing::EnsureDisplay(why)) GTEST_SKIP() << why;
        RegisterEngineTypes(TypeRegistry::Global());
        std::string error;
        host = RealtimeHost::Create(world, HostOptions{}, error);
        ASSERT_TRUE(host) << error;
        std::vector<std::string> errors;
        ASSERT_TRUE(world.Scenes().LoadFileNow(world.Scenes().ContentRoot() / "scenes/demo.json", errors));
        Frame();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // whatever the window system sent on opening
    }
    void Frame() {
        ASSERT_TRUE(host->PumpEvents());
        world.Frame(1.0f / 60.0f);
        host->EndFrame();
    }
    void Key(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        e.key.windowID = host->GetWindow()->Id();
        SDL_PushEvent(&e);
    }
    void Mouse(Vec2 at, bool down, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.x = static_cast<int>(at.x);
        e.button.y = static_cast<int>(at.y);
        e.button.windowID = host->GetWindow()->Id();
        SDL_PushEvent(&e);
    }
    void Finger(Uint32 type, Vec2 at) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = 7;
        e.tfinger.x = at.x / 1280.0f;
        e.tfinger.y = at.y / 720.0f;
        SDL_PushEvent(&e);
    }

    World world;
    std::unique_ptr<RealtimeHost> host;
};

TEST_F(HostEventsTest, KeysDriveAxesAndButtons) {
    const InputSystem& input = host->Input();
    Key(SDLK_w, true);
    Key(SDLK_LEFT, true);
    Key(SDLK_SPACE, true);
    Frame();
    EXPECT_EQ(input.GetAxis("Vertical"), 1.0f);
    EXPECT_EQ(input.GetAxis("Horizontal"), -1.0f);
    EXPECT_TRUE(input.GetButtonDown("Jump"));
    EXPECT_TRUE(input.GetKeyDown(KeyCode::W));
    Frame();
    EXPECT_TRUE(input.GetButton("Jump"));
    EXPECT_FALSE(input.GetButtonDown("Jump"));
    Key(SDLK_SPACE, false);
    Key(SDLK_w, false);
    Key(SDLK_LEFT, false);
    Frame();
    EXPECT_TRUE(input.GetButtonUp("Jump"));
    EXPECT_EQ(input.GetAxis("Vertical"), 0.0f);
}

TEST_F(HostEventsTest, TheHusbandsKeysAndThePointerCapture) {
    InputSystem& input = host->Input();
    // C crouches (Fire1); E, F, Q and the digits are keys the game reads.
    for (SDL_Keycode key : {SDLK_c, SDLK_e, SDLK_f, SDLK_q, SDLK_1, SDLK_LSHIFT}) Key(key, true);
    Frame();
    EXPECT_TRUE(input.GetButtonDown("Fire1"));
    for (KeyCode key : {KeyCode::E, KeyCode::F, KeyCode::Q, KeyCode::Alpha1, KeyCode::LeftShift})
        EXPECT_TRUE(input.GetKeyDown(key)) << KeyCodeName(key);
    for (SDL_Keycode key : {SDLK_c, SDLK_e, SDLK_f, SDLK_q, SDLK_1, SDLK_LSHIFT}) Key(key, false);
    Frame();

    // While the game captures the pointer, the window is in relative mouse mode and motion looks;
    // released, the mouse points at the interface again and motion does not turn the view.
    auto motion = [&](int dx) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = 640;
        e.motion.y = 360;
        e.motion.xrel = dx;
        e.motion.windowID = host->GetWindow()->Id();
        SDL_PushEvent(&e);
    };
    input.SetCursorLocked(true);
    Frame();
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
    motion(30);
    Frame();
    EXPECT_GT(input.GetAxis("Mouse X"), 0.0f);
    // Esc gives the pointer back at once, before the game has opened its pause screen.
    Key(SDLK_ESCAPE, true);
    Frame();
    EXPECT_FALSE(input.CursorLocked());
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Escape));
    Key(SDLK_ESCAPE, false);
    Frame();
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    motion(30);
    Frame();
    EXPECT_EQ(input.GetAxis("Mouse X"), 0.0f);
}

TEST_F(HostEventsTest, ClickOnTheButtonPressesItAndIsNoFire1) {
    GameObject* button = world.Find("Canvas/Button");
    Vec2 at = host->Ui().ScreenCenter(*button);
    ASSERT_GT(at.x, 1000.0f);
    Mouse(at, true);
    Frame();
    EXPECT_FALSE(host->Input().GetButton("Fire1"));
    EXPECT_TRUE(host->Input().GetKey(KeyCode::Mouse0));
    Mouse(at, false);
    Frame();
    EXPECT_EQ(world.Find("Canvas/Status")->GetComponent<Text>()->text, "Button pressed!");

    // A click on the open view is the game's Mouse0 key (its context buttons), not Fire1 (crouch); the
    // right button is Fire2 and the zoom key.
    Mouse(Vec2(640, 300), true);
    Mouse(Vec2(640, 300), true, SDL_BUTTON_RIGHT);
    Frame();
    EXPECT_TRUE(host->Input().GetKeyDown(KeyCode::Mouse0));
    EXPECT_FALSE(host->Input().GetButton("Fire1"));
    EXPECT_TRUE(host->Input().GetButtonDown("Fire2"));
    EXPECT_TRUE(host->Input().GetKeyDown(KeyCode::Mouse1));
}

TEST_F(HostEventsTest, FingerOnTheJoystickMoves) {
    GameObject* stick = world.Find("Canvas/Joystick");
    Vec2 center = host->Ui().ScreenCenter(*stick);
    Finger(SDL_FINGERDOWN, center);
    Finger(SDL_FINGERMOTION, center + Vec2(200.0f, 0.0f));  // well past the stick's range
    Frame();
    EXPECT_NEAR(host->Input().GetAxis("Horizontal"), 1.0f, 1e-4f);
    EXPECT_NEAR(host->Input().GetAxis("Vertical"), 0.0f, 1e-4f);
    Finger(SDL_FINGERUP, center + Vec2(200.0f, 0.0f));
    Frame();
    EXPECT_EQ(host->Input().GetAxis("Horizontal"), 0.0f);
}

TEST_F(HostEventsTest, AltEnterTogglesFullscreenWithoutReachingTheGame) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = KMOD_LALT;
    SDL_PushEvent(&e);
    bool before = host->GetWindow()->Fullscreen();
    Frame();
    EXPECT_NE(host->GetWindow()->Fullscreen(), before);
    EXPECT_FALSE(host->Input().GetKeyDown(KeyCode::Return));
}

TEST_F(HostEventsTest, ClosingTheWindowEndsPumping) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_FALSE(host->PumpEvents());
}

}  // namespace
}  // namespace tiptoe
