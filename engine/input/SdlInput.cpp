/*
 * Drains SDL's events and translates them into Queue calls on the InputSystem, which applies them
 * later in its BeginFrame. Pump polls, Handle translates one event at a time, and close and
 * fullscreen requests are kept as flags for the caller to read. After the events, Pump brings
 * SDL's relative mouse mode in line with the InputSystem's cursor lock. What the constructor
 * managed to start is remembered, so the destructor shuts down just that and Pump does nothing
 * without events.
 */
#include "engine/input/SdlInput.h"

#include <algorithm>
#include <utility>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"

namespace tiptoe {

KeyCode KeyFromSdl(int sdlKeycode) {
    const SDL_Keycode k = sdlKeycode;
    // KeyCode uses the same ASCII numbers here, so a cast is enough. 127 stays out of the range
    // and is mapped as SDLK_DELETE below.
    if (k >= 32 && k < 127) return static_cast<KeyCode>(k);  // printable ASCII: letters come lower-case
    switch (k) {
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_PAUSE: return KeyCode::Pause;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_INSERT: return KeyCode::Insert;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_PAGEUP: return KeyCode::PageUp;
        case SDLK_PAGEDOWN: return KeyCode::PageDown;
        case SDLK_CAPSLOCK: return KeyCode::CapsLock;
        case SDLK_RSHIFT: return KeyCode::RightShift;
        case SDLK_LSHIFT: return KeyCode::LeftShift;
        case SDLK_RCTRL: return KeyCode::RightControl;
        case SDLK_LCTRL: return KeyCode::LeftControl;
        case SDLK_RALT: return KeyCode::RightAlt;
        case SDLK_LALT: return KeyCode::LeftAlt;
        case SDLK_KP_PERIOD: return KeyCode::KeypadPeriod;
        case SDLK_KP_DIVIDE: return KeyCode::KeypadDivide;
        case SDLK_KP_MULTIPLY: return KeyCode::KeypadMultiply;
        case SDLK_KP_MINUS: return KeyCode::KeypadMinus;
        case SDLK_KP_PLUS: return KeyCode::KeypadPlus;
        case SDLK_KP_ENTER: return KeyCode::KeypadEnter;
        case SDLK_AC_BACK: return KeyCode::Escape;  // the phone's back key
        default: break;
    }
    // Both numberings run without gaps from F1 to F12, so the offset carries over: F5 is 282 + 4 =
    // 286.
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    // SDL orders the keypad 1 to 9 and then 0, so 0 cannot share this offset and has its own line.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (k - SDLK_KP_1));
    if (k == SDLK_KP_0) return KeyCode::Keypad0;
    return KeyCode::None;
}

// Events are required, gamepads are optional: without events `error` is set and Ok() stays false,
// while missing gamepad support is just logged.
SdlInput::SdlInput(InputSystem& input, std::string& error) : input_(input) {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL: ") + SDL_GetError();
        return;
    }
    events_ = true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning(std::string("no gamepads: ") + SDL_GetError());
    } else {
        gamepadsStarted_ = true;
    }
}

// Controllers are closed while their subsystem still runs; the subsystems then stop in reverse
// order of starting.
SdlInput::~SdlInput() {
    for (void* pad : gamepads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    if (gamepadsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (events_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void SdlInput::Pump(Vec2 screenSize) {
    if (!events_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(&e, screenSize);
    // Read after the events, because an Escape handled above may just have released the lock.
    bool lock = input_.CursorLocked();
#ifdef __EMSCRIPTEN__
    // A browser locks the pointer only right after a mouse click, and the request waits for the page's
    // next input event: asked before any click, a finger's touch would carry it and be refused (an error
    // on the page). So the pointer is locked once a mouse button has been pressed, and never on a touch
    // screen, where fingers look with the on-screen pad.
    lock = lock && mouseClicked_ && !input_.TouchSeen();
#endif
    // Calls SDL on a change alone; cursorLocked_ holds the mode last asked for.
    if (lock != cursorLocked_) {
        cursorLocked_ = lock;
        SDL_SetRelativeMouseMode(cursorLocked_ ? SDL_TRUE : SDL_FALSE);
    }
}

bool SdlInput::TakeFullscreenRequest() {
    // Reading clears the flag, so presses between two calls count as one request.
    return std::exchange(fullscreenRequested_, false);
}

void SdlInput::ReleaseKeys() {
    // Queues an up for each key still recorded as held, as if the player had let go.
    for (KeyCode k : keysDown_) input_.QueueKey(k, false);
    keysDown_.clear();
}

void SdlInput::Handle(const void* raw, Vec2 screenSize) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    switch (e.type) {
        case SDL_QUIT:
            closed_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
            // Keys held when the window loses focus would otherwise stay down.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseKeys();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped, so holding a key gives one down and one entry in keysDown_.
            if (e.key.repeat) break;
            bool down = e.type == SDL_KEYDOWN;
            SDL_Keycode sym = e.key.keysym.sym;
            // The fullscreen press is kept from the game: it is neither queued nor recorded as
            // held.
            if (down && (sym == SDLK_F11 || (sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
                fullscreenRequested_ = true;
                break;
            }
            // Escape frees the cursor at once, yet still goes on to the game as a key.
            if (down && sym == SDLK_ESCAPE && input_.CursorLocked()) input_.SetCursorLocked(false);
            KeyCode key = KeyFromSdl(sym);
            if (key == KeyCode::None) break;
            input_.QueueKey(key, down);
            if (down) {
                keysDown_.push_back(key);
            } else {
                std::erase(keysDown_, key);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry it
            input_.QueueMouseMotion(Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                                    Vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Set ahead of the button filter below, so a side button of a real mouse counts as
            // well. Pump needs it for the browser's pointer lock.
            if (e.button.which != SDL_TOUCH_MOUSEID) mouseClicked_ = true;
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            MouseButton b;
            if (e.button.button == SDL_BUTTON_LEFT) {
                b = MouseButton::Left;
            } else if (e.button.button == SDL_BUTTON_RIGHT) {
                b = MouseButton::Right;
            } else if (e.button.button == SDL_BUTTON_MIDDLE) {
                b = MouseButton::Middle;
            } else {
                break;
            }
            input_.QueueMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN,
                                    Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            PointerEvent::Phase phase = e.type == SDL_FINGERDOWN   ? PointerEvent::Phase::Down
                                        : e.type == SDL_FINGERUP ? PointerEvent::Phase::Up
                                                                 : PointerEvent::Phase::Move;
            // SDL gives finger positions as fractions of the window: 0.5 on a 1280 wide screen
            // becomes 640.
            input_.QueueTouch(static_cast<int64_t>(e.tfinger.fingerId), phase,
                              Vec2(e.tfinger.x * screenSize.x, e.tfinger.y * screenSize.y));
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // Here `which` is a device index; in the removal event it is an instance id, hence the
            // search there. A pad that fails to open is not reported as connected.
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                gamepads_.push_back(pad);
                input_.QueueGamepadConnected(true);
                Log::Info(std::string("gamepad connected: ") +
                          (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = gamepads_.begin(); it != gamepads_.end(); ++it) {
                auto* pad = static_cast<SDL_GameController*>(*it);
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == e.cdevice.which) {
                    SDL_GameControllerClose(pad);
                    gamepads_.erase(it);
                    // Erasing invalidates the iterator, so the loop must end here.
                    break;
                }
            }
            // With several pads, the input stays connected until the last one is gone.
            if (gamepads_.empty()) input_.QueueGamepadConnected(false);
            break;
        case SDL_CONTROLLERAXISMOTION:
            // The cast relies on GamepadAxis following SDL's order, and the check keeps out axes
            // it does not list. Dividing by 32767 makes full deflection 1.
            if (e.caxis.axis < static_cast<int>(GamepadAxis::Count)) {
                input_.QueueGamepadAxis(static_cast<GamepadAxis>(e.caxis.axis),
                                        static_cast<float>(e.caxis.value) / 32767.0f);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // SDL can report buttons beyond the 15 that GamepadButton lists; those are dropped.
            if (e.cbutton.button < static_cast<int>(GamepadButton::Count)) {
                input_.QueueGamepadButton(static_cast<GamepadButton>(e.cbutton.button),
                                          e.type == SDL_CONTROLLERBUTTONDOWN);
            }
            break;
        default:
            break;
    }
}

}  // namespace tiptoe
