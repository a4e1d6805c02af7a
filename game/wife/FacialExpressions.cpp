/*
 * Moves the blend shapes of a head mesh, one coroutine per shape being blended. An expression
 * request goes from name to enum value to blend shape index and ends in DelayForExpression, while
 * Update paces the random talking movements that end in DelayForTalking. Both routines choose
 * their direction from the shape's present weight and build their Tween from the shared _duration.
 * Expression entries are read and written as JSON through the codec.
 */
#include "game/wife/FacialExpressions.h"

#include <algorithm>

#include <glm/common.hpp>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Tween.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/core/RecordReader.h"

namespace tiptoe {

// Names the JSON keys once for both reading and writing, so renaming one here also changes which
// stored data can be read.
template <RecordOf<Expression> R, class Visit>
void Members(R& v, Visit&& visit) {
    visit("expressionType", v.expressionType);
    visit("weightValue", v.weightValue);
    visit("blendShapeIndex", v.blendShapeIndex);
}

void FieldCodec<Expression>::Read(Expression& v, const nlohmann::json& j, FieldReader& r) {
    ReadRecord(v, j, r, "Expression");
}
nlohmann::json FieldCodec<Expression>::Write(const Expression& v) {
    return WriteRecord(v);
}

namespace face {
// Without a head every weight reads as 0 and writes are dropped, so callers need no check of their
// own.
float Weight(const Ref<MeshRenderer>& head, int index) { return head ? head->GetBlendShapeWeight(index) : 0.0f; }
void SetWeight(const Ref<MeshRenderer>& head, int index, float weight) {
    if (head) head->SetBlendShapeWeight(index, weight);
}
}  // namespace face

float FacialExpressions::Weight(int index) const { return face::Weight(head, index); }
void FacialExpressions::SetWeight(int index, float weight) { face::SetWeight(head, index, weight); }

void FacialExpressions::OnEnable() { onEnable.Invoke(); }

void FacialExpressions::ChangeExpression(std::string type) {
    const auto& names = EnumNames<ExpressionTypes>::names;
    auto it = std::find_if(names.begin(), names.end(), [&](const char* n) { return type == n; });
    if (it == names.end()) {
        Log::Error("FacialExpressions on '" + ObjectPath(&Object()) + "': no expression named '" + type + "'");
        return;
    }
    // The position of the name becomes the enum value, so the names must stand in enum order,
    // starting at zero. An unknown name has already returned, leaving the current expression
    // unchanged.
    currentExpression = static_cast<ExpressionTypes>(it - names.begin());
    ShowFacialExpression();
}

void FacialExpressions::ShowFacialExpression() {
    if (currentExpression == ExpressionTypes::None) {
        ShowDefaultExpression();
        return;
    }
    StartRoutine(DelayForExpression(GetExpressionIndex()));
}

// The loop runs to the end, so the last of several matching entries wins; an expression with no
// entry yields shape 0.
int FacialExpressions::GetExpressionIndex() const {
    int index = 0;
    for (const Expression& e : expressionsList) {
        if (e.expressionType == currentExpression) index = e.blendShapeIndex;
    }
    return index;
}

void FacialExpressions::ShowDefaultExpression() {
    for (int i = 0; i < static_cast<int>(expressionsList.size()); ++i) {
        // List positions serve as blend shape numbers here. Only raised shapes are started,
        // because DelayForExpression would raise one that is at zero.
        if (Weight(i) > 0.0f) StartRoutine(DelayForExpression(i));
    }
}

void FacialExpressions::EnableTalking(bool flag) { isTalking = flag; }

void FacialExpressions::ChangeExpressionAnimation(std::string type) {
    if (headAnimator) headAnimator->SetTrigger(type);
}

void FacialExpressions::Update() {
    // Once duration reaches time no new mouth movement starts, but one already running plays on.
    if (!isTalking || duration >= time) return;
    duration += DeltaTime();
    ++frameCount;
    if (frameCount % TargetFrameCount != 0) return;
    // Stopping the previous movement keeps two of them from running together. A shape left partly
    // raised is lowered the next time it is drawn, since its weight is no longer zero.
    if (talkingRoutine) StopRoutine(talkingRoutine);
    talkingRoutine = StartRoutine(DelayForTalking(GetWorld().GetRandom().Range(2, 5)));
}

Routine FacialExpressions::DelayForExpression(int index) {
    if (index < 0 || index >= static_cast<int>(expressionsList.size())) {
        Log::Error("FacialExpressions on '" + ObjectPath(&Object()) + "': blend shape " + std::to_string(index) +
                   " has no entry in expressionsList");
        co_return;
    }
    float start = Weight(index);
    // Works as a toggle: a shape at zero rises to its listed weight, any other goes back to zero.
    // The index picks both the blend shape and the list entry, so entry 3 must hold the weight for
    // shape 3.
    float end = start != 0.0f ? 0.0f : static_cast<float>(expressionsList[static_cast<size_t>(index)].weightValue);
    Tween blend(_duration, Time);
    while (blend.Step(DeltaTime())) {
        // Each step mixes from the weight just reached, not from the first one, so the blend runs
        // ahead of a straight line: towards 100, blend values of 0.25 and 0.5 give 25 and then
        // 62.5.
        start = glm::mix(start, end, blend.Clamped());
        SetWeight(index, start);
        co_await NextFrame{};
    }
    _duration = 0.0f;
}

Routine FacialExpressions::DelayForTalking(int index) {
    const float start = Weight(index);
    // Same toggle as for expressions, but the raised weight is drawn at random and needs no list
    // entry. The start stays fixed here, so the weight follows the blend value in a straight line.
    const float end = start != 0.0f ? 0.0f : static_cast<float>(GetWorld().GetRandom().Range(50, 60));
    Tween blend(_duration, Time);
    while (blend.Step(D)) {
        SetWeight(index, glm::mix(start, end, blend.Clamped()));
        co_await NextFrame{};
    }
    _duration = 0.0f;
}

void FacialExpressions::Register(TypeBuilder<FacialExpressions>& type) {
    type.Field("head", &FacialExpressions::head);
    type.Field("headAnimator", &FacialExpressions::headAnimator);
    type.Field("expressionsList", &FacialExpressions::expressionsList);
    type.Field("currentExpression", &FacialExpressions::currentExpression);
    type.Field("isTalking", &FacialExpressions::isTalking);
    type.Field("onEnable", &FacialExpressions::onEnable);
    type.Field("duration", &FacialExpressions::duration);
    type.Field("frameCount", &FacialExpressions::frameCount);
    type.Field("_duration", &FacialExpressions::_duration);
    type.Operation("ChangeExpression", &FacialExpressions::ChangeExpression);
    type.Operation("ShowFacialExpression", &FacialExpressions::ShowFacialExpression);
    type.Operation("EnableTalking", &FacialExpressions::EnableTalking);
    type.Operation("ChangeExpressionAnimation", &FacialExpressions::ChangeExpressionAnimation);
}

}  // namespace tiptoe
