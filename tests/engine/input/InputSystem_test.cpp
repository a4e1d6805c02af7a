// Virtual axes, buttons and keys fed by device events, frame by frame (no window: events are queued as
// the host's SDL backend queues them).
#include "engine/input/InputSystem.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/input/KeyCode.h"

namespace tiptoe {
namespace {

// Drives an input system inside a world and reads its virtual axes, buttons and keys back. The
// usual path is to queue device events, run a frame that applies them, then check the state, so
// the order of these calls matters. Scripted axes, source buttons and axis deltas can be read
// without a frame in between. Down and up edges and relative mouse motion last for one frame,
// while held keys, sticks and scripted values persist until released or cleared. The last tests
// cover a world with no input installed and key codes loaded from scene files.
class InputTest : public ::testing::Test {
protected:
    InputTest() : input(InstallInput(world)) {}
    void Frame() { world.Frame(1.0f / 60.0f); }

    // Must stay declared before input: members initialise in declaration order, and the
    // constructor passes world to InstallInput to get the reference.
    World world;
    InputSystem& input;
};

// One frame's reading of a button. The three are not exclusive: a press and release inside one
// frame set all of them, while a plain hold sets held alone.
struct ButtonFrame {
    bool down, held, up;
};

// Compares all three readings at once. The frame number is counted by the calling test and only
// labels a failure.
void ExpectButton(const InputSystem& input, const char* name, ButtonFrame expected, int frame) {
    EXPECT_EQ(input.GetButtonDown(name), expected.down) << name << " frame " << frame;
    EXPECT_EQ(input.GetButton(name), expected.held) << name << " frame " << frame;
    EXPECT_EQ(input.GetButtonUp(name), expected.up) << name << " frame " << frame;
}

TEST_F(InputTest, EventsApplyAtTheNextFrame) {
    input.QueueKey(KeyCode::Space, true);
    EXPECT_FALSE(input.GetKey(KeyCode::Space));
    EXPECT_FALSE(input.GetButton("Jump"));
    Frame();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(input.GetButtonDown("Jump"));
}

// One PressButton call is enough to hold: frame 2 still reads held although nothing was called
// again, and the state ends only with ReleaseButton. Each edge shows for a single frame.
TEST_F(InputTest, ScriptedButtonGoesDownHeldAndUpOverFrames) {
    input.PressButton("Fire1");
    Frame();
    ExpectButton(input, "Fire1", {true, true, false}, 1);
    Frame();
    ExpectButton(input, "Fire1", {false, true, false}, 2);
    input.ReleaseButton("Fire1");
    Frame();
    ExpectButton(input, "Fire1", {false, false, true}, 3);
    Frame();
    ExpectButton(input, "Fire1", {false, false, false}, 4);
}

// Both events land in the same frame, so a final state alone would read as never pressed. Held is
// true for that frame too, so code that polls once a frame still notices a quick tap.
TEST_F(InputTest, TapWithinOneFrameIsSeenDownAndUp) {
    input.QueueKey(KeyCode::Space, true);
    input.QueueKey(KeyCode::Space, false);
    Frame();
    ExpectButton(input, "Jump", {true, true, true}, 1);
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(input.GetKeyUp(KeyCode::Space));
    Frame();
    ExpectButton(input, "Jump", {false, false, false}, 2);
}

// A button's edges come from the combined state of its devices. The gamepad's press in frame 2
// gives no second down, the key's release in frame 3 gives no up, and the up arrives in frame 4
// when the last holder lets go.
TEST_F(InputTest, TwoDevicesHoldingOneButtonReleaseItTogether) {
    input.QueueKey(KeyCode::Space, true);
    Frame();
    input.QueueGamepadButton(GamepadButton::A, true);
    Frame();
    EXPECT_FALSE(input.GetButtonDown("Jump"));  // already held by the key
    input.QueueKey(KeyCode::Space, false);
    Frame();
    ExpectButton(input, "Jump", {false, true, false}, 3);
    input.QueueGamepadButton(GamepadButton::A, false);
    Frame();
    ExpectButton(input, "Jump", {false, false, true}, 4);
}

TEST_F(InputTest, KeyboardMovementAxes) {
    struct Case {
        std::vector<KeyCode> keys;
        float horizontal, vertical;
    };
    const Case cases[] = {
        {{KeyCode::W}, 0, 1},
        {{KeyCode::S, KeyCode::D}, 1, -1},
        {{KeyCode::A, KeyCode::LeftArrow}, -1, 0},  // two keys for one direction do not add up
        {{KeyCode::A, KeyCode::D}, 0, 0},
        {{KeyCode::UpArrow, KeyCode::RightArrow}, 1, 1},
    };
    // Each case releases its keys and runs a frame, so the next starts from zero. The exact
    // comparisons also pin that a key moves its axis fully within one frame, with no ramp up or
    // down.
    for (const Case& c : cases) {
        for (KeyCode k : c.keys) input.QueueKey(k, true);
        Frame();
        EXPECT_EQ(input.GetAxis("Horizontal"), c.horizontal);
        EXPECT_EQ(input.GetAxis("Vertical"), c.vertical);
        for (KeyCode k : c.keys) input.QueueKey(k, false);
        Frame();
        EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
        EXPECT_EQ(input.GetAxis("Vertical"), 0.0f);
    }
}

TEST_F(InputTest, MouseButtonsAreKeysAndFireButtons) {
    input.QueueMouseButton(MouseButton::Right, true, Vec2(10, 10));
    Frame();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Mouse1));  // the zoom key, number 324
    EXPECT_EQ(static_cast<int>(KeyCode::Mouse1), 324);
    EXPECT_TRUE(input.GetButtonDown("Fire2"));
    // The left button is a key of its own (the game's context buttons), not a crouch.
    input.QueueMouseButton(MouseButton::Left, true, Vec2(10, 10));
    Frame();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Mouse0));
    EXPECT_FALSE(input.GetButton("Fire1"));
    EXPECT_EQ(input.MousePosition(), Vec2(10, 10));
    // Each key needs its own release and frame before the next: while one still held Fire1,
    // pressing another would give no new down edge.
    for (KeyCode crouch : {KeyCode::C, KeyCode::LeftControl, KeyCode::RightControl}) {
        input.QueueKey(crouch, true);
        Frame();
        EXPECT_TRUE(input.GetButtonDown("Fire1")) << KeyCodeName(crouch);
        input.QueueKey(crouch, false);
        Frame();
    }
}

// Hears the input subsystem's pointer events, as the interface does.
struct PointerRecorder {
    // The listener captures this, so a recorder has to stay at the address where it was built.
    explicit PointerRecorder(InputSystem& input)
        : listening(input.Pointers().Connect([this](const PointerEvent& e) { events.push_back(e); })) {}
    // Declared before the subscription, so it is destroyed after it: the listener is disconnected
    // while the vector it writes to still exists.
    std::vector<PointerEvent> events;
    Subscription listening;
};

TEST_F(InputTest, MousePressesReachTheInterfaceAndAreNoFire1) {
    PointerRecorder ui(input);
    input.QueueMouseButton(MouseButton::Left, true, Vec2(100, 50));
    input.QueueMouseMotion(Vec2(120, 50), Vec2(20, 0));
    input.QueueMouseButton(MouseButton::Left, false, Vec2(120, 50));
    // A single frame delivers all three queued events in the order they were queued. The motion
    // counts as a drag because it sits between the press and the release.
    Frame();
    EXPECT_FALSE(input.GetButton("Fire1"));
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Mouse0));
    ASSERT_EQ(ui.events.size(), 3u);
    EXPECT_EQ(ui.events[0].phase, PointerEvent::Phase::Down);
    EXPECT_EQ(ui.events[0].pointer, PointerEvent::kMousePointer);
    EXPECT_EQ(ui.events[1].phase, PointerEvent::Phase::Move);
    EXPECT_EQ(ui.events[2].phase, PointerEvent::Phase::Up);
    EXPECT_EQ(ui.events[2].position, Vec2(120, 50));
    // Mouse motion with no button held is not a drag.
    input.QueueMouseMotion(Vec2(130, 50), Vec2(10, 0));
    Frame();
    EXPECT_EQ(ui.events.size(), 3u);

    // A click is the Mouse0 key for the game too, never a crouch.
    input.QueueMouseButton(MouseButton::Left, true, Vec2(5, 5));
    Frame();
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Mouse0));
    EXPECT_FALSE(input.GetButton("Fire1"));
}

// Touches and injected pointers arrive in one common order and keep their own pointer ids, 42 and
// 3, so a listener can tell simultaneous pointers apart.
TEST_F(InputTest, TouchesAndInjectedPointersGoToTheInterface) {
    PointerRecorder ui(input);
    input.QueueTouch(42, PointerEvent::Phase::Down, Vec2(300, 400));
    input.InjectPointerDown(Vec2(10, 20), 3);
    input.InjectPointerUp(Vec2(10, 20), 3);
    Frame();
    ASSERT_EQ(ui.events.size(), 3u);
    EXPECT_EQ(ui.events[0].pointer, 42);
    EXPECT_EQ(ui.events[1].pointer, 3);
    EXPECT_EQ(ui.events[2].phase, PointerEvent::Phase::Up);
    EXPECT_FALSE(input.GetButton("Fire1"));  // touches never fire by themselves
}

TEST_F(InputTest, MouseLooksOnlyWhileTheCursorIsLocked) {
    input.QueueMouseMotion(Vec2(50, 50), Vec2(30, -20));
    Frame();
    EXPECT_EQ(input.GetAxis("Mouse X"), 0.0f);
    input.SetCursorLocked(true);
    // The position stays the same in both events, so the axes can only come from the relative
    // motion. Deltas within a frame add up: 30 + 10 gives 40 across, and -20 + 0, with its sign
    // turned, gives 20 up.
    input.QueueMouseMotion(Vec2(50, 50), Vec2(30, -20));
    input.QueueMouseMotion(Vec2(50, 50), Vec2(10, 0));
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 40 * input.mouseSensitivity);
    // Moving the mouse up (screen y decreasing) looks up: positive.
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), 20 * input.mouseSensitivity);
    Frame();
    EXPECT_EQ(input.GetAxis("Mouse X"), 0.0f);  // motion counts for its own frame only
}

TEST_F(InputTest, GamepadSticksHaveADeadZoneAndLookScalesWithFrameTime) {
    input.QueueGamepadConnected(true);
    input.QueueGamepadAxis(GamepadAxis::LeftX, 0.1f);
    input.QueueGamepadAxis(GamepadAxis::LeftY, -1.0f);  // pushed forward: devices report negative y
    // The range beyond the dead zone is stretched back to a full 0 to 1: (0.6 - 0.2) / (1 - 0.2) =
    // 0.5. The 0.1 on the left stick falls inside the zone and reads exactly zero.
    input.QueueGamepadAxis(GamepadAxis::RightX, 0.6f);
    Frame();
    EXPECT_TRUE(input.GamepadConnected());
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Vertical"), 1.0f);
    float look60 = input.GetAxis("Mouse X");
    EXPECT_FLOAT_EQ(look60, 0.5f * input.gamepadLookSpeed / 60.0f);  // 0.6 past a 0.2 dead zone is half way
    // No new stick event is queued: the axis keeps its last position. A frame twice as long gives
    // twice the look, so the turn per second does not depend on the frame rate.
    world.Frame(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 2.0f * look60);

    input.QueueGamepadButton(GamepadButton::X, true);
    Frame();
    EXPECT_TRUE(input.GetButtonDown("Fire1"));
    EXPECT_TRUE(input.GetKey(static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + 2)));  // X is button 2
    // Pulling the gamepad out lets go of what it held.
    input.QueueGamepadConnected(false);
    // No release of X and no centring of the stick was queued; the disconnect alone produces the
    // up edge and the zero axis.
    Frame();
    EXPECT_TRUE(input.GetButtonUp("Fire1"));
    EXPECT_EQ(input.GetAxis("Vertical"), 0.0f);
    EXPECT_FALSE(input.GamepadConnected());
}

TEST_F(InputTest, LastDeviceFollowsWhatThePlayerTouchedLast) {
    // Builds the key code of gamepad button n by its offset from JoystickButton0.
    const auto jb = [](int n) { return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + n); };
    EXPECT_EQ(input.LastDevice(), InputDevice::KeyboardMouse);
    // Each step queues one thing and names the device it leaves as the last one used.
    struct Step {
        const char* what;
        std::function<void()> queue;
        InputDevice after;
    };
    // The steps run in sequence on one input system, so their order carries meaning. A row that
    // must not change the device, such as the stick inside the dead zone, expects whatever the row
    // before it left.
    const Step steps[] = {
        {"finger", [&] { input.QueueTouch(3, PointerEvent::Phase::Down, {10, 10}); }, InputDevice::Touch},
        {"stick inside the dead zone", [&] { input.QueueGamepadAxis(GamepadAxis::LeftX, 0.1f); }, InputDevice::Touch},
        {"gamepad connected", [&] { input.QueueGamepadConnected(true); }, InputDevice::Touch},
        {"stick pushed", [&] { input.QueueGamepadAxis(GamepadAxis::RightY, -0.7f); }, InputDevice::Gamepad},
        {"key", [&] { input.QueueKey(KeyCode::E, true); }, InputDevice::KeyboardMouse},
        {"pad button", [&] { input.QueueGamepadButton(GamepadButton::Y, true); }, InputDevice::Gamepad},
        {"mouse moved", [&] { input.QueueMouseMotion({5, 5}, {1, 0}); }, InputDevice::KeyboardMouse},
        {"pad button typed as a key", [&] { input.QueueKey(jb(3), true); }, InputDevice::Gamepad},
        {"its release", [&] { input.QueueKey(jb(3), false); }, InputDevice::Gamepad},
        {"mouse button", [&] { input.QueueMouseButton(MouseButton::Right, true, {5, 5}); }, InputDevice::KeyboardMouse},
        {"injected tap", [&] { input.InjectPointerDown({20, 20}); }, InputDevice::Touch},
        {"scripted button", [&] { input.PressButton("Jump"); }, InputDevice::Touch},
        {"scripted axis", [&] { input.SetAxis("Vertical", 1.0f); }, InputDevice::Touch},
    };
    for (const Step& step : steps) {
        step.queue();
        Frame();
        EXPECT_EQ(input.LastDevice(), step.after) << step.what;
    }
}

// The override wins over the held D key, which alone would give 1. Clearing it brings that 1 back
// without another frame, since the key is still down.
TEST_F(InputTest, SetAxisOverridesDevicesUntilCleared) {
    input.QueueKey(KeyCode::D, true);
    input.SetAxis("Horizontal", -0.25f);
    Frame();
    EXPECT_EQ(input.GetAxis("Horizontal"), -0.25f);
    input.ClearAxis("Horizontal");
    EXPECT_EQ(input.GetAxis("Horizontal"), 1.0f);
    input.SetAxis("Mouse X", 3.0f);  // look axes are not clamped
    EXPECT_EQ(input.GetAxis("Mouse X"), 3.0f);
}

TEST_F(InputTest, SourcesAddUpAndClampForMovement) {
    // The source's 0.7 and the key's 1 sum to 1.7, which the movement axis clamps to 1.
    input.SetSourceAxis(1, "Horizontal", 0.7f);
    input.QueueKey(KeyCode::D, true);
    Frame();
    EXPECT_EQ(input.GetAxis("Horizontal"), 1.0f);
    input.SetSourceButton(1, "Jump", true);
    EXPECT_TRUE(input.GetButtonDown("Jump"));
    // Drops all that source 1 contributed, its 0.7 on the axis as well as its button. That is why
    // releasing D below brings the axis to exactly zero.
    input.ClearSource(1);
    EXPECT_TRUE(input.GetButtonUp("Jump"));
    input.QueueKey(KeyCode::D, false);
    Frame();
    EXPECT_EQ(input.GetAxis("Horizontal"), 0.0f);
    // Deltas accumulate within the frame, 0.5 + 0.25 = 0.75, and are gone after the next one,
    // unlike a source's axis, which stays until cleared.
    input.AddAxisDelta("Mouse X", 0.5f);
    input.AddAxisDelta("Mouse X", 0.25f);
    EXPECT_EQ(input.GetAxis("Mouse X"), 0.75f);
    Frame();
    EXPECT_EQ(input.GetAxis("Mouse X"), 0.0f);
}

// Game code can read input without checking that it was installed. Installing twice returns the
// existing system, so references taken earlier still point to the one in use.
TEST(InputReading, WorldWithoutInputReadsIdle) {
    World world;
    EXPECT_EQ(GetInput(world).GetAxis("Horizontal"), 0.0f);
    EXPECT_FALSE(GetInput(world).GetButton("Jump"));
    InputSystem& input = InstallInput(world);
    EXPECT_EQ(&GetInput(world), &input);
    EXPECT_EQ(&InstallInput(world), &input);
}

// ---------------------------------------------------------------- key codes in scene files

class KeyHolder : public Component {
public:
    // Ties the field name used in scene files to the member, which is how loading a scene can fill
    // in the key code.
    static void Register(TypeBuilder<KeyHolder>& type) { type.Field("zoomKey", &KeyHolder::zoomKey); }
    KeyCode zoomKey = KeyCode::None;
};

TEST(KeyCodes, NamesRoundTripAndSceneFilesTakeNumbersOrNames) {
    for (KeyCode k : {KeyCode::Space, KeyCode::LeftShift, KeyCode::Mouse1, KeyCode::A, KeyCode::Alpha7,
                      KeyCode::F11, KeyCode::Keypad3, KeyCode::UpArrow, static_cast<KeyCode>(333)}) {
        auto back = KeyCodeFromName(KeyCodeName(k));
        ASSERT_TRUE(back) << KeyCodeName(k);
        EXPECT_EQ(*back, k);
    }
    // Names are matched without regard to case, while unknown names and function keys out of range
    // give an empty result, not a default key.
    EXPECT_EQ(KeyCodeFromName("leftcontrol"), KeyCode::LeftControl);
    EXPECT_FALSE(KeyCodeFromName("Hyperspace"));
    EXPECT_FALSE(KeyCodeFromName("F99"));

    // The type has to be registered before a scene that names it is loaded. The registry is
    // global, so the entry outlives this test's world.
    TypeRegistry::Global().Register<KeyHolder>("KeyHolder");
    World world;
    std::string error;
    auto doc = ParseScene("keys.json", R"({"objects": [
        {"name": "N", "components": [{"type": "KeyHolder", "fields": {"zoomKey": 324}}]},
        {"name": "S", "components": [{"type": "KeyHolder", "fields": {"zoomKey": "LeftShift"}}]}]})",
                          error);
    ASSERT_TRUE(doc) << error;
    std::vector<std::string> errors;
    ASSERT_TRUE(world.Scenes().LoadNow(*doc, errors));
    EXPECT_EQ(world.Find("N")->GetComponent<KeyHolder>()->zoomKey, KeyCode::Mouse1);
    EXPECT_EQ(world.Find("S")->GetComponent<KeyHolder>()->zoomKey, KeyCode::LeftShift);

    auto bad = ParseScene("keys.json", R"({"objects": [
        {"name": "B", "components": [{"type": "KeyHolder", "fields": {"zoomKey": "Hyperspace"}}]}]})",
                          error);
    // An unknown key name does not stop the parse, because the text is only turned into a key code
    // when the scene is loaded. The failure therefore shows up in LoadNow.
    ASSERT_TRUE(bad);
    // Emptied so that errors[0] below surely belongs to this load.
    errors.clear();
    EXPECT_FALSE(world.Scenes().LoadNow(*bad, errors));
    ASSERT_FALSE(errors.empty());
    // The message has to name both the file and the offending value, so whoever edits the scene
    // can find the entry.
    EXPECT_NE(errors[0].find("keys.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("unknown key 'Hyperspace'"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace tiptoe
