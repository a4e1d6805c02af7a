#pragma once
// The reward hub: a finished reward video becomes the reward that was asked for. The button that
// offers a reward stores its number in AdType before the video is requested; when the ad layer
// reports the reward as earned it calls RewardedAdWatched, which raises the event of that number
// and reports the reward to analytics. Screens subscribe while they are enabled: each keeps the
// Subscription that Connect returns and drops it when disabled (or destroyed).
//
// Reward numbers: 1..6 store coin packs, 7 double level coins, 8 level unlock, 9 skip level,
// 10 wife distraction. All members are static; the component only keeps its object alive across loads.
#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace tiptoe {

template <class T>
class TypeBuilder;

using RewardCoins_1000 = Signal<>::Slot;
using RewardCoins_3000 = Signal<>::Slot;
using RewardCoins_5000 = Signal<>::Slot;
using RewardCoins_10000 = Signal<>::Slot;
using RewardCoins_15000 = Signal<>::Slot;
using RewardCoins_20000 = Signal<>::Slot;
using RewardCoins_2x = Signal<>::Slot;
/// Handlers of the level-unlock reward receive the current mode's unlocked-level count.
using RewardLevel = Signal<int>::Slot;
using RewardSkipLevel = Signal<>::Slot;
using RewardWifeDistraction = Signal<>::Slot;

class Data_KJ : public Component {
public:
    static inline Signal<> OnRewardCoins_1000;
    static inline Signal<> OnRewardCoins_3000;
    static inline Signal<> OnRewardCoins_5000;
    static inline Signal<> OnRewardCoins_10000;
    static inline Signal<> OnRewardCoins_15000;
    static inline Signal<> OnRewardCoins_20000;
    static inline Signal<> OnRewardCoins_2x;
    static inline Signal<int> OnRewardLevel;
    static inline Signal<> OnRewardSkipLevel;
    static inline Signal<> OnRewardWifeDistraction;

    /// The number of the reward the next finished video grants; never reset by the hub.
    static inline int AdType = 0;

    /// Grants the reward of AdType: raises its event (when it has subscribers) and sends the ad event.
    static void RewardedAdWatched();

    /// Marks the object to survive scene loads (only the first hub does; later copies stay scene objects).
    void Start() override;
    void OnDestroy() override;

    /// Sets AdType as a reward button does before asking for a video.
    void SetAdType(int adType);
    /// RewardedAdWatched for event hooks and scripts (registered as "RewardedAdWatched").
    void GrantReward() { RewardedAdWatched(); }

    static void Register(TypeBuilder<Data_KJ>& type);

private:
};

}  // namespace tiptoe
