/*
 * Follows the wife's alert state each frame, switching the marker to match and animating it around
 * the local position stored in Start.
 */
#include "game/wife/AlertMarker.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/wife/WifeAI.h"

namespace tiptoe {

void AlertMarker::Start() {
    if (marker) rest_ = marker->GetTransform().LocalPosition();
}

void AlertMarker::LateUpdate() {
    GameObject* mark = marker.Get();
    if (!mark) return;
    const bool chasing = wife && wife->IsAlerted();
    if (mark->ActiveSelf() != chasing) mark->SetActive(chasing);
    if (!chasing) return;
    phase_ += DeltaTime();
    // The bob repeats about every 0.9 seconds (2π / 7) and a full turn takes 2. The phase stands
    // still while hidden, so motion resumes where it stopped.
    mark->GetTransform().SetLocalPosition(rest_ + Vec3(0.0f, 0.06f * std::sin(phase_ * 7.0f), 0.0f));
    mark->GetTransform().SetLocalEulerAngles(Vec3(0.0f, phase_ * 180.0f, 0.0f));
}

void AlertMarker::Register(TypeBuilder<AlertMarker>& type) {
    type.Field("wife", &AlertMarker::wife);
    type.Field("marker", &AlertMarker::marker);
}

}  // namespace tiptoe
