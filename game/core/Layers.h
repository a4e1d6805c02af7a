#pragma once
// The object layers the game's code and scene files agree on (scene files give layers by number).
#include <cstdint>

namespace tiptoe::Layers {

inline constexpr int Default = 0;
/// Objects the interaction ray and the ground check never see (the husband's own body).
inline constexpr int IgnoreRaycast = 2;
/// Action points the husband looks at.
inline constexpr int GenericAction = 8;
/// Items the husband can pick up.
inline constexpr int PickableItem = 9;

/// The mask of one layer.
constexpr int32_t Mask(int layer) {
    return static_cast<int32_t>(1u << static_cast<unsigned>(layer));
}

}  // namespace tiptoe::Layers
