/*
 * Polls the local ad network each frame and mirrors its state into the panel, the texts and the
 * time scale. Update does all of this, while Close only tells the network to end the video and
 * leaves the clean-up to a later Update. Configure is separate and changes game settings from
 * text.
 */
#include "game/rewards/RewardVideoScreen.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/LocalAdNetwork.h"
#include "engine/platform/GameConfig.h"
#include "engine/ui/Text.h"
#include "game/rewards/AdMob_KJ.h"
#include "game/rewards/AdsIds_KJ.h"
#include "game/core/WorldSingleton.h"

namespace tiptoe {

void RewardVideoScreen::Awake() {
    RegisterFirst(*this);
}

void RewardVideoScreen::OnDestroy() {
    Unregister(*this);
}

void RewardVideoScreen::Update() {
    // A second active screen could store the already zero time scale and later restore that,
    // leaving the game held.
    if (GetWorld().Get<RewardVideoScreen>() != this) return;
    LocalAdNetwork& network = LocalAdNetwork::Of(GetWorld());
    AdMob_KJ* admob = AdMob_KJ::Instance();
    // On the first network, a missing service or a missing ad counts as not ready.
    videoReady = AdsIds_KJ::isHuaweiDevice ? network.IsReady(LocalAdNetwork::Placement)
                                           : admob && admob->rewardedAd && admob->rewardedAd->IsLoaded();
    auto video = network.Showing();
    Time& time = GetWorld().GetTime();
    // showing_ marks the change, so the scale is saved once, before it becomes 0. A game running
    // at 0.5 is held at 0 and returns to 0.5.
    if (video && !showing_) {
        showing_ = true;
        heldTimeScale_ = time.TimeScale();
        time.SetTimeScale(0.0f);
    } else if (!video && showing_) {
        showing_ = false;
        time.SetTimeScale(heldTimeScale_);
    }
    if (screen && screen->ActiveSelf() != showing_) screen->SetActive(showing_);
    if (!video) return;
    if (countdownText) {
        // Rounding up shows 4.2 seconds as 5 and 0.3 as 1, so the text does not reach 0 while time
        // is left.
        countdownText->text = video->watched
                                  ? std::string("Reward earned")
                                  : "Reward in " + std::to_string(static_cast<int>(std::ceil(video->secondsLeft)));
    }
    if (hintText) hintText->text = video->watched ? "" : "Closing now gives no reward";
    if (closeButton && closeButton->ActiveSelf() != video->canClose) closeButton->SetActive(video->canClose);
}

void RewardVideoScreen::Close() { LocalAdNetwork::Of(GetWorld()).Close(); }

void RewardVideoScreen::Configure(std::string assignment) {
    size_t eq = assignment.find('=');
    // With exceptions off, bad JSON gives a discarded value, which is rejected below. The split is
    // at the first '=', so the value may contain more of them; a text value needs its JSON quotes.
    nlohmann::json value = eq == std::string::npos ? nlohmann::json()
                                                   : nlohmann::json::parse(assignment.substr(eq + 1), nullptr, false);
    if (eq == std::string::npos || eq == 0 || value.is_discarded()) {
        Log::Warning("RewardVideoScreen.Configure: expected key=value with a JSON value, got \"" + assignment + "\"");
        return;
    }
    GameConfig::Set(assignment.substr(0, eq), value);
}

void RewardVideoScreen::Register(TypeBuilder<RewardVideoScreen>& type) {
    type.Field("screen", &RewardVideoScreen::screen)
        .Field("countdownText", &RewardVideoScreen::countdownText)
        .Field("hintText", &RewardVideoScreen::hintText)
        .Field("closeButton", &RewardVideoScreen::closeButton)
        .Field("videoReady", &RewardVideoScreen::videoReady);
    type.Operation("Close", &RewardVideoScreen::Close);
    type.Operation("Configure", &RewardVideoScreen::Configure);
}

}  // namespace tiptoe
