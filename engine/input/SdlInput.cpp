/*
 * Translates SDL events into calls on an InputSystem and carries its wish for a locked cursor back
 * to the platform. Pump drains SDL's queue through Handle, which queues keys, mouse, fingers and
 * gamepads; game code sees them after the next BeginFrame. Once the events are handled, Pump
 * compares the wanted lock with the one last requested and acts on a change, through SDL on the
 * desktop and through the page's pointer lock in a browser. Close and fullscreen requests are kept
 * as flags here instead of being queued as input.
 */
#include "engine/input/SdlInput.h"

#include <algorithm>
#include <utility>

#include <SDL.h>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// The browser's pointer lock, asked for by the page itself: a browser grants it only while the page
// holds a fresh user gesture (a click or a key within the last seconds). SDL's own request waits for
// the next click instead, so after the pause screen's Resume the mouse would stay free. A refused
// request is asked again at the next mouse press on the canvas, which is always a gesture.
EM_JS(void, tiptoe_want_pointer_lock, (int want), {
    const canvas = Module.canvas;
    const request = () => {
        try {
            const asked = canvas.requestPointerLock();
            // A refusal may come as a rejected promise instead of an exception, and older browsers
            // return no promise at all, hence the test before catch.
            if (asked && asked.catch) asked.catch(() => {});
        } catch (e) { /* refused: the next press asks again */ }
    };
    if (!Module.tiptoeLock) {
        // The listener is added once and reads the current wish at each press, so later calls just
        // change the flag.
        Module.tiptoeLock = { want: false };
        canvas.addEventListener('pointerdown', (e) => {
            if (Module.tiptoeLock.want && e.pointerType === 'mouse' && document.pointerLockElement !== canvas) request();
        });
    }
    Module.tiptoeLock.want = !!want;
    const locked = document.pointerLockElement === canvas;
    if (want && !locked && navigator.userActivation && navigator.userActivation.isActive) request();
    if (!want && locked) document.exitPointerLock();
});
EM_JS(int, tiptoe_pointer_locked, (), { return document.pointerLockElement === Module.canvas ? 1 : 0; });
#endif

namespace tiptoe {

// Anything without a counterpart gives None, which Handle drops.
KeyCode KeyFromSdl(int sdlKeycode) {
    const SDL_Keycode k = sdlKeycode;
    // KeyCode uses the same ASCII numbers, so 'a' (97) is KeyCode::A with no table. Delete is 127,
    // just outside this range, and is matched below.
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
    // Both numberings run through F1 to F12 without gaps, so the offset carries over: F3 is 2 past
    // F1, giving 282 + 2 = 284.
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    // SDL places keypad 0 after 9 while KeyCode places it before 1, so 0 needs its own line.
    // Keypad 5 is 4 past 1: 257 + 4 = 261.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (k - SDLK_KP_1));
    if (k == SDLK_KP_0) return KeyCode::Keypad0;
    return KeyCode::None;
}

// Without SDL events the object is inert: error is filled, events_ stays false and Pump returns at
// once. Failing gamepad support is just logged, and keyboard, mouse and touch go on working.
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

SdlInput::~SdlInput() {
    // Controllers are closed before their subsystem is shut down, since the handles belong to it.
    // The flags make sure that just what the constructor started is stopped.
    for (void* pad : gamepads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    if (gamepadsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    if (events_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void SdlInput::Pump(Vec2 screenSize) {
    if (!events_) return;
    // Reset for each batch, so the lock check below knows whether this Pump already saw a real
    // Escape key.
    escapeSeen_ = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(&e, screenSize);
#ifdef __EMSCRIPTEN__
    // The browser ends the lock by itself on its own Escape (whose key never reaches the page), a tab
    // switch or a lost focus. While the game still wanted it, that is the player's Escape: play pauses
    // at once, as on the desktop.
    const bool held = tiptoe_pointer_locked() != 0;
    // Needs a lock that was there at the last Pump, is gone now and is still wanted. When the game
    // itself unlocks, cursorLocked_ turns false in the Pump that asks for the exit, so the loss
    // noticed later sends no Escape.
    if (browserLocked_ && !held && cursorLocked_ && !escapeSeen_) {
        // Press and release go in together because no key-up will follow. Applied in one frame,
        // they still read as down, held and up in that frame.
        input_.QueueKey(KeyCode::Escape, true);
        input_.QueueKey(KeyCode::Escape, false);
        // Comes before the comparison below, so the wish is withdrawn in the same Pump; otherwise
        // the next mouse press on the canvas would ask for the lock again.
        input_.SetCursorLocked(false);
    }
    browserLocked_ = held;
    // Fingers look with the on-screen pad: no lock on a touch screen.
    const bool lock = input_.CursorLocked() && !input_.TouchSeen();
    // Asks on a change alone, not on every Pump.
    if (lock != cursorLocked_) {
        cursorLocked_ = lock;
        tiptoe_want_pointer_lock(lock ? 1 : 0);
    }
#else
    const bool lock = input_.CursorLocked();
    if (lock != cursorLocked_) {
        cursorLocked_ = lock;
        // Relative mode hides the cursor and keeps motion coming when it would have met the
        // window's edge.
        SDL_SetRelativeMouseMode(cursorLocked_ ? SDL_TRUE : SDL_FALSE);
    }
#endif
}

bool SdlInput::TakeFullscreenRequest() {
    // Reading clears the flag, so one key press leads to one fullscreen request.
    return std::exchange(fullscreenRequested_, false);
}

void SdlInput::ReleaseKeys() {
    // A real key-up arriving later does no harm, as InputSystem ignores the release of a key that
    // is not held.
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
            // Auto-repeat would list a held key in keysDown_ many times and keep raising the
            // fullscreen request.
            if (e.key.repeat) break;
            bool down = e.type == SDL_KEYDOWN;
            SDL_Keycode sym = e.key.keysym.sym;
            // The press is swallowed here, so the game sees neither F11 nor the Return of
            // Alt+Return go down. The later key-up is still queued but finds no held key.
            if (down && (sym == SDLK_F11 || (sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
                fullscreenRequested_ = true;
                break;
            }
            if (down && sym == SDLK_ESCAPE) {
                escapeSeen_ = true;
                // The unlock is not queued: Pump sees it right after the event loop and frees the
                // mouse in the same call. The Escape itself still goes to the game below.
                if (input_.CursorLocked()) input_.SetCursorLocked(false);
            }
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
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry it
            Vec2 delta(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
#ifdef __EMSCRIPTEN__
            // A free mouse in a browser points; only a locked one turns the view.
            if (!tiptoe_pointer_locked()) delta = Vec2(0.0f);
#endif
            input_.QueueMouseMotion(Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), delta);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also makes mouse events out of touches; letting them in would press once as a
            // finger and again as the mouse.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            MouseButton b;
            if (e.button.button == SDL_BUTTON_LEFT) {
                b = MouseButton::Left;
            } else if (e.button.button == SDL_BUTTON_RIGHT) {
                b = MouseButton::Right;
            } else if (e.button.button == SDL_BUTTON_MIDDLE) {
                b = MouseButton::Middle;
            } else {
                // Further buttons, such as side buttons, have no MouseButton value and are
                // dropped.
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
            // SDL gives finger positions as fractions of the window, so x = 0.5 on a width of 1280
            // becomes 640, the same units as the mouse.
            input_.QueueTouch(static_cast<int64_t>(e.tfinger.fingerId), phase,
                              Vec2(e.tfinger.x * screenSize.x, e.tfinger.y * screenSize.y));
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // For this event `which` is a device index, whereas the removal event carries an
            // instance id; that is why the removal below looks the id up for each open controller.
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
            // InputSystem has one connected flag for all gamepads, so it is told when the last one
            // is gone.
            if (gamepads_.empty()) input_.QueueGamepadConnected(false);
            break;
        case SDL_CONTROLLERAXISMOTION:
            // Apply uses the number as an index into a fixed array, so an axis beyond the enum
            // must not get through.
            if (e.caxis.axis < static_cast<int>(GamepadAxis::Count)) {
                // Scales SDL's 16-bit range: 32767 becomes 1, and -32768 lands just below -1,
                // which QueueGamepadAxis clamps.
                input_.QueueGamepadAxis(static_cast<GamepadAxis>(e.caxis.axis),
                                        static_cast<float>(e.caxis.value) / 32767.0f);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Controllers may report more buttons than the enum names; these are dropped for the
            // same reason as extra axes.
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
