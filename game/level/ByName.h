#pragma once
// Reaching components of other subsystems by the names they register, so the level flow needs no
// compile-time knowledge of the player's and the wife's component types.
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tiptoe {

class GameObject;

class ByName {
public:
    ByName() = delete;
    /// Sets the registered field `field` (value as in a scene file) on every component of `object`
    /// that has one of that name; returns how many were set. Bad values are logged.
    static int SetField(GameObject* object, std::string_view field, const nlohmann::json& value);
};

}  // namespace tiptoe
