/*
 * Implements a component that rotates its object each frame and one that waits in a routine before
 * invoking a hook. The delay's routine handle is what lets a countdown be restarted or cancelled.
 */
#include "engine/core/Builtins.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace tiptoe {

void Spinner::Update() { GetTransform().Rotate(degreesPerSecond * DeltaTime()); }

void Spinner::Register(TypeBuilder<Spinner>& type) { type.Field("degreesPerSecond", &Spinner::degreesPerSecond); }

void DelayedHook::Start() {
    if (autoStart) Begin();
}

void DelayedHook::Begin() {
    // Ends any earlier countdown, so repeated calls leave one pending and the hook fires once.
    Cancel();
    running_ = StartRoutine(Countdown());
}

void DelayedHook::Cancel() {
    if (running_) StopRoutine(running_);
    running_ = {};
}

Routine DelayedHook::Countdown() {
    co_await WaitSeconds{delay};
    // Cleared before the hook runs: a listener may call Begin, whose Cancel must not stop this
    // routine and whose new handle must not be overwritten.
    running_ = {};
    ++timesFired;
    onElapsed.Invoke();
}

void DelayedHook::Register(TypeBuilder<DelayedHook>& type) {
    type.Field("delay", &DelayedHook::delay);
    type.Field("autoStart", &DelayedHook::autoStart);
    type.Field("onElapsed", &DelayedHook::onElapsed);
    type.Field("timesFired", &DelayedHook::timesFired);
    type.Operation("Begin", &DelayedHook::Begin);
    type.Operation("Cancel", &DelayedHook::Cancel);
}

void RegisterCoreTypes(TypeRegistry& registry) {
    registry.Register<Spinner>("Spinner");
    registry.Register<DelayedHook>("DelayedHook");
}

}  // namespace tiptoe
