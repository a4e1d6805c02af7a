#pragma once
// The SDL backend of the input module: drains SDL's event queue into the InputSystem (keys through
// the key map, mouse, fingers, gamepads), releases held keys when the window loses focus, and keeps
// SDL's relative mouse mode (in a browser, the page's pointer lock) in step with the cursor lock. Window events it does not act on itself
// (close, the fullscreen keys) are reported to the caller. The only input code that includes SDL.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace tiptoe {

class InputSystem;

/// The game's key for an SDL key code (SDL_Keycode); KeyCode::None for keys the game does not know.
KeyCode KeyFromSdl(int sdlKeycode);

class SdlInput {
public:
    /// Starts SDL's event and gamepad subsystems; Ok() is false (with `error` set) when events cannot start.
    SdlInput(InputSystem& input, std::string& error);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;
    bool Ok() const { return events_; }

    /// Hands every waiting SDL event to the input subsystem; `screenSize` (pixels) places finger events.
    void Pump(Vec2 screenSize);
    /// True once the player closed the window (or the system asked the game to quit).
    bool CloseRequested() const { return closed_; }
    /// True once per press of F11 or Alt+Enter: the caller switches fullscreen.
    bool TakeFullscreenRequest();

private:
    void Handle(const void* sdlEvent, Vec2 screenSize);
    void ReleaseKeys();

    InputSystem& input_;
    bool events_ = false;
    bool gamepadsStarted_ = false;
    bool closed_ = false;
    bool fullscreenRequested_ = false;
    bool cursorLocked_ = false;
    bool escapeSeen_ = false;     // an Escape key came in this pump
    bool browserLocked_ = false;  // the browser held the pointer lock at the last pump (web build)
    std::vector<void*> gamepads_;  // SDL_GameController*
    std::vector<KeyCode> keysDown_;
};

}  // namespace tiptoe
