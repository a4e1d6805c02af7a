/*
 * Activates one randomly drawn child whenever the object is enabled.
 */
#include "game/world/ShowEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace tiptoe {

void ShowEffect::OnEnable() {
    const int count = static_cast<int>(Object().ChildCount());
    // Without children there is no index to draw.
    if (count == 0) return;
    // The index must stay below count, so this relies on Range leaving out its upper bound: 3
    // children give 0, 1 or 2.
    Object().Child(static_cast<size_t>(GetWorld().GetRandom().Range(0, count)))->SetActive(true);
}

void ShowEffect::Register(TypeBuilder<ShowEffect>&) {}

}  // namespace tiptoe
