/*
 * Keeps a rewarded video ready for the first ad network and passes its earned-reward notification
 * on to the hub. Awake starts the worker-thread gate, Start sends the network's initialisation
 * through it, and the initialisation callback requests the first ad. From then on closing an ad
 * requests the next one, so the cycle sustains itself. Callbacks that can arrive late hold a Ref
 * and test it before touching the service.
 */
#include "game/rewards/AdMob_KJ.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Ref.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/BackgroundTask.h"
#include "engine/platform/LocalAdNetwork.h"
#include "engine/platform/SystemTime.h"
#include "game/core/WorldSingleton.h"
#include "game/rewards/AdsIds_KJ.h"
#include "game/rewards/Data_KJ.h"

namespace tiptoe {

AdMob_KJ::~AdMob_KJ() = default;

AdMob_KJ* AdMob_KJ::Instance() { return RegisteredInPlay<AdMob_KJ>(); }

void AdMob_KJ::Awake() {
    if (!RegisterFirst(*this)) {
        // Another scene's copy of the services: the running ones serve this scene too.
        idle_ = true;
        // The duplicate's object is destroyed only when the registered service's object survives
        // loads; otherwise the duplicate stays in the scene, idle.
        if (GetWorld().SurvivesLoads(&GetWorld().Get<AdMob_KJ>()->Object())) GetWorld().Destroy(&Object());
        return;
    }
    heavyAdsMethod = BackgroundTask::Run([] {
        SleepMilliseconds(100);
        return 10;
    });
}

void AdMob_KJ::Start() {
    if (idle_) return;
    GetWorld().DontDestroyOnLoad(&Object());
    const std::filesystem::path& data = GetWorld().Scenes().DataRoot();
    if (Analytics::File().empty() && !data.empty()) Analytics::Initialize(data);
    // Analytics is already set up for both kinds of device; on second-network devices Start
    // creates no ad.
    if (AdsIds_KJ::isHuaweiDevice) return;
    Network().SetPauseOnBackground(true);
    Ref<AdMob_KJ> self(this);
    AfterGate([self] {
        self->Network().Initialize([self] {
            if (!self) return;
            Log::Info("Admob Init Success");
            self->CreateAndLoadRewardedAd();
        });
    });
}

void AdMob_KJ::OnDestroy() {
    adNotifications_.clear();
    Unregister(*this);
}

RewardedAdNetwork& AdMob_KJ::Network() { return LocalAdNetwork::Of(GetWorld()); }

void AdMob_KJ::AfterGate(std::function<void()> work) {
    // An idle duplicate never started a gate, so its work is dropped here.
    if (!heavyAdsMethod) return;
    Ref<AdMob_KJ> self(this);
    heavyAdsMethod->WhenDone(MainThreadQueue::Of(GetWorld()), [self, work = std::move(work)] {
        // This test lets the work use its own Ref without testing it again.
        if (self) work();
    });
}

void AdMob_KJ::ShowRewardedAdmob() {
    if (rewardedAd && rewardedAd->IsLoaded()) {
        rewardedAd->Show();
        return;
    }
    CreateAndLoadRewardedAd();
    Log::Info("Rewarded ad is not ready yet");
}

void AdMob_KJ::CreateAndLoadRewardedAd() {
    Ref<AdMob_KJ> self(this);
    AfterGate([self] {
        // Assigning destroys the previous ad. Because gate work runs at a later frame, a closing
        // ad is not destroyed inside its own OnAdClosed notification.
        self->rewardedAd = self->Network().CreateRewardedAd(self->rewardedAdID);
        // Subscribing comes before Load so that no notification of the load can be missed.
        self->ListenTo(*self->rewardedAd);
        self->rewardedAd->Load(self->CreateAdRequest());
    });
}

void AdMob_KJ::ListenTo(RewardedAd& ad) {
    // The service holds the subscriptions, so a notification on its way when the service goes is dropped.
    adNotifications_.clear();
    auto to = [this](void (AdMob_KJ::*handler)()) { return [this, handler] { (this->*handler)(); }; };
    adNotifications_.push_back(ad.OnAdLoaded().Connect(to(&AdMob_KJ::HandleRewardedAdLoaded)));
    adNotifications_.push_back(ad.OnAdOpening().Connect(to(&AdMob_KJ::HandleRewardedAdOpening)));
    adNotifications_.push_back(ad.OnAdFailedToShow().Connect(to(&AdMob_KJ::HandleRewardedAdFailedToShow)));
    adNotifications_.push_back(ad.OnUserEarnedReward().Connect(to(&AdMob_KJ::HandleUserEarnedReward)));
    adNotifications_.push_back(ad.OnAdClosed().Connect(to(&AdMob_KJ::HandleRewardedAdClosed)));
}

AdRequest AdMob_KJ::CreateAdRequest() { return AdRequest{}; }

void AdMob_KJ::HandleUserEarnedReward() { Data_KJ::RewardedAdWatched(); }

void AdMob_KJ::HandleRewardedAdClosed() { CreateAndLoadRewardedAd(); }

void AdMob_KJ::Register(TypeBuilder<AdMob_KJ>& type) {
    type.Field("rewardedAdID", &AdMob_KJ::rewardedAdID);
    type.Operation("ShowRewardedAdmob", &AdMob_KJ::ShowRewardedAdmob);
    type.Operation("CreateAndLoadRewardedAd", &AdMob_KJ::CreateAndLoadRewardedAd);
}

}  // namespace tiptoe
