#pragma once
// The one optional argument of an operation called by name: none, bool, int, float, text,
// an object or a component.
#include <string>
#include <variant>

namespace tiptoe {

class GameObject;
class Component;

enum class ArgKind { None, Bool, Int, Float, String, Object, Component };

/// Name of an argument kind as level files and messages spell it.
const char* ArgKindName(ArgKind kind);

struct Arg {
    std::variant<std::monostate, bool, int, float, std::string, GameObject*, Component*> value;

    Arg() = default;
    Arg(bool b) : value(b) {}
    Arg(int i) : value(i) {}
    Arg(float f) : value(f) {}
    Arg(const char* s) : value(std::string(s)) {}
    Arg(std::string s) : value(std::move(s)) {}
    Arg(GameObject* o) : value(o) {}
    Arg(Component* c) : value(c) {}

    ArgKind Kind() const { return static_cast<ArgKind>(value.index()); }
    bool AsBool() const { return std::get<bool>(value); }
    int AsInt() const { return std::get<int>(value); }
    float AsFloat() const {
        return Kind() == ArgKind::Int ? static_cast<float>(std::get<int>(value)) : std::get<float>(value);
    }
    const std::string& AsString() const { return std::get<std::string>(value); }
    GameObject* AsObject() const { return std::get<GameObject*>(value); }
    Component* AsComponent() const { return std::get<Component*>(value); }
    /// A readable form for messages and the script driver.
    std::string ToString() const;
};

}  // namespace tiptoe
