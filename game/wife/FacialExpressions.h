#pragma once
// A character's face through the blend shapes of its head mesh, ordered like ExpressionTypes: shows a
// named expression by blending its shape in over about a second (asking again blends it out), returns
// the face to neutral, and while talking opens and closes the mouth shapes A, E and O at random, one
// change every 15 frames, for at most 500 seconds of talking. Every blend of one face shares one
// progress value (_duration): overlapping blends advance it together and the first to finish resets it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class Animator;
class MeshRenderer;
template <class T>
class TypeBuilder;

enum class ExpressionTypes : int32_t {
    EyesClose, Loving, A, E, O, I, F, M, Smile, Happy, Laugh, Cry, Huh, Angry, Sad, Shock, Awe, None
};
template <>
struct EnumNames<ExpressionTypes> {
    static constexpr std::array names{"EyesClose", "Loving", "A",     "E",     "O",   "I",
                                      "F",         "M",      "Smile", "Happy", "Laugh", "Cry",
                                      "Huh",       "Angry",  "Sad",   "Shock", "Awe",   "None"};
};

/// One entry of the face's list: entry i describes blend shape i.
struct Expression {
    ExpressionTypes expressionType = ExpressionTypes::EyesClose;
    /// The weight (0 to 100) the expression blends to.
    int32_t weightValue = 0;
    int32_t blendShapeIndex = 0;
};
template <>
struct FieldCodec<Expression> {
    static const char* Name() { return "Expression"; }
    static void Read(Expression& v, const nlohmann::json& j, FieldReader& r);
    static nlohmann::json Write(const Expression& v);
};

class FacialExpressions : public Component {
public:
    static constexpr float time = 500.0f;        ///< seconds of talking, at most
    static constexpr int TargetFrameCount = 15;  ///< frames between two lip changes
    static constexpr float D = 0.15f;            ///< progress per frame of a lip change
    static constexpr float Time = 1.0f;          ///< progress at which a blend ends

    Ref<MeshRenderer> head;
    /// Receives the triggers of ChangeExpressionAnimation.
    Ref<Animator> headAnimator;
    std::vector<Expression> expressionsList;
    ExpressionTypes currentExpression = ExpressionTypes::EyesClose;
    bool isTalking = false;
    /// Invoked each time the component is enabled.
    EventHook onEnable;
    /// Seconds of talking so far; never reset.
    float duration = 0.0f;
    /// Frames counted while talking.
    int frameCount = 0;
    RoutineHandle talkingRoutine;
    /// Blend progress shared by every blend of this face.
    float _duration = 0.0f;

    void OnEnable() override;
    void Update() override;

    /// Shows the expression of that exact name (an unknown name is logged and changes nothing).
    void ChangeExpression(std::string type);
    /// Blends the current expression's shape in or out, or the face back to neutral for None.
    void ShowFacialExpression();
    void EnableTalking(bool flag);
    /// Sets the trigger `type` on the head animator.
    void ChangeExpressionAnimation(std::string type);

    /// The blend-shape index of the current expression (the last matching entry), or 0.
    int GetExpressionIndex() const;
    /// Blends every shape that shows back to 0.
    void ShowDefaultExpression();

    static void Register(TypeBuilder<FacialExpressions>& type);

private:
    Routine DelayForExpression(int index);
    Routine DelayForTalking(int index);
    float Weight(int index) const;
    void SetWeight(int index, float weight);
};

/// Blend-shape weight helpers shared by the two face components.
namespace face {
/// The weight of shape `index` of `head`, 0 without a head.
float Weight(const Ref<MeshRenderer>& head, int index);
void SetWeight(const Ref<MeshRenderer>& head, int index, float weight);
}  // namespace face

}  // namespace tiptoe
