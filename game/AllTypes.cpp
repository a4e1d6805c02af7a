/*
 * Registers the engine's types, then the game's, through one call.
 */
#include "engine/setup/Engine.h"
#include "game/GameTypes.h"

namespace tiptoe {

void RegisterAllTypes(TypeRegistry& registry) {
    RegisterEngineTypes(registry);
    RegisterGameTypes(registry);
}

}  // namespace tiptoe
