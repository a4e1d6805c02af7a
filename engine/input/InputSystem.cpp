/*
 * Queues device and script input and turns it once per frame into the axes, buttons and keys that
 * game code reads. The queueing methods append an Event; BeginFrame clears the last frame's edges
 * and motion, then passes each queued event to Apply. Apply updates keys through SetKeyState and
 * virtual buttons through Hold, and raises pointer events on the spot. Axis totals are not stored:
 * GetAxis adds them up at each call. Axis overrides and on-screen sources bypass the queue and act
 * at once.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>

namespace tiptoe {

namespace {
// Key codes JoystickButton0 onwards, as many as KeyCode names.
constexpr int kJoystickButtons = 20;

// Sources held by devices live in a number range no object address reaches.
constexpr uint64_t DeviceSource(uint64_t kind, uint64_t code) { return 0xFFFF000000000000ull | (kind << 32) | code; }
// The kind sits above the low 32 bits, so equal codes from different devices stay separate
// holders. Gamepad B gives 0xFFFF000300000001 and the right mouse button 0xFFFF000200000001; both
// hold Fire2, and letting go of one leaves it held by the other.
constexpr uint64_t kKeys = 1, kMouse = 2, kPad = 3, kScript = 4;

// A null result means the key drives no virtual button; Apply then updates its key state alone.
const char* ButtonForKey(KeyCode key) {
    switch (key) {
        case KeyCode::Space: return "Jump";
        case KeyCode::C:
        case KeyCode::LeftControl:
        case KeyCode::RightControl: return "Fire1";
        case KeyCode::LeftAlt: return "Fire2";
        default: return nullptr;
    }
}

const char* ButtonForPad(GamepadButton b) {
    switch (b) {
        case GamepadButton::A: return "Jump";
        case GamepadButton::X: return "Fire1";
        case GamepadButton::B: return "Fire2";
        default: return nullptr;
    }
}

bool IsMovement(std::string_view name) { return name == "Horizontal" || name == "Vertical"; }

}  // namespace

// ---------------------------------------------------------------- reading

float InputSystem::GetAxis(std::string_view name) const {
    // A scripted value wins outright: it is returned unclamped, with no device, source or delta
    // added, and an override of 0 still silences them.
    if (auto it = overrides_.find(std::string(name)); it != overrides_.end()) return it->second;
    float v = SourcesOf(name);
    auto key = [&](KeyCode k) { return GetKey(k) ? 1.0f : 0.0f; };
    auto padButton = [&](GamepadButton b) { return padButtons_[static_cast<int>(b)] ? 1.0f : 0.0f; };
    if (name == "Horizontal") {
        // Each direction is clamped before the subtraction, so two keys for the same way count
        // once: D and the right arrow against A give 1 - 1 = 0, not 2 - 1 = 1.
        v += std::clamp(key(KeyCode::D) + key(KeyCode::RightArrow), 0.0f, 1.0f) -
             std::clamp(key(KeyCode::A) + key(KeyCode::LeftArrow), 0.0f, 1.0f);
        v += PadStick(GamepadAxis::LeftX) + padButton(GamepadButton::DpadRight) - padButton(GamepadButton::DpadLeft);
    } else if (name == "Vertical") {
        v += std::clamp(key(KeyCode::W) + key(KeyCode::UpArrow), 0.0f, 1.0f) -
             std::clamp(key(KeyCode::S) + key(KeyCode::DownArrow), 0.0f, 1.0f);
        // Devices report stick y growing downwards; forward is positive here.
        v += -PadStick(GamepadAxis::LeftY) + padButton(GamepadButton::DpadUp) - padButton(GamepadButton::DpadDown);
    } else if (name == "Mouse X") {
        // Mouse motion is already a distance for this frame, while the stick gives a speed and
        // needs the frame time: full deflection at the default 40 over 0.02 s adds 0.8.
        v += mouseDelta_.x * mouseSensitivity + PadStick(GamepadAxis::RightX) * gamepadLookSpeed * frameSeconds_;
    } else if (name == "Mouse Y") {
        v += -mouseDelta_.y * mouseSensitivity - PadStick(GamepadAxis::RightY) * gamepadLookSpeed * frameSeconds_;
    }
    if (auto it = deltas_.find(std::string(name)); it != deltas_.end()) v += it->second;
    // Contributions can add up past the limit: D with a stick reading of 0.5 makes 1.5, which
    // comes back as 1. Look axes are motion, not a deflection, so they have no such bound.
    return IsMovement(name) ? std::clamp(v, -1.0f, 1.0f) : v;
}

float InputSystem::SourcesOf(std::string_view name) const {
    auto it = sourceAxes_.find(std::string(name));
    if (it == sourceAxes_.end()) return 0.0f;
    float v = 0.0f;
    for (auto& [source, value] : it->second) v += value;
    return v;
}

// Works on the raw value kept by Apply, so a changed dead zone counts from the next read. With the
// default 0.2, a raw 0.6 gives (0.6 - 0.2) / 0.8 = 0.5 and -1 stays -1. The dead zone must stay
// below 1, as the divisor is 1 minus it.
float InputSystem::PadStick(GamepadAxis axis) const {
    float v = pad_[static_cast<int>(axis)];
    if (std::abs(v) < gamepadDeadZone) return 0.0f;
    // Rescale so the stick starts from 0 just past the dead zone.
    return std::copysign((std::abs(v) - gamepadDeadZone) / (1.0f - gamepadDeadZone), v);
}

bool InputSystem::GetButton(std::string_view name) const {
    auto it = buttons_.find(std::string(name));
    // The down flag is tested too because a press and release applied in the same frame leave no
    // holder; without it such a tap would never read as held.
    return it != buttons_.end() && (!it->second.holders.empty() || it->second.down);
}

bool InputSystem::GetButtonDown(std::string_view name) const {
    auto it = buttons_.find(std::string(name));
    return it != buttons_.end() && it->second.down;
}

bool InputSystem::GetButtonUp(std::string_view name) const {
    auto it = buttons_.find(std::string(name));
    return it != buttons_.end() && it->second.up;
}

bool InputSystem::GetKey(KeyCode key) const {
    auto it = keys_.find(static_cast<int>(key));
    return it != keys_.end() && (it->second.held || it->second.down);
}

bool InputSystem::GetKeyDown(KeyCode key) const {
    auto it = keys_.find(static_cast<int>(key));
    return it != keys_.end() && it->second.down;
}

bool InputSystem::GetKeyUp(KeyCode key) const {
    auto it = keys_.find(static_cast<int>(key));
    return it != keys_.end() && it->second.up;
}

// ---------------------------------------------------------------- queueing

void InputSystem::QueueKey(KeyCode key, bool down) {
    Event e;
    e.kind = Event::Kind::Key;
    e.code = static_cast<int>(key);
    e.down = down;
    queue_.push_back(std::move(e));
}

void InputSystem::QueueMouseButton(MouseButton button, bool down, Vec2 position) {
    Event e;
    e.kind = Event::Kind::MouseButton;
    e.code = static_cast<int>(button);
    e.down = down;
    e.position = position;
    queue_.push_back(std::move(e));
}

void InputSystem::QueueMouseMotion(Vec2 position, Vec2 delta) {
    Event e;
    e.kind = Event::Kind::MouseMotion;
    e.position = position;
    e.delta = delta;
    queue_.push_back(std::move(e));
}

void InputSystem::QueueTouch(int64_t finger, PointerEvent::Phase phase, Vec2 position) {
    Event e;
    e.kind = Event::Kind::Pointer;
    // A finger number equal to kMousePointer makes Apply treat the event as the mouse, so real
    // fingers need other numbers.
    e.pointer = PointerEvent{phase, finger, position};
    queue_.push_back(std::move(e));
}

void InputSystem::QueueGamepadAxis(GamepadAxis axis, float value) {
    Event e;
    e.kind = Event::Kind::PadAxis;
    e.code = static_cast<int>(axis);
    e.value = std::clamp(value, -1.0f, 1.0f);
    queue_.push_back(std::move(e));
}

void InputSystem::QueueGamepadButton(GamepadButton button, bool down) {
    Event e;
    e.kind = Event::Kind::PadButton;
    e.code = static_cast<int>(button);
    e.down = down;
    queue_.push_back(std::move(e));
}

void InputSystem::QueueGamepadConnected(bool connected) {
    Event e;
    e.kind = Event::Kind::PadConnected;
    e.down = connected;
    queue_.push_back(std::move(e));
}

// Works at once rather than at the next frame, and the value stays until ClearAxis erases the
// entry.
void InputSystem::SetAxis(std::string_view name, float value) { overrides_[std::string(name)] = value; }

void InputSystem::ClearAxis(std::string_view name) { overrides_.erase(std::string(name)); }

void InputSystem::PressButton(std::string_view name) {
    Event e;
    e.kind = Event::Kind::Button;
    // The name is copied into the event, so the caller's text need not live until the next
    // BeginFrame.
    e.name = name;
    e.down = true;
    queue_.push_back(std::move(e));
}

void InputSystem::ReleaseButton(std::string_view name) {
    Event e;
    e.kind = Event::Kind::Button;
    e.name = name;
    e.down = false;
    queue_.push_back(std::move(e));
}

void InputSystem::InjectPointerDown(Vec2 position, int64_t pointer) {
    QueueTouch(pointer, PointerEvent::Phase::Down, position);
}
void InputSystem::InjectPointerMove(Vec2 position, int64_t pointer) {
    QueueTouch(pointer, PointerEvent::Phase::Move, position);
}
void InputSystem::InjectPointerUp(Vec2 position, int64_t pointer) {
    QueueTouch(pointer, PointerEvent::Phase::Up, position);
}

// ---------------------------------------------------------------- sources

void InputSystem::SetSourceAxis(uint64_t source, std::string_view name, float value) {
    // Each source has one entry per axis: a new value replaces its old one, and SourcesOf adds the
    // entries of different sources together.
    auto& axis = sourceAxes_[std::string(name)];
    if (value == 0.0f) {
        axis.erase(source);
    } else {
        axis[source] = value;
    }
}

// Several calls in a frame add up. BeginFrame clears the deltas before it applies events, so
// motion added by a pointer handler during Apply lasts for that frame's reads.
void InputSystem::AddAxisDelta(std::string_view name, float delta) { deltas_[std::string(name)] += delta; }

void InputSystem::SetSourceButton(uint64_t source, std::string_view name, bool held) { Hold(name, source, held); }

void InputSystem::ClearSource(uint64_t source) {
    for (auto& [name, axis] : sourceAxes_) axis.erase(source);
    for (auto& [name, b] : buttons_) {
        // The up edge is raised just when this source was the last holder; a button that a key
        // still holds stays held and gives no edge.
        if (std::erase(b.holders, source) > 0 && b.holders.empty()) b.up = true;
    }
}

// Edges come from the holder list turning from empty to filled or back, not from single presses.
// If Space and gamepad A both hold Jump, the second press gives no new down, and up comes when the
// last of them lets go. A source is listed at most once, so a repeated press needs no second
// release.
void InputSystem::Hold(std::string_view name, uint64_t source, bool held) {
    ButtonState& b = buttons_[std::string(name)];
    bool was = !b.holders.empty();
    auto it = std::find(b.holders.begin(), b.holders.end(), source);
    if (held && it == b.holders.end()) b.holders.push_back(source);
    if (!held && it != b.holders.end()) b.holders.erase(it);
    bool now = !b.holders.empty();
    if (!was && now) b.down = true;
    if (was && !now) b.up = true;
}

// A key has one held bit instead of a holder list. A repeated press, or a release of a key that is
// not held, changes nothing and sets no edge.
void InputSystem::SetKeyState(KeyCode key, bool down) {
    KeyState& k = keys_[static_cast<int>(key)];
    if (down && !k.held) k.down = true;
    if (!down && k.held) k.up = true;
    k.held = down;
}

// ---------------------------------------------------------------- the frame

void InputSystem::BeginFrame(World& world) {
    // The edges must be cleared before the events are applied, or this frame's new ones would be
    // lost. Holders and held bits are kept, as they last across frames.
    for (auto& [name, b] : buttons_) b.down = b.up = false;
    for (auto& [code, k] : keys_) k.down = k.up = false;
    deltas_.clear();
    mouseDelta_ = Vec2(0.0f);
    frameSeconds_ = world.GetTime().UnscaledDeltaTime();
    // Events queued while these run (a click handler pressing a button) wait for the next frame.
    std::vector<Event> events;
    // Swapping empties queue_ before the loop, so a handler that queues more input cannot
    // invalidate the iteration.
    events.swap(queue_);
    for (const Event& e : events) Apply(e);
}

void InputSystem::Apply(const Event& e) {
    switch (e.kind) {
        case Event::Kind::Key: {
            auto key = static_cast<KeyCode>(e.code);
            // Gamepad buttons also arrive as keys (scripts type them so).
            const int pad = e.code - static_cast<int>(KeyCode::JoystickButton0);
            if (e.down) {
                // A code counts as a gamepad button when it lies 0 to 19 above JoystickButton0:
                // 333 - 330 = 3 does, Space with 32 - 330 = -298 does not. Releases leave the last
                // device alone.
                lastDevice_ = pad >= 0 && pad < kJoystickButtons ? InputDevice::Gamepad : InputDevice::KeyboardMouse;
            }
            SetKeyState(key, e.down);
            // Each key is its own source, so with C and left control both down, Fire1 lasts until
            // both are up.
            if (const char* button = ButtonForKey(key)) Hold(button, DeviceSource(kKeys, e.code), e.down);
            break;
        }
        case Event::Kind::MouseButton: {
            mousePosition_ = e.position;
            lastDevice_ = InputDevice::KeyboardMouse;
            auto button = static_cast<MouseButton>(e.code);
            // Relies on MouseButton and the Mouse codes sharing one order: Right is 1, and 323 + 1
            // = 324 is Mouse1.
            SetKeyState(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + e.code), e.down);
            if (button == MouseButton::Left) {
                // Reads mouseLeftDown_ before it is updated below: a release is passed on only if
                // a press was recorded, and nothing is raised while the cursor is locked.
                if (!cursorLocked_ && (e.down || mouseLeftDown_)) {
                    pointers_.Emit(PointerEvent{e.down ? PointerEvent::Phase::Down : PointerEvent::Phase::Up,
                                                PointerEvent::kMousePointer, e.position});
                }
                mouseLeftDown_ = e.down;
            } else if (button == MouseButton::Right) {
                Hold("Fire2", DeviceSource(kMouse, 1), e.down);
            }
            break;
        }
        case Event::Kind::MouseMotion:
            mousePosition_ = e.position;
            lastDevice_ = InputDevice::KeyboardMouse;
            if (cursorLocked_) {
                // A frame may bring several motion events, so their deltas are summed.
                mouseDelta_ += e.delta;
            } else if (mouseLeftDown_) {
                pointers_.Emit(PointerEvent{PointerEvent::Phase::Move, PointerEvent::kMousePointer, e.position});
            }
            break;
        case Event::Kind::Pointer:
            if (e.pointer.pointer != PointerEvent::kMousePointer) {
                touchSeen_ = true;
                lastDevice_ = InputDevice::Touch;
            } else {
                lastDevice_ = InputDevice::KeyboardMouse;
            }
            pointers_.Emit(e.pointer);
            break;
        case Event::Kind::PadAxis:
            pad_[e.code] = e.value;
            // The dead zone keeps the small drift of a resting stick from taking over as the last
            // device.
            if (std::fabs(e.value) > gamepadDeadZone) lastDevice_ = InputDevice::Gamepad;
            break;
        case Event::Kind::PadButton: {
            auto button = static_cast<GamepadButton>(e.code);
            padButtons_[e.code] = e.down;
            if (e.down) lastDevice_ = InputDevice::Gamepad;
            // Buttons are also keys by position: Start is 6, so it sets key 336 as well as Escape
            // below.
            SetKeyState(static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + e.code), e.down);
            if (const char* name = ButtonForPad(button)) Hold(name, DeviceSource(kPad, e.code), e.down);
            // Start works as the back key (pause) does on phones and keyboards.
            if (button == GamepadButton::Start) SetKeyState(KeyCode::Escape, e.down);
            break;
        }
        case Event::Kind::PadConnected:
            gamepadConnected_ = e.down;
            if (!e.down) {
                // A pulled gamepad lets go of everything it held.
                for (float& v : pad_) v = 0.0f;
                for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b) {
                    if (padButtons_[b]) {
                        Event up;
                        up.kind = Event::Kind::PadButton;
                        up.code = b;
                        up.down = false;
                        // Going through the normal release path also clears the button's key, its
                        // virtual button and Start's Escape, with up edges in this same frame.
                        Apply(up);
                    }
                }
            }
            break;
        case Event::Kind::Button:
            // Scripted presses share a single source, so two presses of a button in a row are
            // undone by one release.
            Hold(e.name, DeviceSource(kScript, 0), e.down);
            break;
    }
}

InputSystem& InstallInput(World& world) {
    // Installing twice is harmless: the second call returns the first system with its state
    // intact.
    if (InputSystem* existing = world.Get<InputSystem>()) return *existing;
    return world.AddSubsystem(std::make_unique<InputSystem>());
}

const InputSystem& GetInput(const World& world) {
    // Built on the first call and kept for the rest of the program, so callers can hold the
    // reference and need no null check. It is const and gets no events, so it reads as idle.
    static const InputSystem idle;
    const InputSystem* input = world.Get<InputSystem>();
    return input ? *input : idle;
}

void RegisterInputTypes(TypeRegistry&) {}

}  // namespace tiptoe
