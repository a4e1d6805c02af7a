#pragma once
// The ad network the game ships with: it plays a reward "video" on the game's own full-screen video
// screen (a countdown and a close button) and serves both network shapes of AdNetwork.h. There is no
// network traffic; how it behaves comes from the game configuration (engine/platform/GameConfig.h), read afresh
// for every load and show, so every road can be played by hand and tested:
//
//   ads.first.ready         loads of the first network succeed (false: every load fails)   true
//   ads.first.loadSeconds   real seconds a load takes                                        1
//   ads.first.failToShow    a loaded video fails when shown                                  false
//   ads.second.ready        the second network's placement "rewardedVideo" has videos        true
//   ads.second.loadSeconds  real seconds after initialisation before it is ready            1
//   ads.second.failToShow   showing fails                                                    false
//   ads.videoSeconds        length of a video (its countdown)                                5
//   ads.skippable           the close button shows during the countdown (closing then skips) true
//
// A video counts as watched when its countdown reaches zero: the first network then sends "user earned
// reward", and "closed" when the player closes it; the second network reports finished on close, or
// skipped when closed before the end. Time is real (unscaled) time, so videos play while the game is
// held. One video shows at a time.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/AdNetwork.h"
#include "engine/platform/MainThreadQueue.h"

namespace tiptoe {

class LocalAdNetwork final : public Subsystem, public RewardedAdNetwork, public PlacementAdNetwork {
public:
    /// The world's network, added on first use.
    static LocalAdNetwork& Of(World& world);

    explicit LocalAdNetwork(MainThreadQueue::Poster queue);

    static constexpr std::string_view Placement = "rewardedVideo";

    // RewardedAdNetwork
    void SetPauseOnBackground(bool pause) override;
    void Initialize(std::function<void()> onComplete) override;
    std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;
    // PlacementAdNetwork
    void InitializePlacements(const std::string& gameId, bool testMode) override;
    bool IsReady(std::string_view placement) const override;
    void Show(std::string_view placement, std::function<void(AdShowResult)> onResult) override;

    /// The video on screen, as the video screen shows it.
    struct VideoOnScreen {
        float length = 0.0f;
        float secondsLeft = 0.0f;
        /// The countdown has run out: the reward is earned.
        bool watched = false;
        /// The close button may be offered now.
        bool canClose = false;
        /// Which network plays it ("first" or "second").
        std::string network;
    };
    /// The video on screen, or none.
    std::optional<VideoOnScreen> Showing() const;
    /// The player closed the video (does nothing when no video shows or it cannot be closed yet).
    void Close();

    bool FirstInitialized() const;
    bool SecondInitialized() const;
    bool PauseOnBackground() const;

    /// Moves the network's clock on by `seconds` of real time (the world does it every frame).
    void Advance(float seconds);
    void BeginFrame(World& world) override;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace tiptoe
