#pragma once
// An Animator plays the states of a controller on its object: each state plays a clip, parameters
// (triggers, bools, ints, floats) and clip ends move it between states, clip tracks drive the object
// and its children, clip events call operations on the object, and state behaviours hear each state's
// enter, update and exit. Animators advance once a frame after Update by the scaled frame time times
// `speed` (time scale 0 holds them). Switching an animator off holds it; switching it on again starts
// over from the default state with the parameters at their defaults.
//
// The controller, in a content file ({"type": "Animator", "fields": {"controller": "anim/wife.json"}})
// or written inline as the field's value:
//   {"parameters": {"Walk": "trigger", "Angry": "bool", "Speed": "float", "Mode": "int"},
//    "defaultState": "Idle",                                    // else the first state
//    "states": [
//      {"name": "Idle", "clip": "Breathe"},                      // a clip from "clips" ...
//      {"name": "Walk", "clip": {"length": 1, "loop": true}, "speed": 1.5,   // ... or one written here
//       "behaviours": ["Footsteps", {"type": "Sway", "fields": {"amount": 2}}]},
//      {"name": "Catch", "clip": "Catch"}],
//    "transitions": [
//      {"from": "Idle", "to": "Walk", "trigger": "Walk"},
//      {"from": "Walk", "to": "Idle", "when": [["Speed", "<", 0.1], ["Angry", false]]},
//      {"from": "any", "to": "Catch", "trigger": "Caught"},     // never restarts Catch while it plays,
//                                                               // unless "canTransitionToSelf": true
//      {"from": "Catch", "to": "Idle", "exitTime": 1.0},        // after one full play of the clip
//      {"from": "Walk", "to": "Run", "trigger": "Run", "duration": 0.25}],  // a cross-fade of 0.25 s
//    "clips": {
//      "Breathe": {"length": 2, "loop": true,
//        "tracks": [
//          {"path": "Body/Chest", "property": "scale", "interpolation": "smooth",
//           "keys": [[0, [1, 1, 1]], [1, [1.05, 1.02, 1]], [2, [1, 1, 1]]]},
//          {"path": "Face", "property": "field:BlendShapes.smile", "keys": [[0, 0], [1, 60]]},
//          {"path": "Face", "property": "field:BlendShapes.weights[2]", "keys": [[0, 0], [2, 100]]},
//          {"path": "Lamp", "property": "active", "keys": [[0, true], [1.5, false]]}],
//        "events": [{"time": 1, "function": "Sigh"}, {"time": 1.5, "function": "Say", "arg": "hmm"}]},
//      "Catch": {"length": 2}}}
// Track paths are relative to the animator's object ("" is the object). Properties: "position",
// "rotation" (Euler degrees) and "scale" are local and take [time, [x, y, z]] keys; "active" and
// "field:<Component>.<field>" take [time, value] keys, the field being a number (or an element of a list
// of numbers) registered for scene files. Interpolation: "linear" (default), "smooth", "constant"
// (default for "active"). A clip's length defaults to its last key or event. An event fires once each
// time the clip's time passes it (so once per loop), calling the operation by name on every component of
// the object (with the argument when given); a missing receiver is not an error.
// Transition conditions: a trigger ("trigger": "Walk", or "Walk" in "when"), a bool (["Angry", true]) or
// a number compared with ">", "<", "==", "!=". A transition happens when all its conditions hold (and
// its exitTime, in plays of the clip, is reached); the triggers it used are reset.
// Cross-fades: a transition with a "duration" (or CrossFade from code) blends each value the new state's
// clip drives from where it stood when the state was entered to the clip's value, over that many
// seconds of the animator's time (rotations turn the short way); values only the old state drove stay
// where they were. Active flags switch at once.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SubsystemMember.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

class GameObject;
struct FieldInfo;

class Animator : public SubsystemMember<AnimationSystem, Animator> {
public:
    AnimatorControllerRef controller;
    /// Playback speed of every state.
    float speed = 1.0f;

    static void Register(TypeBuilder<Animator>& type);
    Animator();
    ~Animator() override;
    void Awake() override;
    void OnEnable() override;

    /// Uses a controller made in code (replacing the field's).
    void SetController(std::shared_ptr<const AnimatorController> c);
    const AnimatorController* Controller() const { return controller_.get(); }

    /// Switches to the state at the next frame's update. Asking for the state that is playing keeps it
    /// playing unless a start time (normalized, 0 for the start) is given.
    void Play(std::string_view state, float normalizedTime = -1.0f);
    void PlayState(const std::string& state) { Play(state); }
    /// Switches to the state at the next frame's update, blending into its pose over `duration` seconds.
    /// The state that is playing keeps playing.
    void CrossFade(std::string_view state, float duration);
    /// True while a cross-fade is blending.
    bool IsInTransition() const { return fadeElapsed_ < fadeDuration_; }
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    void SetInteger(std::string_view name, int value);
    void SetFloat(std::string_view name, float value);
    bool GetBool(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    float GetFloat(std::string_view name) const;

    /// The state playing now (empty name before the first update).
    AnimatorStateInfo GetCurrentAnimatorStateInfo() const;
    /// Adds behaviour code to a state by name; false when the controller has no such state.
    bool AddBehaviour(std::string_view state, std::unique_ptr<StateMachineBehaviour> behaviour);

    /// One frame of playing (the animation system calls it after Update with the scaled frame time).
    void Advance(float deltaTime);

private:
    friend class AnimationSystem;
    struct Binding;
    void Bind();
    void Reset();
    void Enter(int state, float normalizedTime, float fade = 0.0f);
    void CaptureFadeStart(int clip);
    void Exit(bool toSame);
    void Sample(const AnimationClip& clip, float time);
    bool FireEvents(const AnimationClip& clip, float from, float to, bool includeFrom);
    bool ConditionsHold(const AnimatorTransition& t) const;
    int FindTransition() const;
    AnimatorStateInfo Info(bool nextIsSame = false) const;
    float& Value(std::string_view name, ParameterType type, const char* what);
    float ValueOf(std::string_view name, ParameterType type, const char* what) const;
    void WarnOnce(const std::string& text);

    std::shared_ptr<const AnimatorController> controller_;
    AnimationSystem* system_ = nullptr;
    std::vector<float> values_;                                                    // one per parameter
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours_;  // per state
    std::vector<std::vector<Binding>> bindings_;  // per clip, resolved at first use
    std::vector<bool> bound_;
    int current_ = -1;
    float time_ = 0.0f;  // seconds in the current state
    int requested_ = -1;
    float requestedTime_ = -1.0f;
    float requestedFade_ = 0.0f;
    float fadeDuration_ = 0.0f;  // of the cross-fade into the current state; 0 for none
    float fadeElapsed_ = 0.0f;
    uint32_t serial_ = 0;  // bumped at every state change, so events can tell the state moved on
    std::vector<std::string> warned_;
};

}  // namespace tiptoe
