/*
 * Records the area the player enters in a value shared through PlayerPrefsHandler; leaving a
 * volume does not reset it.
 */
#include "game/world/AreaName.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/core/PlayerPrefsHandler.h"

namespace tiptoe {

std::string AreaText(Areas area) {
    // A negative value becomes a huge size_t, so one comparison guards both ends: with ten names,
    // 10 gives "Areas(10)".
    auto i = static_cast<size_t>(area);
    if (i < EnumNames<Areas>::names.size()) return EnumNames<Areas>::names[i];
    return "Areas(" + std::to_string(static_cast<int>(area)) + ")";
}

void AreaName::OnTriggerEnter(Collider& other) {
    if (!other.Object().CompareTag(PlayerPrefsHandler::PlayerTag)) return;
    PlayerPrefsHandler::CurrentPlayerArea = area;
    Log::Info("currentPlayerArea : " + AreaText(area));
}

void AreaName::Register(TypeBuilder<AreaName>& type) {
    type.Field("area", &AreaName::area);
}

}  // namespace tiptoe
