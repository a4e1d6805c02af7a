#pragma once
// Decides at start-up which ad network this device uses: the second network on devices whose model
// names one of two vendors, the first network everywhere else. The identifiers come from the game configuration
// file when the scene leaves them empty.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class AdMob_KJ;
template <class T>
class TypeBuilder;

class AdsIds_KJ : public Component {
public:
    /// The first network's rewarded ad-unit identifier (configuration "ads.rewardedAdUnit" when empty).
    std::string adMobRewarded;
    /// The second network's game identifier (configuration "ads.secondNetworkId" when empty).
    std::string secondNetworkId;
    /// True when the device's model names one of the two vendors: the second network is in use.
    static inline bool isHuaweiDevice = false;
    /// Receives the rewarded ad-unit identifier.
    Ref<AdMob_KJ> admob;

    /// The device rule; runs before the ad service's first frame.
    void Awake() override;

    /// True when the lower-cased model names one of the two vendors of the second network.
    static bool UsesSecondNetwork(const std::string& deviceModel);

    static void Register(TypeBuilder<AdsIds_KJ>& type);
};

}  // namespace tiptoe
