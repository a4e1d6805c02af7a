#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/core/SoundController.h"
#include "game/level/GamePlayManager.h"
#include "game/level/LevelBasedParams.h"
#include "game/level/MissionObjectives.h"
#include "game/menus/LoadingScript.h"
#include "game/menus/SplashScript.h"
#include "game/rewards/Data_KJ.h"
#include "game/ui/CoinMove.h"
#include "game/ui/GameCompleteScript.h"
#include "game/ui/GameOverScript.h"
#include "game/ui/GamePlayUIManager.h"
#include "game/ui/ImageFader.h"
#include "game/world/AreaName.h"
#include "game/world/AreaSystem.h"

namespace tiptoe {

void RegisterGameTypes(TypeRegistry& registry) {
    // core
    registry.Register<SoundController>("SoundController");
    // level
    registry.Register<MissionObjectives>("MissionObjectives");
    registry.Register<LevelBasedParams>("LevelBasedParams");
    registry.Register<GamePlayManager>("GamePlayManager");
    // world
    registry.Register<AreaName>("AreaName");
    registry.Register<AreaSystem>("AreaSystem");
    // ui
    registry.Register<ImageFader>("ImageFader");
    registry.Register<CoinMove>("CoinMove");
    registry.Register<GamePlayUIManager>("GamePlayUIManager");
    registry.Register<GameCompleteScript>("GameCompleteScript");
    registry.Register<GameOverScript>("GameOverScript");
    // menus
    registry.Register<LoadingScript>("LoadingScript");
    registry.Register<SplashScript>("SplashScript");
    // rewards
    registry.Register<Data_KJ>("Data_KJ");
}

}  // namespace tiptoe
