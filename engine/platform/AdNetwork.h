#pragma once
// What the game needs of a rewarded-video ad network, in the two shapes networks come in.
//
// RewardedAdNetwork keeps one video at a time: create a rewarded ad for an ad-unit identifier, load it,
// ask whether it is loaded, show it; it reports through notifications (loaded, failed to load, opening,
// failed to show, user earned reward, closed). PlacementAdNetwork keeps its own readiness per named
// placement and reports one result per shown video (failed, skipped, finished).
//
// Every notification and result is delivered on the main thread, never inside the call that caused it.
// A rewarded ad's notifications are signals: a listener keeps the Subscription, so one that has gone
// is not called, even for a notification already on its way.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Signal.h"

namespace tiptoe {

enum class AdShowResult { Failed, Skipped, Finished };

/// Options of one load; a default request asks for nothing in particular.
struct AdRequest {
    std::vector<std::string> keywords;
};

/// The notifications of one rewarded ad, raised by the network that made it.
struct RewardedAdSignals {
    Signal<> adLoaded;
    Signal<> adFailedToLoad;
    Signal<> adOpening;
    Signal<> adFailedToShow;
    Signal<> userEarnedReward;
    Signal<> adClosed;
};

/// One rewarded video of a RewardedAdNetwork.
class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    virtual void Load(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;

    Signal<>::Sink OnAdLoaded() { return Signal<>::Sink(Signals().adLoaded); }
    Signal<>::Sink OnAdFailedToLoad() { return Signal<>::Sink(Signals().adFailedToLoad); }
    Signal<>::Sink OnAdOpening() { return Signal<>::Sink(Signals().adOpening); }
    Signal<>::Sink OnAdFailedToShow() { return Signal<>::Sink(Signals().adFailedToShow); }
    Signal<>::Sink OnUserEarnedReward() { return Signal<>::Sink(Signals().userEarnedReward); }
    Signal<>::Sink OnAdClosed() { return Signal<>::Sink(Signals().adClosed); }

protected:
    virtual RewardedAdSignals& Signals() = 0;
};

class RewardedAdNetwork {
public:
    virtual ~RewardedAdNetwork() = default;
    /// Whether the game is paused while a video covers it on platforms that ask.
    virtual void SetPauseOnBackground(bool pause) = 0;
    virtual void Initialize(std::function<void()> onComplete) = 0;
    virtual std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) = 0;
};

class PlacementAdNetwork {
public:
    virtual ~PlacementAdNetwork() = default;
    virtual void InitializePlacements(const std::string& gameId, bool testMode) = 0;
    virtual bool IsReady(std::string_view placement) const = 0;
    virtual void Show(std::string_view placement, std::function<void(AdShowResult)> onResult) = 0;
};

}  // namespace tiptoe
