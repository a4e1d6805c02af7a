/*
 * Hides its object when the reward numbered adType is raised by the hub. OnEnable subscribes to
 * that reward's signal and OnDisable drops the subscription. The number is read only in OnEnable,
 * so a change takes effect at the next enabling.
 */
#include "game/rewards/HideOnReward.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "game/rewards/Data_KJ.h"

namespace tiptoe {

namespace {

// The numbers must agree with Data_KJ::RewardedAdWatched. 8 is left out because OnRewardLevel is a
// Signal<int> and does not fit the return type, so null means either 8 or no such reward.
Signal<>* RewardWithoutValue(int adType) {
    switch (adType) {
        case 1: return &Data_KJ::OnRewardCoins_1000;
        case 2: return &Data_KJ::OnRewardCoins_3000;
        case 3: return &Data_KJ::OnRewardCoins_5000;
        case 4: return &Data_KJ::OnRewardCoins_10000;
        case 5: return &Data_KJ::OnRewardCoins_15000;
        case 6: return &Data_KJ::OnRewardCoins_20000;
        case 7: return &Data_KJ::OnRewardCoins_2x;
        case 9: return &Data_KJ::OnRewardSkipLevel;
        case 10: return &Data_KJ::OnRewardWifeDistraction;
        default: return nullptr;
    }
}

}  // namespace

void HideOnReward::OnEnable() {
    auto hide = [this] { Object().SetActive(false); };
    if (Signal<>* reward = RewardWithoutValue(adType)) {
        paid_ = reward->Connect(hide);
    } else if (adType == 8) {
        // The level count is ignored; the grant alone hides the object.
        paid_ = Data_KJ::OnRewardLevel.Connect([hide](int) { hide(); });
    } else {
        Log::Warning("HideOnReward on " + Object().Name() + ": there is no reward " + std::to_string(adType));
    }
}

void HideOnReward::OnDisable() { paid_.Reset(); }

void HideOnReward::Register(TypeBuilder<HideOnReward>& type) { type.Field("adType", &HideOnReward::adType); }

}  // namespace tiptoe
