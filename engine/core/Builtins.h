#pragma once
// Small general-purpose components every scene may use.
#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/core/Math.h"

namespace tiptoe {

class TypeRegistry;
template <class T>
class TypeBuilder;

/// Turns its object at a steady rate (degrees per second about each local axis).
class Spinner : public Component {
public:
    Vec3 degreesPerSecond{0.0f, 90.0f, 0.0f};
    void Update() override;
    static void Register(TypeBuilder<Spinner>& type);
};

/// Fires its hook a number of game seconds after it is started (on its first frame when autoStart).
class DelayedHook : public Component {
public:
    float delay = 1.0f;
    bool autoStart = true;
    EventHook onElapsed;
    int timesFired = 0;

    void Start() override;
    /// Starts (or restarts) the countdown.
    void Begin();
    /// Stops a countdown in progress.
    void Cancel();
    static void Register(TypeBuilder<DelayedHook>& type);

private:
    Routine Countdown();
    RoutineHandle running_;
};

/// Registers the core's own components.
void RegisterCoreTypes(TypeRegistry& registry);

}  // namespace tiptoe
