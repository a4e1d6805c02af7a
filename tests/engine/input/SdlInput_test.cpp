// The SDL backend of the input module: SDL events pushed into SDL's queue reach the virtual input as a
// player's keys, mouse, fingers and window events would. No window is needed: SDL's event queue alone.
#include "engine/input/SdlInput.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"

namespace tiptoe {
namespace {

// Each test gets a fresh world, input system and SDL backend, but SDL's event queue belongs to the
// process and outlives them. Tests queue events with Key, Window or SDL_PushEvent, call Frame,
// then query the input.
class SdlInputTest : public ::testing::Test {
protected:
    // The flush drops whatever an earlier test or SDL's own start-up left queued, so a test sees
    // just the events it pushes.
    void SetUp() override {
        ASSERT_TRUE(sdl.Ok()) << error;
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // Pump must run before BeginFrame, so that queued events count in the frame that the next
    // checks look at. The size given is the screen that finger positions are scaled to.
    void Frame() {
        sdl.Pump(Vec2(1280, 720));
        input.BeginFrame(world);
    }
    static void Key(SDL_Keycode key, bool down, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    static void Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        SDL_PushEvent(&e);
    }

    World world;
    InputSystem input;
    std::string error;
    // Declared last because it is built from input and error, which must exist before it and
    // outlive it.
    SdlInput sdl{input, error};
};

TEST_F(SdlInputTest, TheKeyMapCoversLettersArrowsFunctionKeysAndTheKeypad) {
    const std::pair<SDL_Keycode, KeyCode> cases[] = {
        {SDLK_w, KeyCode::W},           {SDLK_SPACE, KeyCode::Space},     {SDLK_LEFT, KeyCode::LeftArrow},
        {SDLK_ESCAPE, KeyCode::Escape}, {SDLK_AC_BACK, KeyCode::Escape},  {SDLK_LSHIFT, KeyCode::LeftShift},
        {SDLK_F1, KeyCode::F1},         {SDLK_F12, KeyCode::F12},         {SDLK_KP_0, KeyCode::Keypad0},
        {SDLK_KP_9, KeyCode::Keypad9},  {SDLK_KP_ENTER, KeyCode::KeypadEnter}, {SDLK_VOLUMEUP, KeyCode::None},
    };
    for (auto [sdlKey, key] : cases) EXPECT_EQ(KeyFromSdl(sdlKey), key) << SDL_GetKeyName(sdlKey);
}

TEST_F(SdlInputTest, KeysDriveTheAxesAndFocusLossReleasesThem) {
    Key(SDLK_w, true);
    Key(SDLK_SPACE, true);
    Frame();
    EXPECT_EQ(input.GetAxis("Vertical"), 1.0f);
    EXPECT_TRUE(input.GetButtonDown("Jump"));
    EXPECT_TRUE(input.GetKey(KeyCode::W));
    // No key-up is pushed for either key, so the focus event alone has to release them.
    Window(SDL_WINDOWEVENT_FOCUS_LOST);
    Frame();
    EXPECT_FALSE(input.GetKey(KeyCode::W)) << "a key held while the window lost focus stays down";
    EXPECT_FALSE(input.GetKey(KeyCode::Space));
    EXPECT_FALSE(sdl.CloseRequested());
}

TEST_F(SdlInputTest, FullscreenKeysAndCloseAreReportedNotTyped) {
    Key(SDLK_F11, true);
    Frame();
    EXPECT_FALSE(input.GetKey(KeyCode::F11));
    EXPECT_TRUE(sdl.TakeFullscreenRequest());
    EXPECT_FALSE(sdl.TakeFullscreenRequest()) << "once per press";
    Key(SDLK_RETURN, true, KMOD_LALT);
    Frame();
    EXPECT_TRUE(sdl.TakeFullscreenRequest());
    Window(SDL_WINDOWEVENT_CLOSE);
    Frame();
    EXPECT_TRUE(sdl.CloseRequested());
}

TEST_F(SdlInputTest, MouseAndFingersArriveInScreenPixels) {
    struct Recorder {
        std::vector<PointerEvent> events;
    } recorder;
    Subscription listening = input.Pointers().Connect([&](const PointerEvent& event) { recorder.events.push_back(event); });
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 50;
    e.motion.xrel = 4;
    e.motion.yrel = -2;
    SDL_PushEvent(&e);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 3;
    f.tfinger.x = 0.5f;
    f.tfinger.y = 0.25f;
    SDL_PushEvent(&f);
    Frame();
    // The finger that went down after the motion has not moved the mouse position.
    EXPECT_EQ(input.MousePosition(), Vec2(100, 50));
    ASSERT_FALSE(recorder.events.empty());
    // The finger was pushed last, so its event is the last recorded. SDL gives fingers as
    // fractions of the window: 0.5 * 1280 = 640 and 0.25 * 720 = 180.
    const PointerEvent& touch = recorder.events.back();
    EXPECT_EQ(touch.phase, PointerEvent::Phase::Down);
    EXPECT_EQ(touch.position, Vec2(640, 180));
}

}  // namespace
}  // namespace tiptoe
