#pragma once
// The single entry for showing a reward video: picks the network the device uses, checks that a video
// is ready, and tells the player with a toast when none is. Survives scene loads; the first controller
// created is the one in use.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/platform/AdNetwork.h"

namespace tiptoe {

template <class T>
class TypeBuilder;

class RewardedAdsController : public Component {
public:
    static RewardedAdsController* Instance();
    /// The one message the player sees when no video can be shown.
    static constexpr std::string_view NotAvailable = "Video ad not available at this time";

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    /// Shows a video through the network in use, or the toast.
    void ShowRewardedAd();
    /// Shows a video through the second network, or the toast.
    void SecondNetworkRewarded();
    /// The second network's report on a shown video.
    void HandleShowResult(AdShowResult result);

    static void Register(TypeBuilder<RewardedAdsController>& type);
};

}  // namespace tiptoe
