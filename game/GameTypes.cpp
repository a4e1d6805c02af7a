/*
 * Pairs the game's component classes with the text names scene files use for them, and enters the
 * pairs in the registry the caller passes in. It is one straight run of calls with no conditions
 * and no state of its own, so it has to run on a registry before scenes that name these types are
 * read with it. The compiler checks the class in each pair but not the text, so a slip in the text
 * shows up only when a scene's name finds no type. One entry, a state behaviour, goes through a
 * free function instead of the registry.
 */
#include "game/GameTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game/core/SoundController.h"
#include "game/level/GamePlayManager.h"
#include "game/level/LevelBasedParams.h"
#include "game/level/MissionObjectives.h"
#include "game/menus/AchievementsScript.h"
#include "game/menus/DailyRewards.h"
#include "game/menus/IntegrationTimedRewards.h"
#include "game/menus/LevelSelectionScript.h"
#include "game/ui/LoadingScript.h"
#include "game/menus/MenusManager.h"
#include "game/menus/SettingsScript.h"
#include "game/menus/SplashScript.h"
#include "game/menus/StoreScript.h"
#include "game/menus/TimedRewards.h"
#include "game/player/CurveMovement.h"
#include "game/ui/DesktopControls.h"
#include "game/player/FirstPersonController.h"
#include "game/player/Inventory.h"
#include "game/player/PickableItem.h"
#include "game/promo/CPManager.h"
#include "game/promo/CheckInternetPing_KJ.h"
#include "game/promo/CrossPromotion.h"
#include "game/rewards/AdMob_KJ.h"
#include "game/rewards/AdsIds_KJ.h"
#include "game/rewards/Data_KJ.h"
#include "game/rewards/HideOnReward.h"
#include "game/rewards/RewardVideoScreen.h"
#include "game/rewards/RewardedAdsController.h"
#include "game/rewards/VideoRewardPanel.h"
#include "game/ui/ControlHints.h"
#include "game/ui/LevelHintText.h"
#include "game/ui/CoinMove.h"
#include "game/ui/RadarArrows.h"
#include "game/ui/GameCompleteScript.h"
#include "game/ui/GameOverScript.h"
#include "game/ui/GamePlayUIManager.h"
#include "game/ui/ImageFader.h"
#include "game/world/AreaName.h"
#include "game/world/AreaSystem.h"
#include "game/world/AddForce.h"
#include "game/world/AnimationEventTrigger.h"
#include "game/world/BulletsDamage.h"
#include "game/world/DestroyObject.h"
#include "game/world/GenericTrigger.h"
#include "game/world/ItemAnimator.h"
#include "game/world/MessageBehaviour.h"
#include "game/world/NightLook.h"
#include "game/world/ObjectEventTrigger.h"
#include "game/world/ShowEffect.h"
#include "game/world/destruction.h"
#include "game/world/GenericAction.h"
#include "game/world/GenericActionListener.h"
#include "game/wife/AlertMarker.h"
#include "game/wife/FacialExpressions.h"
#include "game/wife/Footsteps.h"
#include "game/wife/FacialImpression.h"
#include "game/wife/SimpleAI.h"
#include "game/wife/SleepingWife.h"
#include "game/wife/TypeDialouge.h"
#include "game/wife/WifeTuning.h"
#include "game/wife/WifeAI.h"

namespace tiptoe {

// A new component needs its header included above and one line here, with the class as template
// argument and its name as text. The text is what ties saved scenes to the class, so when a class
// is renamed, either the old text stays or the scene files change with it.
void RegisterGameTypes(TypeRegistry& registry) {
    // core
    registry.Register<SoundController>("SoundController");
    // level
    registry.Register<MissionObjectives>("MissionObjectives");
    registry.Register<LevelBasedParams>("LevelBasedParams");
    // The concrete manager is entered, not the LevelFlow interface that other parts reach it by:
    // LevelFlow has pure virtual methods, so no object could be made from it.
    registry.Register<GamePlayManager>("GamePlayManager");
    // player
    registry.Register<Inventory>("Inventory");
    // Layers::PickableItem shares this name but is a layer number, 9. A scene gives the layer by
    // that number and the component by this text, so setting one does not set the other.
    registry.Register<PickableItem>("PickableItem");
    registry.Register<CurveMovement>("CurveMovement");
    registry.Register<FirstPersonController>("FirstPersonController");
    // The header lies in game/ui although the entry stands with the player's. The groups only help
    // reading: the registered name carries no folder or group.
    registry.Register<DesktopControls>("DesktopControls");
    // world
    registry.Register<GenericAction>("GenericAction");
    registry.Register<GenericActionListener>("GenericActionListener");
    registry.Register<AreaName>("AreaName");
    registry.Register<NightLook>("NightLook");
    registry.Register<AreaSystem>("AreaSystem");
    registry.Register<GenericTrigger>("GenericTrigger");
    registry.Register<ObjectEventTrigger>("ObjectEventTrigger");
    registry.Register<AnimationEventTrigger>("AnimationEventTrigger");
    registry.Register<ItemAnimator>("ItemAnimator");
    // Lower case is the class's real name, and the text follows it. Changing one alone would part
    // the two.
    registry.Register<destruction>("destruction");
    registry.Register<BulletsDamage>("BulletsDamage");
    registry.Register<AddForce>("AddForce");
    registry.Register<DestroyObject>("DestroyObject");
    registry.Register<ShowEffect>("ShowEffect");
    // The registry is not handed to this call, so the choice of `registry` has no influence on
    // where this type is entered. A further state behaviour belongs in a call like this one, not
    // in registry.Register.
    RegisterStateBehaviour<MessageBehaviour>("MessageBehaviour");
    // wife
    registry.Register<WifeAI>("WifeAI");
    registry.Register<SleepingWife>("SleepingWife");
    registry.Register<SimpleAI>("SimpleAI");
    registry.Register<FacialExpressions>("FacialExpressions");
    // A class of its own beside FacialExpressions, despite the close name; a scene that names one
    // does not get the other.
    registry.Register<FacialImpression>("FacialImpression");
    // The text repeats the class's spelling. Respelling the text alone would leave scenes that use
    // this name without a type.
    registry.Register<TypeDialouge>("TypeDialouge");
    registry.Register<WifeTuning>("WifeTuning");
    registry.Register<AlertMarker>("AlertMarker");
    registry.Register<Footsteps>("Footsteps");
    // ui
    registry.Register<ImageFader>("ImageFader");
    registry.Register<CoinMove>("CoinMove");
    registry.Register<RadarArrows>("RadarArrows");
    registry.Register<ControlHints>("ControlHints");
    registry.Register<LevelHintText>("LevelHintText");
    registry.Register<GamePlayUIManager>("GamePlayUIManager");
    registry.Register<GameCompleteScript>("GameCompleteScript");
    registry.Register<GameOverScript>("GameOverScript");
    // menus
    registry.Register<LoadingScript>("LoadingScript");
    registry.Register<SplashScript>("SplashScript");
    registry.Register<MenusManager>("MenusManager");
    registry.Register<LevelSelectionScript>("LevelSelectionScript");
    registry.Register<StoreScript>("StoreScript");
    registry.Register<AchievementsScript>("AchievementsScript");
    registry.Register<SettingsScript>("SettingsScript");
    registry.Register<DailyRewards>("DailyRewards");
    registry.Register<TimedRewards>("TimedRewards");
    registry.Register<IntegrationTimedRewards>("IntegrationTimedRewards");
    // rewards
    registry.Register<Data_KJ>("Data_KJ");
    registry.Register<AdsIds_KJ>("AdsIds_KJ");
    registry.Register<AdMob_KJ>("AdMob_KJ");
    registry.Register<RewardedAdsController>("RewardedAdsController");
    registry.Register<VideoRewardPanel>("VideoRewardPanel");
    registry.Register<RewardVideoScreen>("RewardVideoScreen");
    registry.Register<HideOnReward>("HideOnReward");
    // promo
    registry.Register<CPManager>("CPManager");
    registry.Register<CrossPromotion>("CrossPromotion");
    // The suffix is part of the registered name, here as in the rewards entries that have it, so a
    // scene has to include it.
    registry.Register<CheckInternetPing_KJ>("CheckInternetPing_KJ");
}

}  // namespace tiptoe
