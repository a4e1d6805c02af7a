#include "app/RealtimeHost.h"

#include <algorithm>

#include <SDL.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderModule.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/UiSystem.h"

namespace tiptoe {

namespace {

// Keys whose SDL code is not their character.
KeyCode MapKey(SDL_Keycode k) {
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
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (k - SDLK_KP_1));
    if (k == SDLK_KP_0) return KeyCode::Keypad0;
    return KeyCode::None;
}

}  // namespace

void RegisterRealtimeTypes(TypeRegistry& registry) {
    RegisterRenderTypes(registry);
    RegisterUiTypes(registry);
    RegisterInputTypes(registry);
    RegisterAudioTypes(registry);
}

RealtimeHost::RealtimeHost(World& world) : world_(world) {}

std::unique_ptr<RealtimeHost> RealtimeHost::Create(World& world, const HostOptions& options, std::string& error) {
    std::unique_ptr<RealtimeHost> host(new RealtimeHost(world));
    QualitySettings::SetQualityLevel(options.quality);
    Vec2 size(static_cast<float>(options.width), static_cast<float>(options.height));
    if (options.headless) {
        host->input_ = &InstallInput(world);
        host->ui_ = &InstallUi(world, size);
        host->audio_ = &InstallAudio(world, false);
        return host;
    }

    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL: ") + SDL_GetError();
        return nullptr;
    }
    host->sdlEvents_ = true;
    WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.fullscreen = options.fullscreen;
    wo.vsync = options.vsync;
    host->window_ = Window::Open(wo, error);
    host->fullscreenSetting_ = PlatformSettings::Fullscreen();
    if (!host->window_) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning(std::string("no gamepads: ") + SDL_GetError());
    }

    // The renderer goes last so that it draws what the interface and audio settled this frame.
    host->input_ = &InstallInput(world);
    host->ui_ = &InstallUi(world, size);
    host->audio_ = &InstallAudio(world, true);
    host->renderer_ = InstallRenderer(world, *host->window_, error);
    if (!host->renderer_) {
        error = "cannot draw: " + error;
        return nullptr;
    }
    host->renderer_->AddOverlay(host->ui_);
    int w = 0, h = 0;
    host->window_->Size(w, h);
    host->ui_->SetScreenSize(Vec2(static_cast<float>(w), static_cast<float>(h)));
    return host;
}

RealtimeHost::~RealtimeHost() {
    if (renderer_) {
        renderer_->RemoveOverlay(ui_);
        renderer_->ReleaseGpu();
    }
    if (audio_ && window_) audio_->CloseDevice();
    for (void* pad : gamepads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    if (window_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    window_.reset();
    if (sdlEvents_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

bool RealtimeHost::PumpEvents() {
    if (!window_) return !closed_;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(&e);
    // The settings screen changes the platform setting; the window follows it.
    if (PlatformSettings::Fullscreen() != fullscreenSetting_) {
        fullscreenSetting_ = PlatformSettings::Fullscreen();
        window_->SetFullscreen(fullscreenSetting_);
    }
    if (input_->CursorLocked() != cursorLocked_) {
        cursorLocked_ = input_->CursorLocked();
        SDL_SetRelativeMouseMode(cursorLocked_ ? SDL_TRUE : SDL_FALSE);
    }
    int w = 0, h = 0;
    window_->Size(w, h);
    ui_->SetScreenSize(Vec2(static_cast<float>(w), static_cast<float>(h)));
    return !closed_;
}

void RealtimeHost::ReleaseKeys() {
    for (int k : keysDown_) input_->QueueKey(static_cast<KeyCode>(k), false);
    keysDown_.clear();
}

void RealtimeHost::Handle(const void* raw) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    int ww = 1, wh = 1;
    window_->Size(ww, wh);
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
            if (e.key.repeat) break;
            bool down = e.type == SDL_KEYDOWN;
            SDL_Keycode sym = e.key.keysym.sym;
            if (down && (sym == SDLK_F11 || (sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
                window_->ToggleFullscreen();
                // Kept for the next launch, as the settings screen's switch is.
                PlatformSettings::SetFullscreen(window_->Fullscreen());
                fullscreenSetting_ = PlatformSettings::Fullscreen();
                break;
            }
            if (down && sym == SDLK_ESCAPE && input_->CursorLocked()) input_->SetCursorLocked(false);
            KeyCode key = MapKey(sym);
            if (key == KeyCode::None) break;
            input_->QueueKey(key, down);
            if (down) {
                keysDown_.push_back(static_cast<int>(key));
            } else {
                std::erase(keysDown_, static_cast<int>(key));
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry it
            input_->QueueMouseMotion(Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                                     Vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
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
            input_->QueueMouseButton(b, e.type == SDL_MOUSEBUTTONDOWN,
                                     Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            PointerEvent::Phase phase = e.type == SDL_FINGERDOWN   ? PointerEvent::Phase::Down
                                        : e.type == SDL_FINGERUP ? PointerEvent::Phase::Up
                                                                 : PointerEvent::Phase::Move;
            input_->QueueTouch(static_cast<int64_t>(e.tfinger.fingerId), phase,
                               Vec2(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh)));
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                gamepads_.push_back(pad);
                input_->QueueGamepadConnected(true);
                Log::Info(std::string("gamepad connected: ") + (SDL_GameControllerName(pad) ? SDL_GameControllerName(pad) : "?"));
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (auto it = gamepads_.begin(); it != gamepads_.end(); ++it) {
                auto* pad = static_cast<SDL_GameController*>(*it);
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == e.cdevice.which) {
                    SDL_GameControllerClose(pad);
                    gamepads_.erase(it);
                    break;
                }
            }
            if (gamepads_.empty()) input_->QueueGamepadConnected(false);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (e.caxis.axis < static_cast<int>(GamepadAxis::Count)) {
                input_->QueueGamepadAxis(static_cast<GamepadAxis>(e.caxis.axis), static_cast<float>(e.caxis.value) / 32767.0f);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.cbutton.button < static_cast<int>(GamepadButton::Count)) {
                input_->QueueGamepadButton(static_cast<GamepadButton>(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
            }
            break;
        default:
            break;
    }
}

void RealtimeHost::EndFrame() {
    if (window_) window_->Swap();
}

bool RealtimeHost::Screenshot(const std::filesystem::path& file) {
    if (!renderer_) {
        Log::Warning("screenshot " + file.string() + ": a headless run draws nothing");
        return false;
    }
    return renderer_->Screenshot(file);
}

}  // namespace tiptoe
