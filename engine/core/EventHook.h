#pragma once
// An event hook: calls bound in the scene file (object, component, operation, optional argument),
// resolved once at load time, plus listeners connected at run time: Signal subscriptions, each held by
// whoever connected it.
//
// In a scene file a hook is a list of calls:
//   "onClick": [ {"target": "Canvas/Pause", "op": "SetActive", "arg": false},
//                {"target": "GamePlay", "component": "GamePlayUIManager", "op": "PauseButtonsHandler", "arg": 0} ]
// "component" may be left out when exactly the target object offers the operation; "GameObject" names
// the object itself (SetActive, SendMessage, BroadcastMessage, Destroy). A prefab instance that overrides
// a hook replaces the prefab's calls with its own.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Arg.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"

namespace tiptoe {

class GameObject;
class Component;
struct TypeInfo;
struct OperationInfo;

/// One bound call of a hook.
struct HookCall {
    Ref<GameObject> target;
    const TypeInfo* type = nullptr;
    const OperationInfo* operation = nullptr;
    Arg arg;
    // Object and component arguments are kept as Refs so a destroyed argument reads as null.
    Ref<GameObject> objectArg;
    Ref<Component> componentArg;
};

class EventHook {
public:
    /// Runs the bound calls in order, then the run-time listeners in the order they were added.
    void Invoke() const;
    /// Connects a run-time listener; it is called as long as the returned Subscription is kept.
    [[nodiscard]] Subscription Connect(std::function<void()> listener) { return listeners_.Connect(std::move(listener)); }

    void AddCall(HookCall call) { calls_.push_back(std::move(call)); }
    /// Drops the bound calls; the run-time listeners stay.
    void ClearCalls() { calls_.clear(); }
    const std::vector<HookCall>& Calls() const { return calls_; }
    size_t ListenerCount() const { return listeners_.Count(); }

private:
    std::vector<HookCall> calls_;
    Signal<> listeners_;
};

/// Calls one bound call now; false when its target is gone.
bool InvokeCall(const HookCall& call);

template <>
struct FieldCodec<EventHook> {
    static const char* Name() { return "hook"; }
    static void Read(EventHook& hook, const nlohmann::json& j, FieldReader& r);
    static nlohmann::json Write(const EventHook& hook);
};

}  // namespace tiptoe
