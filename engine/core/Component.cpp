/*
 * Connects a component to its world: routines and delayed calls are passed on with the component
 * as their owner, and operations are looked up by name in its type information. The object and
 * type pointers must be set before these methods are used.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace tiptoe {

Component::~Component() = default;

World& Component::GetWorld() const { return object_->GetWorld(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || destroyed_) return;
    enabled_ = enabled;
    // Before Awake, or under an inactive object, only the flag is stored and no running state
    // changes here.
    if (awoken_ && object_->ActiveInHierarchy()) GetWorld().SetComponentRunning(*this, enabled);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // A destroyed component gets an empty handle, so no routine is started for an owner that is
    // going away.
    if (destroyed_) return {};
    return GetWorld().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) { GetWorld().Routines().Stop(handle); }
void Component::StopAllRoutines() { GetWorld().Routines().StopAll(this); }

void Component::Invoke(std::string_view operation, float seconds, float repeatRate) {
    // The name is checked when scheduling, so a misspelt one is reported at the call and not after
    // the delay.
    if (!type_->FindOperation(operation)) {
        Log::Warning("Invoke: " + type_->name + " on '" + object_->Name() + "' has no operation '" +
                     std::string(operation) + "'");
        return;
    }
    GetWorld().InvokeLater(this, std::string(operation), seconds, repeatRate);
}

void Component::CancelInvoke() { GetWorld().CancelInvokes(this); }
void Component::CancelInvoke(std::string_view operation) { GetWorld().CancelInvokes(this, operation); }
bool Component::IsInvoking(std::string_view operation) const { return GetWorld().HasInvoke(this, operation); }

bool Component::CallOperation(std::string_view operation, const Arg& arg) {
    const OperationInfo* op = type_->FindOperation(operation);
    if (!op) return false;
    // An operation without a parameter ignores whatever argument was given.
    if (op->arg == ArgKind::None) {
        op->call(this, Arg{});
        return true;
    }
    // An int is accepted for a float parameter because Arg::AsFloat converts it, so 2 arrives as
    // 2.0. The reverse is refused.
    bool fits = op->arg == arg.Kind() || (op->arg == ArgKind::Float && arg.Kind() == ArgKind::Int);
    if (!fits) {
        Log::Warning("call " + type_->name + "." + std::string(operation) + " on '" + object_->Name() + "': takes " +
                     ArgKindName(op->arg) + ", given " + ArgKindName(arg.Kind()));
        return false;
    }
    op->call(this, arg);
    return true;
}

bool Component::CallOperation(std::string_view operation) { return CallOperation(operation, Arg{}); }

}  // namespace tiptoe
