/*
 * Carries calls from a level's hooks to the game-play manager, the interface and the wife, and
 * keeps the index of the task on show. Whatever needs the manager is skipped while that link is
 * empty; the task index still moves and the slow motion still runs. Ending the level and looking
 * at the wife are routines that span frames, so they test again after the wait whatever they still
 * need.
 */
#include "game/level/LevelBasedParams.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "game/level/GamePlayManager.h"
#include "game/player/FirstPersonController.h"
#include "game/ui/GamePlayUIManager.h"
#include "game/wife/WifeAI.h"

namespace tiptoe {

// The index stays between 0 and last: with three tasks, repeated calls with 1 give 1, 2, 2, and
// calls with 0 then give 1, 0, 0. Without tasks last is -1, neither branch moves the index off 0,
// and the text sent is empty.
void LevelBasedParams::SetCurrentTask(int incValue) {
    int last = static_cast<int>(tasks.size()) - 1;
    if (incValue == 1) {
        if (_currentTaskNo < last) ++_currentTaskNo;
    } else if (_currentTaskNo > 0) {
        --_currentTaskNo;
    }
    GamePlayManager* manager = gamePlayManager.Get();
    if (manager && manager->uiManager) manager->uiManager->SetCurrentTaskText(CurrentTaskText());
}

std::string LevelBasedParams::CurrentTaskText() const {
    // Catches the empty list, where index 0 is already past the end.
    if (_currentTaskNo < 0 || _currentTaskNo >= static_cast<int>(tasks.size())) return {};
    return tasks[static_cast<size_t>(_currentTaskNo)];
}

void LevelBasedParams::StartTheLevel() {
    GamePlayManager* manager = gamePlayManager.Get();
    if (manager && manager->uiManager) manager->uiManager->ShowObjectives();
}

void LevelBasedParams::EnablePlayer(bool flag) {
    if (gamePlayManager) gamePlayManager->EnablePlayer(flag);
}

void LevelBasedParams::EnableWife(bool flag) {
    if (gamePlayManager) gamePlayManager->EnableWife(flag);
}

void LevelBasedParams::LevelComplete() {
    StartRoutine(CompleteNextFrame());
}

Routine LevelBasedParams::CompleteNextFrame() {
    co_await NextFrame{};
    // Tested after the wait, since the manager may go away in the frame between.
    if (gamePlayManager) gamePlayManager->GameComplete();
}

void LevelBasedParams::LookAtWife() {
    StartRoutine(LookAtWifeRoutine());
}

Routine LevelBasedParams::LookAtWifeRoutine() {
    GamePlayManager* manager = gamePlayManager.Get();
    // A weak reference: the routine outlives a frame and must not touch a destroyed player.
    Ref<FirstPersonController> player(manager ? manager->player.Get() : nullptr);
    if (player) player->playerCanMove = player->cameraCanMove = false;
    // A non-empty player can only have come from a non-null manager, so manager needs no test of
    // its own.
    if (player && manager->wifeAI) {
        Vec3 p = manager->wifeAI->GetTransform().Position() - GetTransform().Position();
        player->GetTransform().LookAt(p, Axis::Up);
    }
    Time& time = GetWorld().GetTime();
    time.SetTimeScale(0.25f);
    // At a scale of 0.25 one game second lasts about four real ones (1 / 0.25).
    co_await WaitSeconds{1.0f};
    // Runs whether or not the player still exists, so losing him does not leave the game slow.
    time.SetTimeScale(1.0f);
    if (player) player->playerCanMove = player->cameraCanMove = true;
}

void LevelBasedParams::SetWifeCustomDestination(GameObject* target) {
    GamePlayManager* manager = gamePlayManager.Get();
    if (manager && manager->wifeAI) manager->wifeAI->SetCustomTarget(target);
}

// The strings are the names under which the members are registered; renaming one means changing
// the level templates that use it.
void LevelBasedParams::Register(TypeBuilder<LevelBasedParams>& type) {
    type.Field("levelStartCutScene", &LevelBasedParams::levelStartCutScene);
    type.Field("playArea", &LevelBasedParams::playArea);
    type.Field("tasks", &LevelBasedParams::tasks);
    type.Field("playerPos", &LevelBasedParams::playerPos);
    type.Field("levelHaveWife", &LevelBasedParams::levelHaveWife);
    type.Field("wifePos", &LevelBasedParams::wifePos);
    type.Field("waypoints", &LevelBasedParams::waypoints);
    type.Field("wifeCanBeDistracted", &LevelBasedParams::wifeCanBeDistracted);
    type.Field("wifeDistractionPoint", &LevelBasedParams::wifeDistractionPoint);
    type.Field("onLevelStart", &LevelBasedParams::onLevelStart);
    type.Field("gamePlayManager", &LevelBasedParams::gamePlayManager);
    type.Operation("SetCurrentTask", &LevelBasedParams::SetCurrentTask);
    type.Operation("StartTheLevel", &LevelBasedParams::StartTheLevel);
    type.Operation("EnablePlayer", &LevelBasedParams::EnablePlayer);
    type.Operation("EnableWife", &LevelBasedParams::EnableWife);
    type.Operation("LevelComplete", &LevelBasedParams::LevelComplete);
    type.Operation("LookAtWife", &LevelBasedParams::LookAtWife);
    type.Operation("SetWifeCustomDestination", &LevelBasedParams::SetWifeCustomDestination);
}

}  // namespace tiptoe
