#pragma once
// Code that runs with the states of an Animator: entering a state, every frame in it, leaving it.
// Give the type a name with RegisterStateBehaviour<T>("Name") so controller files can attach it to
// states ("behaviours": ["Name"] or [{"type": "Name", "fields": {...}}]); fields reach Configure.
// Each animator gets its own instance per state.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tiptoe {

class Animator;

/// What a state callback is told about the state.
struct AnimatorStateInfo {
    std::string name;
    /// Time in the state divided by the clip's length: 0 on entry, 1 after one play, 2.5 halfway
    /// through a looping clip's third round.
    float normalizedTime = 0.0f;
    /// The clip's length in seconds (0 for a state without a clip).
    float length = 0.0f;
    bool loop = false;
    /// In OnStateExit: true when the state is left for itself (a restart).
    bool nextStateIsSame = false;
    bool IsName(std::string_view n) const { return name == n; }
};

class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    /// Each frame the state plays, after its time moved on.
    virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/) {}
    /// Reads the entry's "fields"; false with `error` set when they do not fit.
    virtual bool Configure(const nlohmann::json& /*fields*/, std::string& /*error*/) { return true; }
};

using StateBehaviourFactory = std::function<std::unique_ptr<StateMachineBehaviour>()>;
/// Names a behaviour type for controller files.
void RegisterStateBehaviour(std::string name, StateBehaviourFactory factory);
template <class T>
void RegisterStateBehaviour(std::string name) {
    RegisterStateBehaviour(std::move(name), [] { return std::make_unique<T>(); });
}
/// A new behaviour of a registered type; nullptr for an unknown name.
std::unique_ptr<StateMachineBehaviour> CreateStateBehaviour(std::string_view name);

}  // namespace tiptoe
