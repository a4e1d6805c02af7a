/*
 * Pays for a completed level and shows the amount on the completion panel. The payment may come
 * from outside before the panel opens or from Start, and paid_ makes sure that only the first of
 * these counts. The double-coins listener lives between OnEnable and OnDisable, and pays the same
 * amount a second time.
 */
#include "game/ui/GameCompleteScript.h"

#include <string>

#include "engine/core/Saturating.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/core/SoundController.h"
#include "game/core/LevelFlow.h"
#include "game/rewards/Data_KJ.h"
#include "game/ui/GamePlayUIManager.h"

namespace tiptoe {

namespace {
GamePlayUIManager* Interface(const World& world) {
    LevelFlow* flow = LevelFlow::Of(world);
    return flow ? flow->Interface() : nullptr;
}
}  // namespace

void GameCompleteScript::Start() {
    if (SoundController::instance()) SoundController::instance()->PlayGameCompleteSound();
    if (rewardText) rewardText->SetText(std::to_string(rewardCoins));
    // Comes before the counters are refreshed, so they show the total with the reward in it.
    PayReward();
    if (GamePlayUIManager* ui = Interface(GetWorld())) {
        ui->RefreshCoinsCounterTextValue();
        ui->ShowCrossPromotion();
    }
}

void GameCompleteScript::PayReward() {
    if (paid_) return;
    // Set before the coins are written; Start then finds it set when the completion has already
    // paid.
    paid_ = true;
    // The saturating sum keeps a very large balance from overflowing.
    PlayerPrefsHandler::SetCoins(SaturatingAdd(PlayerPrefsHandler::Coins(), rewardCoins));
}

void GameCompleteScript::OnEnable() {
    doubleCoinsReward_ = Data_KJ::OnRewardCoins_2x.Connect([this] { GiveCoinsReward_2x(); });
}

void GameCompleteScript::OnDisable() {
    doubleCoinsReward_.Reset();
}

void GameCompleteScript::GiveCoinsReward_2x() {
    // Adds the single reward, since the first one is already saved: with 100 coins the balance
    // gains 100 here while the panel shows 200.
    PlayerPrefsHandler::SetCoins(SaturatingAdd(PlayerPrefsHandler::Coins(), rewardCoins));
    if (rewardText) rewardText->SetText(std::to_string(SaturatingAdd(rewardCoins, rewardCoins)));
    if (GamePlayUIManager* ui = Interface(GetWorld())) ui->RefreshCoinsCounterTextValue();
}

void GameCompleteScript::Register(TypeBuilder<GameCompleteScript>& type) {
    type.Field("rewardCoins", &GameCompleteScript::rewardCoins);
    type.Field("rewardText", &GameCompleteScript::rewardText);
    type.Operation("GiveCoinsReward_2x", &GameCompleteScript::GiveCoinsReward_2x);
}

}  // namespace tiptoe
