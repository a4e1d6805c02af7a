#pragma once
// The full-screen reward-video screen of the local ad network: while the network plays a video it
// covers the game, counts down to the reward and offers the close button (during the countdown only
// when videos may be skipped). The game is held (time scale 0) while a video shows and goes on at its
// earlier speed when the video is closed.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class GameObject;
class Text;
template <class T>
class TypeBuilder;

class RewardVideoScreen : public Component {
public:
    /// The full-screen panel, shown while a video plays.
    Ref<GameObject> screen;
    /// "Reward in N" during the countdown, then "Reward earned".
    Ref<Text> countdownText;
    /// What closing now means for the reward.
    Ref<Text> hintText;
    Ref<GameObject> closeButton;
    /// Read only: a video could be shown now on the network in use (for scripts and the inspector).
    bool videoReady = false;

    void Awake() override;
    void OnDestroy() override;
    /// Shows or hides the screen as the network plays videos (only the first screen created does).
    void Update() override;
    /// The close button: ends the video (skipping it when the countdown has not run out).
    void Close();
    /// Changes one setting of the local network for the rest of the run: "key=value", the value in
    /// JSON ("ads.first.ready=false"). For trying the video roads by hand and in scripts.
    void Configure(std::string assignment);

    static void Register(TypeBuilder<RewardVideoScreen>& type);

private:
    bool showing_ = false;
    float heldTimeScale_ = 1.0f;
};

}  // namespace tiptoe
