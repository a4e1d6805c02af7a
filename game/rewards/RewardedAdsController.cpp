/*
 * Routes a request for a reward video to the network this device uses and shows a toast when no
 * video is ready. The two networks report back differently: the first pays through AdMob_KJ's own
 * notification handler, the second through the result callback handled here. Both end in
 * Data_KJ::RewardedAdWatched, so AdType must be set before a video is requested.
 */
#include "game/rewards/RewardedAdsController.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/LocalAdNetwork.h"
#include "engine/ui/Toast.h"
#include "game/rewards/AdMob_KJ.h"
#include "game/rewards/AdsIds_KJ.h"
#include "game/rewards/Data_KJ.h"
#include "game/core/WorldSingleton.h"

namespace tiptoe {

RewardedAdsController* RewardedAdsController::Instance() { return RegisteredInPlay<RewardedAdsController>(); }

void RewardedAdsController::Awake() {
    RegisterFirst(*this);
}

void RewardedAdsController::Start() {
    // Later controllers are not registered, so they stay ordinary scene objects and go with their
    // scene.
    if (GetWorld().Get<RewardedAdsController>() == this) GetWorld().DontDestroyOnLoad(&Object());
}

void RewardedAdsController::OnDestroy() {
    Unregister(*this);
}

void RewardedAdsController::ShowRewardedAd() {
    if (AdsIds_KJ::isHuaweiDevice) {
        SecondNetworkRewarded();
        return;
    }
    AdMob_KJ* admob = AdMob_KJ::Instance();
    // Readiness is tested here because ShowRewardedAdmob only logs and starts a load when no video
    // is loaded, which would tell the player nothing.
    if (!admob || !admob->rewardedAd || !admob->rewardedAd->IsLoaded()) {
        Toast::Show(GetWorld(), std::string(NotAvailable));
        return;
    }
    admob->ShowRewardedAdmob();
}

void RewardedAdsController::SecondNetworkRewarded() {
    PlacementAdNetwork& network = LocalAdNetwork::Of(GetWorld());
    if (!network.IsReady(LocalAdNetwork::Placement)) {
        Toast::Show(GetWorld(), std::string(NotAvailable));
        return;
    }
    // The result arrives through a callback that may outlive the controller; if it is gone, the
    // result is dropped and no reward is granted.
    Ref<RewardedAdsController> self(this);
    network.Show(LocalAdNetwork::Placement, [self](AdShowResult result) {
        if (self) self->HandleShowResult(result);
    });
}

void RewardedAdsController::HandleShowResult(AdShowResult result) {
    switch (result) {
        case AdShowResult::Failed:
            Log::Error("The ad failed to be shown.");
            break;
        case AdShowResult::Skipped:
            Log::Info("The ad was skipped before reaching the end.");
            break;
        // Only a finished video pays; a skipped or failed one is just logged.
        case AdShowResult::Finished:
            Log::Info("The ad was successfully shown.");
            Data_KJ::RewardedAdWatched();
            break;
    }
}

void RewardedAdsController::Register(TypeBuilder<RewardedAdsController>& type) {
    type.Operation("ShowRewardedAd", &RewardedAdsController::ShowRewardedAd);
    type.Operation("SecondNetworkRewarded", &RewardedAdsController::SecondNetworkRewarded);
}

}  // namespace tiptoe
