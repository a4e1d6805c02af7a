#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"

namespace tiptoe {

void RegisterGameTypes(TypeRegistry& registry) {
    (void)registry;
}

}  // namespace tiptoe
