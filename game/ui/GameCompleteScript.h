#pragma once
// The completion panel: pays the level's coins when it first shows, doubles them after a watched
// double-coins video, and counts toward the large cross-promotion panel.
#include "engine/core/Component.h"

namespace tiptoe {

class Text;
template <class T>
class TypeBuilder;

class GameCompleteScript : public Component {
public:
    /// Coins paid for a completed level.
    int rewardCoins = 100;
    /// Shows the coins won on this panel.
    Text* rewardText = nullptr;

    /// First showing: completion sound, pays rewardCoins, counts toward the cross-promotion panel.
    void Start() override;
    /// Listens to the double-coins reward while the panel is shown.
    void OnEnable() override;
    void OnDisable() override;
    /// Pays rewardCoins once more and shows twice the reward.
    void GiveCoinsReward_2x();

    static void Register(TypeBuilder<GameCompleteScript>& type);
};

}  // namespace tiptoe
