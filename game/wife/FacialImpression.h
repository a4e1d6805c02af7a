#pragma once
// The second face component, for heads whose blend shapes follow ImpressionTypes: the impression to
// show is chosen in the scene, its shape is found by its position in the list, and Talking() plays a
// fixed pattern of eight mouth movements (A, A, E, E, A, A, E, A), each after the previous has ended.
// Random lip movement and the shared blend progress work as in FacialExpressions.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class MeshRenderer;
template <class T>
class TypeBuilder;

enum class ImpressionTypes : int32_t {
    EyesClose, A, E, O, M, I, Smile, Happy, Laugh, Sad, Angry, Shock, Cry, Awe, Huh, None
};
template <>
struct EnumNames<ImpressionTypes> {
    static constexpr std::array names{"EyesClose", "A",    "E",   "O",     "M",     "I",   "Smile", "Happy",
                                      "Laugh",     "Sad",  "Angry", "Shock", "Cry", "Awe", "Huh",   "None"};
};

/// One entry of the list: entry i describes blend shape i.
struct Impression {
    ImpressionTypes impressionType = ImpressionTypes::EyesClose;
    /// The weight (0 to 100) the impression blends to.
    int32_t value = 0;
};
template <>
struct FieldCodec<Impression> {
    static const char* Name() { return "Impression"; }
    static void Read(Impression& v, const nlohmann::json& j, FieldReader& r);
    static nlohmann::json Write(const Impression& v);
};

class FacialImpression : public Component {
public:
    static constexpr float Time = 1.0f;
    static constexpr float time = 500.0f;
    static constexpr float D = 0.15f;
    static constexpr int TargetFrameCount = 15;

    Ref<MeshRenderer> head;
    std::vector<Impression> impressionsList;
    ImpressionTypes currentImpression = ImpressionTypes::EyesClose;
    bool isTalking = false;
    EventHook onEnable;
    /// Blend progress shared by every blend of this face and read by the scripted sequence.
    float _duration = 0.0f;
    float duration = 0.0f;
    int frameCount = 0;
    RoutineHandle talkingRoutine;

    void OnEnable() override;
    void Update() override;

    /// Blends the current impression's shape in or out, or the face back to neutral for None.
    void ShowFacialImpression();
    /// Plays the scripted talking sequence.
    void Talking();

    /// Position of the last entry of the current impression, or 0; logged as "ImpressionIndex: n".
    int GetImpressionIndex() const;
    void ShowDefaultExpression();

    static void Register(TypeBuilder<FacialImpression>& type);

private:
    /// Starts the blend for shape `index`; an empty handle when the list has no such entry.
    RoutineHandle StartBlend(int index);
    Routine DelayForExpression(int index);
    Routine DelayForTalking(int index);
    Routine DelayForTalking();
};

}  // namespace tiptoe
