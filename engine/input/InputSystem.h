#pragma once
// Virtual input: axes "Horizontal", "Vertical", "Mouse X", "Mouse Y" and buttons "Jump", "Fire1",
// "Fire2" (down, held and up per frame), and keys read directly by code.
//
// Device events (the host's SDL backend, tests and the script driver queue them) are applied at the
// start of the next frame, in BeginFrame, so every frame sees one consistent state. Pointer events
// (mouse left button and touches) are raised on Pointers(), which the interface listens to. The
// on-screen controls feed axes and buttons as sources while they run.
//
// Bindings: WASD and the arrows move; Space is Jump; C and the control keys are Fire1; left alt and the
// right mouse button are Fire2; the left mouse button is a key only (Mouse0: the game's context buttons). Mouse motion is the look (Mouse X/Y) while the cursor is
// locked. Gamepad: left stick and d-pad move, right stick looks, A Jump, X Fire1, B Fire2, Start Escape.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Signal.h"
#include "engine/core/World.h"
#include "engine/input/KeyCode.h"

namespace tiptoe {

enum class MouseButton { Left, Right, Middle };
/// In SDL's game controller order.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };
enum class GamepadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

/// The kinds of device a player plays with (for naming the right key or button to him).
enum class InputDevice { KeyboardMouse, Gamepad, Touch };

/// A press, drag or release of the mouse's left button or of a finger.
struct PointerEvent {
    enum class Phase { Down, Move, Up };
    Phase phase = Phase::Down;
    /// The mouse is kMousePointer; fingers and injected pointers have their own numbers.
    int64_t pointer = 0;
    /// Window position in screen coordinates, origin at the top left.
    Vec2 position{0.0f};
    static constexpr int64_t kMousePointer = -1;
};

class InputSystem : public Subsystem {
public:
    InputSystem() = default;

    // ---- reading (game code) ----
    /// Current value of a virtual axis; movement axes stay within -1..1, look axes are this frame's motion.
    float GetAxis(std::string_view name) const;
    /// Held this frame (or pressed and released within it).
    bool GetButton(std::string_view name) const;
    /// Went down this frame.
    bool GetButtonDown(std::string_view name) const;
    /// Went up this frame.
    bool GetButtonUp(std::string_view name) const;
    bool GetKey(KeyCode key) const;
    bool GetKeyDown(KeyCode key) const;
    bool GetKeyUp(KeyCode key) const;
    /// Last mouse position in window coordinates, origin top left.
    Vec2 MousePosition() const { return mousePosition_; }
    /// True while a gamepad is connected.
    bool GamepadConnected() const { return gamepadConnected_; }
    /// True once a finger has touched the screen (the touch-only controls show from then on).
    bool TouchSeen() const { return touchSeen_; }
    /// The device the player used last: keyboard and mouse until a finger, a gamepad button or a stick
    /// pushed past the dead zone says otherwise. The script driver's virtual axes and buttons leave it.
    InputDevice LastDevice() const { return lastDevice_; }

    // ---- devices (applied at the next BeginFrame) ----
    void QueueKey(KeyCode key, bool down);
    void QueueMouseButton(MouseButton button, bool down, Vec2 position);
    /// Mouse moved to `position`; `delta` is the relative motion in screen coordinates.
    void QueueMouseMotion(Vec2 position, Vec2 delta);
    void QueueTouch(int64_t finger, PointerEvent::Phase phase, Vec2 position);
    /// Stick or trigger value, -1..1 (sticks: +x right, +y down, as the device reports).
    void QueueGamepadAxis(GamepadAxis axis, float value);
    void QueueGamepadButton(GamepadButton button, bool down);
    void QueueGamepadConnected(bool connected);

    // ---- the script driver and tests ----
    /// Holds an axis at `value`, over every device, until ClearAxis.
    void SetAxis(std::string_view name, float value);
    void ClearAxis(std::string_view name);
    /// Presses a virtual button: down next frame, held until ReleaseButton, up the frame after that.
    void PressButton(std::string_view name);
    void ReleaseButton(std::string_view name);
    /// Presses or releases a key at the next frame (as if typed).
    void SetKey(KeyCode key, bool down) { QueueKey(key, down); }
    /// A touch at window coordinates (origin top left), handled at the next frame like a finger.
    void InjectPointerDown(Vec2 position, int64_t pointer = 0);
    void InjectPointerMove(Vec2 position, int64_t pointer = 0);
    void InjectPointerUp(Vec2 position, int64_t pointer = 0);

    // ---- on-screen controls (called by the interface while it handles pointers) ----
    /// A source's contribution to an axis (the joystick's Horizontal); 0 removes it.
    void SetSourceAxis(uint64_t source, std::string_view name, float value);
    /// Adds motion to an axis for this frame only (the look pad's Mouse X).
    void AddAxisDelta(std::string_view name, float delta);
    /// A source holds or lets go of a virtual button (an on-screen button).
    void SetSourceButton(uint64_t source, std::string_view name, bool held);
    /// Drops every axis value and button a source holds.
    void ClearSource(uint64_t source);
    /// Raised for each pointer event as the frame applies it (the interface routes it to its widgets).
    Signal<const PointerEvent&>::Sink Pointers() { return Signal<const PointerEvent&>::Sink(pointers_); }

    // ---- cursor ----
    /// While locked the mouse turns the view (Mouse X/Y) and does not point at the interface.
    void SetCursorLocked(bool locked) { cursorLocked_ = locked; }
    bool CursorLocked() const { return cursorLocked_; }

    /// Look axes per screen unit of mouse motion.
    float mouseSensitivity = 0.1f;
    /// Look axes per second at full right-stick deflection.
    float gamepadLookSpeed = 40.0f;
    /// Stick deflections below this read as 0.
    float gamepadDeadZone = 0.2f;

    /// Starts the frame: clears last frame's downs, ups and motion, then applies the queued events.
    void BeginFrame(World& world) override;

private:
    struct Event {
        enum class Kind { Key, MouseButton, MouseMotion, Pointer, PadAxis, PadButton, PadConnected, Button };
        Kind kind = Kind::Key;
        int code = 0;
        bool down = false;
        float value = 0.0f;
        Vec2 position{0.0f};
        Vec2 delta{0.0f};
        PointerEvent pointer;
        std::string name;
    };
    struct ButtonState {
        std::vector<uint64_t> holders;
        bool down = false;
        bool up = false;
    };
    struct KeyState {
        bool held = false;
        bool down = false;
        bool up = false;
    };

    void Apply(const Event& e);
    void Hold(std::string_view name, uint64_t source, bool held);
    void SetKeyState(KeyCode key, bool down);
    float PadStick(GamepadAxis axis) const;
    float SourcesOf(std::string_view name) const;

    std::vector<Event> queue_;
    std::unordered_map<std::string, ButtonState> buttons_;
    std::unordered_map<int, KeyState> keys_;
    std::unordered_map<std::string, float> overrides_;
    std::unordered_map<std::string, std::unordered_map<uint64_t, float>> sourceAxes_;
    std::unordered_map<std::string, float> deltas_;
    float pad_[static_cast<int>(GamepadAxis::Count)] = {};
    bool padButtons_[static_cast<int>(GamepadButton::Count)] = {};
    bool gamepadConnected_ = false;
    bool touchSeen_ = false;
    InputDevice lastDevice_ = InputDevice::KeyboardMouse;
    Vec2 mousePosition_{0.0f};
    Vec2 mouseDelta_{0.0f};
    bool mouseLeftDown_ = false;
    bool cursorLocked_ = false;
    float frameSeconds_ = 0.0f;
    Signal<const PointerEvent&> pointers_;
};

/// Adds the input subsystem to a world (do it before the interface, so pointers reach it first).
InputSystem& InstallInput(World& world);
/// The world's input; a shared idle input (nothing pressed) when the world has none.
const InputSystem& GetInput(const World& world);
/// Registers the input module's scene types (it has none of its own; the on-screen controls are UI types).
void RegisterInputTypes(TypeRegistry& registry);

}  // namespace tiptoe
