/*
 * Turns key codes into names and names back into key codes, and reads a key from scene JSON
 * through the same lookup. Both directions search kNamed first; letters, digits, keypad digits,
 * function keys and gamepad buttons are worked out from their code ranges instead. The ranges must
 * match in the two functions, or a name written by one would not be read by the other.
 */
#include "engine/input/KeyCode.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace tiptoe {

namespace {

// Keys whose codes do not belong to the alphabet or a numbered run. A key added here is known to
// both lookups.
constexpr std::pair<KeyCode, const char*> kNamed[] = {
    {KeyCode::None, "None"}, {KeyCode::Backspace, "Backspace"}, {KeyCode::Tab, "Tab"},
    {KeyCode::Return, "Return"}, {KeyCode::Pause, "Pause"}, {KeyCode::Escape, "Escape"},
    {KeyCode::Space, "Space"}, {KeyCode::Quote, "Quote"}, {KeyCode::Comma, "Comma"},
    {KeyCode::Minus, "Minus"}, {KeyCode::Period, "Period"}, {KeyCode::Slash, "Slash"},
    {KeyCode::Semicolon, "Semicolon"}, {KeyCode::Equals, "Equals"}, {KeyCode::LeftBracket, "LeftBracket"},
    {KeyCode::Backslash, "Backslash"}, {KeyCode::RightBracket, "RightBracket"}, {KeyCode::BackQuote, "BackQuote"},
    {KeyCode::Delete, "Delete"}, {KeyCode::KeypadPeriod, "KeypadPeriod"}, {KeyCode::KeypadDivide, "KeypadDivide"},
    {KeyCode::KeypadMultiply, "KeypadMultiply"}, {KeyCode::KeypadMinus, "KeypadMinus"},
    {KeyCode::KeypadPlus, "KeypadPlus"}, {KeyCode::KeypadEnter, "KeypadEnter"}, {KeyCode::UpArrow, "UpArrow"},
    {KeyCode::DownArrow, "DownArrow"}, {KeyCode::RightArrow, "RightArrow"}, {KeyCode::LeftArrow, "LeftArrow"},
    {KeyCode::Insert, "Insert"}, {KeyCode::Home, "Home"}, {KeyCode::End, "End"}, {KeyCode::PageUp, "PageUp"},
    {KeyCode::PageDown, "PageDown"}, {KeyCode::CapsLock, "CapsLock"}, {KeyCode::RightShift, "RightShift"},
    {KeyCode::LeftShift, "LeftShift"}, {KeyCode::RightControl, "RightControl"},
    {KeyCode::LeftControl, "LeftControl"}, {KeyCode::RightAlt, "RightAlt"}, {KeyCode::LeftAlt, "LeftAlt"},
    {KeyCode::Mouse0, "Mouse0"}, {KeyCode::Mouse1, "Mouse1"}, {KeyCode::Mouse2, "Mouse2"},
    {KeyCode::Mouse3, "Mouse3"}, {KeyCode::Mouse4, "Mouse4"},
};

// Comparing the sizes first keeps std::equal from reading past the end of b. The casts matter
// because std::tolower is undefined for negative char values.
bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string KeyCodeName(KeyCode code) {
    auto v = static_cast<int>(code);
    for (auto& [k, name] : kNamed) {
        if (k == code) return name;
    }
    // Letter codes are lower-case ASCII but names are upper-case: 97 gives "A".
    if (v >= 'a' && v <= 'z') return std::string(1, static_cast<char>(v - 'a' + 'A'));
    if (v >= '0' && v <= '9') return "Alpha" + std::to_string(v - '0');
    if (v >= 256 && v <= 265) return "Keypad" + std::to_string(v - 256);
    if (v >= 282 && v <= 293) return "F" + std::to_string(v - 281);
    if (v >= 330 && v < 350) return "JoystickButton" + std::to_string(v - 330);
    // A code outside the table and the ranges still gets text: 400 gives "400".
    return std::to_string(v);
}

std::optional<KeyCode> KeyCodeFromName(std::string_view name) {
    for (auto& [k, n] : kNamed) {
        if (SameText(name, n)) return k;
    }
    // A lone letter is settled before the function keys, so "F" is the letter and "F1" the
    // function key.
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
        return static_cast<KeyCode>(std::tolower(static_cast<unsigned char>(name[0])));
    // Matches the prefix followed by digits only and adds their value to base: "Alpha7" gives 48 +
    // 7 = 55, while "Keypad12" fails because 12 is not below 10.
    auto numbered = [&](std::string_view prefix, int base, int count) -> std::optional<KeyCode> {
        if (name.size() <= prefix.size() || !SameText(name.substr(0, prefix.size()), prefix)) return std::nullopt;
        std::string_view rest = name.substr(prefix.size());
        int n = 0;
        for (char c : rest) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            n = n * 10 + (c - '0');
        }
        if (n < 0 || n >= count) return std::nullopt;
        return static_cast<KeyCode>(base + n);
    };
    if (auto k = numbered("Alpha", '0', 10)) return k;
    if (auto k = numbered("Keypad", 256, 10)) return k;
    if (auto k = numbered("JoystickButton", 330, 20)) return k;
    // Base 281 makes F1 282 and F12 293. "F0" would land on 281, which is PageDown, so that result
    // is refused.
    if (name.size() > 1 && (name[0] == 'F' || name[0] == 'f')) {
        if (auto k = numbered(name.substr(0, 1), 281, 13); k && static_cast<int>(*k) > 281) return k;
    }
    return std::nullopt;
}

void FieldCodec<KeyCode>::Read(KeyCode& v, const nlohmann::json& j, FieldReader& r) {
    if (j.is_number_integer()) {
        v = static_cast<KeyCode>(j.get<int>());
    } else if (j.is_string()) {
        // An unknown name reports an error and leaves v as it was.
        if (auto k = KeyCodeFromName(j.get<std::string>())) {
            v = *k;
        } else {
            r.Error("unknown key '" + j.get<std::string>() + "' (a key number or a name such as Space, Mouse1, A)");
        }
    } else {
        detail::ExpectType(j, false, "a key number or name", r);
    }
}

}  // namespace tiptoe
