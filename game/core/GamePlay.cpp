/*
 * Looks up, per World, the level flow as a nullable pointer and the attempt's events as a
 * reference.
 */
#include "engine/core/World.h"
#include "game/core/GamePlayEvents.h"
#include "game/core/LevelFlow.h"

namespace tiptoe {

LevelFlow* LevelFlow::Of(const World& world) { return world.Get<LevelFlow>(); }

GamePlayEvents& GamePlayEvents::Of(World& world) { return world.State<GamePlayEvents>(); }

}  // namespace tiptoe
