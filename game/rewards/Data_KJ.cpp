/*
 * Turns the number in the static AdType into a raised event and an analytics report. A button sets
 * the number, the ad layer later calls RewardedAdWatched, and the switch there picks the signal
 * and its label. The amounts in the labels are text only: paying is left to the subscribers. Since
 * the state is static, granting needs no hub instance.
 */
#include "game/rewards/Data_KJ.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/Analytics.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/core/LevelFlow.h"
#include "game/core/WorldSingleton.h"

namespace tiptoe {

namespace {

void SendAdEvent(std::string_view placement) {
    Analytics::NewAdEvent(AdAction::RewardReceived, tiptoe::AdType::RewardedVideo, "Admob", placement);
}

/// Raises a reward without argument when anyone listens, then reports it.
void Grant(const Signal<>& event, std::string_view placement) {
    // The report goes out even when nobody listens.
    if (event.HasSubscribers()) event.Emit();
    SendAdEvent(placement);
}

}  // namespace

void Data_KJ::RewardedAdWatched() {
    // With AdType 2 this raises OnRewardCoins_3000 and reports "3000 Coins"; the initial 0 reaches
    // the default and does neither.
    switch (AdType) {
        case 1:
            Grant(OnRewardCoins_1000, "1000 Coins");
            break;
        case 2:
            Grant(OnRewardCoins_3000, "3000 Coins");
            break;
        case 3:
            Grant(OnRewardCoins_5000, "5000 Coins");
            break;
        case 4:
            Grant(OnRewardCoins_10000, "10000 Coins");
            break;
        case 5:
            Grant(OnRewardCoins_15000, "15000 Coins");
            break;
        case 6:
            Grant(OnRewardCoins_20000, "20000 Coins");
            break;
        case 7:
            Grant(OnRewardCoins_2x, "2x Coins");
            break;
        case 8: {
            int mode = PlayerPrefsHandler::CurrentMode();
            // This signal carries an int, so Grant cannot raise it. A mode other than 0 or 1
            // raises nothing, yet the report is still sent.
            if (OnRewardLevel.HasSubscribers()) {
                if (mode == 1) {
                    OnRewardLevel.Emit(PlayerPrefsHandler::Mode1_UnlockLevel());
                } else if (mode == 0) {
                    OnRewardLevel.Emit(PlayerPrefsHandler::Mode0_UnlockLevel());
                }
            }
            SendAdEvent("Level Unlock");
            break;
        }
        case 9:
            // The skip runs first, so the design event names the level the skip moved on to.
            Grant(OnRewardSkipLevel, "Skip Level");
            // Without a world in play or a LevelFlow in it, only the design event is left out.
            if (World* world = World::InPlay(); LevelFlow* flow = world ? LevelFlow::Of(*world) : nullptr)
                flow->GASkipLevelRewardEvent();
            break;
        case 10:
            Grant(OnRewardWifeDistraction, "Wife Distraction");
            break;
        default:
            break;
    }
}

void Data_KJ::Start() {
    // Every copy shares the static hub; keeping one alive is enough.
    if (!RegisterFirst(*this)) return;
    GetWorld().DontDestroyOnLoad(&Object());
}

void Data_KJ::OnDestroy() {
    Unregister(*this);
}

void Data_KJ::SetAdType(int adType) {
    AdType = adType;
}

void Data_KJ::Register(TypeBuilder<Data_KJ>& type) {
    type.Operation("SetAdType", &Data_KJ::SetAdType);
    type.Operation("RewardedAdWatched", &Data_KJ::GrantReward);
}

}  // namespace tiptoe
