/*
 * Plays the failure sound and lets a watched video skip the failed level. The reward signal is
 * heard only between OnEnable and OnDisable, and leads to SkipLevel, which advances the
 * progression and then reopens the game-play scene.
 */
#include "game/ui/GameOverScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/core/SoundController.h"
#include "game/core/LevelFlow.h"
#include "game/rewards/Data_KJ.h"
#include "game/ui/GamePlayUIManager.h"

namespace tiptoe {

void GameOverScript::Start() {
    if (SoundController::instance()) SoundController::instance()->PlayGameOverSound();
}

void GameOverScript::OnEnable() {
    // Levels and modes count from 0, so this is the tenth level of the second mode, with nothing
    // after it to skip to.
    if (PlayerPrefsHandler::CurrentMode() == 1 && PlayerPrefsHandler::CurrentLevel() == 9 && levelSkipBtn) {
        levelSkipBtn->SetActive(false);
    }
    skipReward_ = Data_KJ::OnRewardSkipLevel.Connect([this] { SkipLevel(); });
}

void GameOverScript::OnDisable() {
    skipReward_.Reset();
}

void GameOverScript::SkipLevel() {
    LevelFlow* flow = LevelFlow::Of(GetWorld());
    // A second finished video while the next level is already loading would skip a second level.
    if (!flow || skipped_) return;
    // Set only once a flow was found, so a call without one does not use up the skip.
    skipped_ = true;
    // The progression moves before the scene is opened.
    flow->UnlockNextLevel();
    if (GamePlayUIManager* ui = flow->Interface()) ui->OpenScene(GamePlayUIManager::GamePlayScene);
}

void GameOverScript::Register(TypeBuilder<GameOverScript>& type) {
    type.Field("levelSkipBtn", &GameOverScript::levelSkipBtn);
    type.Operation("SkipLevel", &GameOverScript::SkipLevel);
}

}  // namespace tiptoe
