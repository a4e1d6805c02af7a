#pragma once
// The coin store of the menu: six coin rewards earned by watching reward videos. One video pays 1000
// coins at once; five packs pay 3000, 5000, 10000, 15000 and 20000 coins after 2, 3, 4, 5 and 6
// videos. The videos watched toward each pack are saved, so progress survives leaving the store and
// restarting the game; each pack shows it as "watched/needed". The store only reacts to the reward
// hub's events, and only while its screen is enabled.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"

namespace tiptoe {

class GameObject;
class Text;
template <class T>
class TypeBuilder;

class StoreScript : public Component {
public:
    /// Progress texts of the packs: 0 the 3000-coin pack ... 4 the 20000-coin pack.
    std::vector<Ref<Text>> videoCounterTexts;
    /// The panel that holds the coin packs.
    Ref<GameObject> cashBundles;

    /// Listens to the six coin rewards and shows the packs' progress.
    void OnEnable() override;
    void OnDisable() override;

    /// The coin-pack tab: shows the packs.
    void OpenBundles(int no);
    /// One video: 1000 coins at once.
    void GiveCoinsReward_1000();
    void GiveCoinsReward_3000();
    void GiveCoinsReward_5000();
    void GiveCoinsReward_10000();
    void GiveCoinsReward_15000();
    void GiveCoinsReward_20000();

    static void Register(TypeBuilder<StoreScript>& type);

private:
    /// The six coin-pack rewards, connected while the store is shown.
    std::vector<Subscription> rewards_;
    /// Counts one video toward pack `pack` (0..4) and pays it on its last video.
    void PackStep(int pack);
    void ShowProgress(int pack);
};

}  // namespace tiptoe
