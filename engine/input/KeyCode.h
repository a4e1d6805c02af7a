#pragma once
// Keyboard, mouse and gamepad keys by code. The numbers are the classic engine numbering that game data
// and scene files use (letters and digits are their ASCII codes, 273 up arrow, 304 left shift, 306 left
// control, 323 left mouse button, 324 right mouse button, 330 + n gamepad button n).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/FieldCodec.h"

namespace tiptoe {

enum class KeyCode : int32_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Pause = 19,
    Escape = 27,
    Space = 32,
    Quote = 39,
    Comma = 44,
    Minus = 45,
    Period = 46,
    Slash = 47,
    Alpha0 = 48, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Semicolon = 59,
    Equals = 61,
    LeftBracket = 91,
    Backslash = 92,
    RightBracket = 93,
    BackQuote = 96,
    A = 97, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    Keypad0 = 256, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPeriod = 266,
    KeypadDivide = 267,
    KeypadMultiply = 268,
    KeypadMinus = 269,
    KeypadPlus = 270,
    KeypadEnter = 271,
    UpArrow = 273,
    DownArrow = 274,
    RightArrow = 275,
    LeftArrow = 276,
    Insert = 277,
    Home = 278,
    End = 279,
    PageUp = 280,
    PageDown = 281,
    F1 = 282, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    CapsLock = 301,
    RightShift = 303,
    LeftShift = 304,
    RightControl = 305,
    LeftControl = 306,
    RightAlt = 307,
    LeftAlt = 308,
    Mouse0 = 323,  // left button
    Mouse1 = 324,  // right button
    Mouse2 = 325,  // middle button
    Mouse3 = 326,
    Mouse4 = 327,
    JoystickButton0 = 330,  // gamepad buttons in GamepadButton order
};

/// The key's name ("Space", "LeftShift", "Mouse1", "A", "Alpha1", "JoystickButton3").
std::string KeyCodeName(KeyCode code);
/// The key of that name (as KeyCodeName spells it, any letter case); nothing when unknown.
std::optional<KeyCode> KeyCodeFromName(std::string_view name);

/// Scene files give a key as its number (324) or its name ("Mouse1").
template <>
struct FieldCodec<KeyCode> {
    static const char* Name() { return "key"; }
    static void Read(KeyCode& v, const nlohmann::json& j, FieldReader& r);
    static nlohmann::json Write(KeyCode v) { return KeyCodeName(v); }
};

}  // namespace tiptoe
