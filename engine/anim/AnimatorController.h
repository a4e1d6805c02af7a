#pragma once
// Animation clips and the state machine that plays them, as read from content files or scene fields.
// The file format is described at the top of engine/anim/Animator.h.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/AnimationCurve.h"
#include "engine/core/Arg.h"

namespace tiptoe {

/// What a clip track drives on its target object.
enum class TrackProperty { Position, Rotation, Scale, Active, Field };

struct AnimationTrack {
    /// Target object, relative to the animator's object ("" is the object itself).
    std::string path;
    TrackProperty property = TrackProperty::Position;
    /// For Field tracks: the component type, the field and an element index for list fields (-1: none).
    std::string component;
    std::string field;
    int index = -1;
    /// One curve per channel: x, y, z for position, rotation (Euler degrees) and scale; one otherwise.
    std::array<AnimationCurve, 3> curves;
    int channels = 1;
};

struct AnimationEvent {
    float time = 0.0f;
    /// Operation called on the animator's object (SendMessage), with the optional argument.
    std::string function;
    Arg arg;
};

struct AnimationClip {
    std::string name;
    float length = 0.0f;
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // by time
};

enum class ParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Float;
    float defaultValue = 0.0f;  // bools and triggers: 0 or 1
};

struct AnimatorCondition {
    enum class Test { IsSet, IsNotSet, Greater, Less, Equals, NotEquals };
    int parameter = 0;
    Test test = Test::IsSet;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    static constexpr int kAnyState = -1;
    int from = kAnyState;
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    /// Normalized time of the source state after which the transition may happen (< 0: any time).
    float exitTime = -1.0f;
    /// Whether a transition from any state may restart the state that is playing.
    bool canTransitionToSelf = false;
    /// Seconds over which the new state's pose blends in from the pose it found (0: at once).
    float duration = 0.0f;
};

struct StateBehaviourEntry {
    std::string type;
    std::shared_ptr<const nlohmann::json> fields;  // may be null
};

struct AnimatorState {
    std::string name;
    int clip = -1;  // index into clips, -1: an empty state
    float speed = 1.0f;
    std::vector<StateBehaviourEntry> behaviours;
};

class AnimatorController {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<AnimationClip> clips;
    int defaultState = 0;

    /// Reads a controller; nullptr with `error` naming the place ("/states/2/clip: ...") when malformed.
    static std::shared_ptr<const AnimatorController> Parse(const nlohmann::json& json, std::string& error);
    /// Reads a controller file once per path; later calls share it. nullptr with `error` (naming the
    /// file and the place) when it cannot be read.
    static std::shared_ptr<const AnimatorController> Load(const std::filesystem::path& file,
                                                          std::string& error);

    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;
};

/// The controller field of an Animator: a content file path, or a controller written inline.
struct AnimatorControllerRef {
    std::string path;
    std::shared_ptr<const AnimatorController> controller;  // set for inline ones, and once loaded
};

template <>
struct FieldCodec<AnimatorControllerRef> {
    static const char* Name() { return "animatorController"; }
    static void Read(AnimatorControllerRef& v, const nlohmann::json& j, FieldReader& r);
    static nlohmann::json Write(const AnimatorControllerRef& v);
};

}  // namespace tiptoe
