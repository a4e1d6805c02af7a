/*
 * Links a reward button to the ad flow by setting the shared reward number and then asking for a
 * video.
 */
#include "game/rewards/VideoRewardPanel.h"

#include "engine/core/TypeRegistry.h"
#include "game/core/SoundController.h"
#include "game/rewards/Data_KJ.h"
#include "game/rewards/RewardedAdsController.h"

namespace tiptoe {

void VideoRewardPanel::RewardedAd(int Adtype) {
    if (SoundController::instance()) SoundController::instance()->PlayBtnClickSound();
    // Must precede the request, because the hub reads this number when the reward is earned.
    Data_KJ::AdType = Adtype;
    if (RewardedAdsController::Instance()) RewardedAdsController::Instance()->ShowRewardedAd();
}

void VideoRewardPanel::Register(TypeBuilder<VideoRewardPanel>& type) {
    type.Operation("RewardedAd", &VideoRewardPanel::RewardedAd);
}

}  // namespace tiptoe
