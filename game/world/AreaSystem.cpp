/*
 * Ends a failed level with a cut scene set where the player was last known to be. ShowCutScene
 * looks up PlayerPrefsHandler's current area among the entries, then poses and activates a
 * randomly picked cut scene; if the pose or the cut scene is missing, it calls GameOver on the
 * level flow instead.
 */
#include "game/world/AreaSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/core/RecordReader.h"
#include "game/core/LevelFlow.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/world/AreaName.h"

namespace tiptoe {

template <RecordOf<AllAreas> R, class Visit>
void Members(R& v, Visit&& visit) {
    visit("areaName", v.areaName);
    visit("areaTransform", v.areaTransform);
}

void FieldCodec<AllAreas>::Read(AllAreas& v, const nlohmann::json& j, FieldReader& r) {
    ReadRecord(v, j, r, "AllAreas");
}
nlohmann::json FieldCodec<AllAreas>::Write(const AllAreas& v) {
    return WriteRecord(v);
}

void AreaSystem::ShowCutScene() {
    LevelFlow* flow = LevelFlow::Of(GetWorld());
    if (GameObject* playArea = flow ? flow->PlayArea() : nullptr) playArea->SetActive(false);
    const Areas area = PlayerPrefsHandler::CurrentPlayerArea;
    GameObject* pose = nullptr;
    // The first entry for the area decides: if its pose is unset the search still ends, and the
    // level fails at once even when a later entry repeats the area.
    for (const AllAreas& entry : allAreas) {
        if (entry.areaName && entry.areaName->GetArea() == area) {
            pose = entry.areaTransform.Get();
            break;
        }
    }
    if (!pose || cutscenes.empty()) {
        // No place for a cut scene here (or no cut scene at all): the level fails at once.
        if (pose) Log::Warning("AreaSystem: no fail cut scenes are listed; the level fails at once");
        if (flow) flow->GameOver();
        return;
    }
    // Indexing relies on Range leaving out its upper bound: with three cut scenes the pick must be
    // 0, 1 or 2.
    int pick = GetWorld().GetRandom().Range(0, static_cast<int>(cutscenes.size()));
    GameObject* cutScene = cutscenes[static_cast<size_t>(pick)].Get();
    if (!cutScene) {
        Log::Warning("AreaSystem: fail cut scene " + std::to_string(pick) +
                     " is not set; the level fails at once");
        if (flow) flow->GameOver();
        return;
    }
    // Posed before it is activated, so it does not appear at its old place first.
    Transform& t = cutScene->GetTransform();
    t.SetPosition(pose->GetTransform().Position());
    t.SetRotation(pose->GetTransform().Rotation());
    cutScene->SetActive(true);
}

void AreaSystem::Register(TypeBuilder<AreaSystem>& type) {
    type.Field("allAreas", &AreaSystem::allAreas);
    type.Field("cutscenes", &AreaSystem::cutscenes);
    type.Operation("ShowCutScene", &AreaSystem::ShowCutScene);
}

}  // namespace tiptoe
