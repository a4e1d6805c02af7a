#pragma once
// The completion panel: pays the level's coins when it first shows, doubles them after a watched
// double-coins video, and counts toward the large cross-promotion panel.
#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace tiptoe {

class Text;
template <class T>
class TypeBuilder;

class GameCompleteScript : public Component {
public:
    /// Coins paid for a completed level.
    int rewardCoins = 100;
    /// Shows the coins won on this panel.
    Ref<Text> rewardText;

    /// First showing: completion sound, shows the reward (paying it unless the completion already
    /// did), refreshes the coin counters, counts toward the cross-promotion panel.
    void Start() override;
    /// Adds rewardCoins to the saved coins, once per panel. The completion calls it when the level
    /// ends, in the same saved write as the progression, so no kill can keep one without the other.
    void PayReward();
    /// Listens to the double-coins reward while the panel is shown.
    void OnEnable() override;
    void OnDisable() override;
    /// Pays rewardCoins once more and shows twice the reward.
    void GiveCoinsReward_2x();

    static void Register(TypeBuilder<GameCompleteScript>& type);

private:
    bool paid_ = false;
    Subscription doubleCoinsReward_;
};

}  // namespace tiptoe
