/*
 * Moves blend-shape weights of the head mesh frame by frame, in routines that work as toggles: a
 * shape at 0 rises to its target, one that already shows falls to 0. ShowFacialImpression, the
 * return to neutral and the scripted sequence all go through StartBlend, which takes the target
 * from the shape's list entry. Update starts the random lip changes itself and draws their target
 * weight instead. Both kinds of blend keep their progress in _duration and set it back to 0 when
 * they finish.
 */
#include "game/wife/FacialImpression.h"

#include <algorithm>

#include <glm/common.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Tween.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/core/RecordReader.h"
#include "game/wife/FacialExpressions.h"

namespace tiptoe {

// Names the fields once for both directions: v is a plain Impression when reading and a const one
// when writing.
template <RecordOf<Impression> R, class Visit>
void Members(R& v, Visit&& visit) {
    visit("impressionType", v.impressionType);
    visit("value", v.value);
}

void FieldCodec<Impression>::Read(Impression& v, const nlohmann::json& j, FieldReader& r) {
    ReadRecord(v, j, r, "Impression");
}
nlohmann::json FieldCodec<Impression>::Write(const Impression& v) {
    return WriteRecord(v);
}

void FacialImpression::OnEnable() { onEnable.Invoke(); }

int FacialImpression::GetImpressionIndex() const {
    int index = 0;
    for (size_t i = 0; i < impressionsList.size(); ++i) {
        // The search goes on after a match, so entries 2 and 5 of the same impression give 5. No
        // match gives 0, the same result as a match at entry 0.
        if (impressionsList[i].impressionType == currentImpression) index = static_cast<int>(i);
    }
    Log::Info("ImpressionIndex: " + std::to_string(index));
    return index;
}

void FacialImpression::ShowFacialImpression() {
    if (currentImpression == ImpressionTypes::None) {
        ShowDefaultExpression();
        return;
    }
    StartBlend(GetImpressionIndex());
}

void FacialImpression::ShowDefaultExpression() {
    for (int i = 0; i < static_cast<int>(impressionsList.size()); ++i) {
        // Only shapes with weight are started, because the toggle would raise a shape at 0 instead
        // of leaving it neutral.
        if (face::Weight(head, i) > 0.0f) StartBlend(i);
    }
}

RoutineHandle FacialImpression::StartBlend(int index) {
    // DelayForExpression indexes the list without a check of its own, so a bad index has to stop
    // here; an empty list rejects even 0.
    if (index < 0 || index >= static_cast<int>(impressionsList.size())) {
        Log::Error("FacialImpression on '" + ObjectPath(&Object()) + "': blend shape " + std::to_string(index) +
                   " has no entry in impressionsList");
        return {};
    }
    return StartRoutine(DelayForExpression(index));
}

Routine FacialImpression::DelayForExpression(int index) {
    float start = face::Weight(head, index);
    // The direction is settled once, when the routine begins: a shape at weight 30 goes to 0, not
    // on to its entry's value.
    const float end = start != 0.0f ? 0.0f : static_cast<float>(impressionsList[static_cast<size_t>(index)].value);
    Tween blend(_duration, Time);
    while (blend.Step(DeltaTime())) {
        // Each result becomes the next start, so the weight runs ahead of the progress: from 0 to
        // 100, progress 0.1, 0.2 and 0.3 gives 10, 28 and 49.6.
        start = glm::mix(start, end, blend.Clamped());
        face::SetWeight(head, index, start);
        co_await NextFrame{};
    }
    _duration = 0.0f;
}

void FacialImpression::Update() {
    if (!isTalking || duration >= time) return;
    duration += DeltaTime();
    ++frameCount;
    if (frameCount % TargetFrameCount != 0) return;
    // The previous lip change is dropped first, so two of them never write weights at once.
    if (talkingRoutine) StopRoutine(talkingRoutine);
    talkingRoutine = StartRoutine(DelayForTalking(GetWorld().GetRandom().Range(2, 5)));
}

Routine FacialImpression::DelayForTalking(int index) {
    const float start = face::Weight(head, index);
    const float end = start != 0.0f ? 0.0f : static_cast<float>(GetWorld().GetRandom().Range(50, 60));
    Tween blend(_duration, Time);
    // Progress grows per frame, not per second: seven steps of 0.15 make 1.05, which fits within
    // the 15 frames between two changes.
    while (blend.Step(D)) {
        // Here start stays fixed and the weight follows the progress evenly: from 0 to 50,
        // progress 0.3 gives 15.
        face::SetWeight(head, index, glm::mix(start, end, blend.Clamped()));
        co_await NextFrame{};
    }
    _duration = 0.0f;
}

void FacialImpression::Talking() {
    // The pattern opens and closes shapes A (2) and E (3): the list needs entries for both.
    if (impressionsList.size() < 4) {
        Log::Error("FacialImpression on '" + ObjectPath(&Object()) +
                   "': the talking sequence needs at least four entries in impressionsList");
        return;
    }
    StartRoutine(DelayForTalking());
}

Routine FacialImpression::DelayForTalking() {
    // An index that comes again reverses that shape's previous blend, so 2, 2 raises shape 2 and
    // lowers it again.
    static constexpr int kPattern[] = {2, 2, 3, 3, 2, 2, 3, 2};
    for (size_t step = 0; step < std::size(kPattern); ++step) {
        if (step > 0) {
            _duration = 0.0f;
            // Every step but the second lets a frame pass before its blend.
            if (step > 1) co_await NextFrame{};
        }
        // Waiting for the blend's end is waiting for _duration to reach 1: the blend ends on the frame
        // it sees that (and resets the progress), so the next step never overlaps it.
        co_await WaitRoutine{StartBlend(kPattern[step])};
    }
    _duration = 0.0f;
}

void FacialImpression::Register(TypeBuilder<FacialImpression>& type) {
    type.Field("head", &FacialImpression::head);
    type.Field("impressionsList", &FacialImpression::impressionsList);
    type.Field("currentImpression", &FacialImpression::currentImpression);
    type.Field("isTalking", &FacialImpression::isTalking);
    type.Field("onEnable", &FacialImpression::onEnable);
    type.Field("_duration", &FacialImpression::_duration);
    type.Field("duration", &FacialImpression::duration);
    type.Field("frameCount", &FacialImpression::frameCount);
    type.Operation("ShowFacialImpression", &FacialImpression::ShowFacialImpression);
    type.Operation("Talking", &FacialImpression::Talking);
}

}  // namespace tiptoe
