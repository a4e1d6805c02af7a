#pragma once
// A file of the wife's folder reaching up to the interface: layout.includes_fail_up must report it.
#include "game/core/LevelFlow.h"
#include "game/ui/GamePlayUIManager.h"
