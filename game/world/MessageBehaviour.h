#pragma once
// Sends messages from an animator state to the components of the animator's object: on entering the
// state, on leaving it, and once per visit when the state's time reaches a message's time. Attached to
// states in controller files: {"type": "MessageBehaviour", "fields": {"onTime": true,
// "onTimeMessage": [{"message": "Splash", "time": 0.5}]}}.
#include <string>
#include <vector>

#include "engine/anim/StateMachineBehaviour.h"
#include "game/world/MesssageItem.h"

namespace tiptoe {

class MessageBehaviour : public StateMachineBehaviour {
public:
    bool debug = false;
    /// Timed messages compare the state's time within the current loop (time modulo 1).
    bool NormalizeTime = true;
    std::vector<MesssageItem> onEnterMessage;
    std::vector<MesssageItem> onExitMessage;
    std::vector<MesssageItem> onTimeMessage;
    bool onEnter = false;
    bool onExit = false;
    bool onTime = false;

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state) override;
    void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state) override;
    void OnStateExit(Animator& animator, const AnimatorStateInfo& state) override;
    bool Configure(const nlohmann::json& fields, std::string& error) override;
};

}  // namespace tiptoe
