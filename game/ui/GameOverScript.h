#pragma once
// The failure panel: plays the failure sound when it first shows and, after a watched skip-level
// video, moves the progression on as a completion would and reloads the game-play scene.
#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace tiptoe {

class GameObject;
template <class T>
class TypeBuilder;

class GameOverScript : public Component {
public:
    /// The skip-level reward-video button; hidden on the last level of the last mode.
    Ref<GameObject> levelSkipBtn;

    /// First showing: the failure sound.
    void Start() override;
    /// Hides the skip button on the last level of the last mode; listens to the skip reward.
    void OnEnable() override;
    void OnDisable() override;
    /// Unlocks the next level and reloads the game-play scene.
    void SkipLevel();

    static void Register(TypeBuilder<GameOverScript>& type);

private:
    Subscription skipReward_;
    bool skipped_ = false;
};

}  // namespace tiptoe
