/*
 * Picks the ad network in Awake from the device's model. Empty identifiers are filled from the
 * configuration first, because either branch may hand one on. The choice stays in the static
 * isHuaweiDevice, which AdMob_KJ::Start reads, so Awake has to run before that Start.
 */
#include "game/rewards/AdsIds_KJ.h"

#include <algorithm>
#include <cctype>

#include "engine/core/TypeRegistry.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/LocalAdNetwork.h"
#include "engine/platform/GameConfig.h"
#include "game/rewards/AdMob_KJ.h"

namespace tiptoe {

bool AdsIds_KJ::UsesSecondNetwork(const std::string& deviceModel) {
    std::string model = deviceModel;
    std::transform(model.begin(), model.end(), model.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // find returns a position, and 0 is a match at the very start, so the test is against npos.
    return model.find("huawei") != std::string::npos || model.find("honor") != std::string::npos;
}

void AdsIds_KJ::Awake() {
    if (adMobRewarded.empty()) adMobRewarded = GameConfig::Text("ads.rewardedAdUnit");
    if (secondNetworkId.empty()) secondNetworkId = GameConfig::Text("ads.secondNetworkId");
    if (UsesSecondNetwork(DeviceInfo::Model())) {
        isHuaweiDevice = true;
        LocalAdNetwork::Of(GetWorld()).InitializePlacements(secondNetworkId, false);
    } else {
        // Written in this branch too, since a static value outlives the scene.
        isHuaweiDevice = false;
        if (admob) admob->rewardedAdID = adMobRewarded;
    }
}

void AdsIds_KJ::Register(TypeBuilder<AdsIds_KJ>& type) {
    type.Field("adMobRewarded", &AdsIds_KJ::adMobRewarded)
        .Field("secondNetworkId", &AdsIds_KJ::secondNetworkId)
        .Field("admob", &AdsIds_KJ::admob);
}

}  // namespace tiptoe
