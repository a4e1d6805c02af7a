#pragma once
// The first ad network's rewarded-video service: initialises analytics and the network, keeps one
// rewarded video loaded, shows it and hands each earned reward to the reward hub.
//
// Start-up gate: when the service is created it starts a one-shot task on a worker thread that sleeps
// 100 ms. The network's initialisation and every creation of a rewarded ad wait for it; their work
// reaches the main thread through the world's MainThreadQueue, so it runs at a later frame, never inside
// the step that asked for it.
//
// The service survives scene loads. Each scene carries a copy so that any scene can be started on its
// own; a copy made while a service already runs removes its object (the services' prefab) again.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/platform/AdNetwork.h"

namespace tiptoe {

class BackgroundTask;
template <class T>
class TypeBuilder;

class AdMob_KJ : public Component {
public:
    /// The running service.
    static AdMob_KJ* Instance();
    /// The current rewarded ad; replaced by every load.
    std::unique_ptr<RewardedAd> rewardedAd;
    /// Rewarded ad-unit identifier, handed over by AdsIds_KJ.
    std::string rewardedAdID;
    /// The start-up gate.
    std::shared_ptr<BackgroundTask> heavyAdsMethod;

    ~AdMob_KJ() override;
    /// Registers the service and starts the gate.
    void Awake() override;
    /// Survives loads, initialises analytics and, on first-network devices, the network.
    void Start() override;
    void OnDestroy() override;

    /// Shows the loaded video, or starts a load when there is none.
    void ShowRewardedAdmob();
    /// Creates and loads a fresh rewarded ad once the gate has opened.
    void CreateAndLoadRewardedAd();
    /// A request with the network's default options.
    AdRequest CreateAdRequest();

    void HandleRewardedAdLoaded() {}
    void HandleRewardedAdOpening() {}
    void HandleRewardedAdFailedToShow() {}
    /// The network says the user watched the video: the hub grants the reward.
    void HandleUserEarnedReward();
    /// The video was closed: the next one starts loading.
    void HandleRewardedAdClosed();

    /// The network this service talks to.
    RewardedAdNetwork& Network();

    static void Register(TypeBuilder<AdMob_KJ>& type);

private:
    /// Runs `work` on the main thread once the gate has opened (at the earliest at the next frame).
    void AfterGate(std::function<void()> work);
    /// Listens to the current ad's notifications; replaced with the ad, dropped with the service.
    void ListenTo(RewardedAd& ad);
    bool idle_ = false;
    std::vector<Subscription> adNotifications_;
};

}  // namespace tiptoe
