#pragma once
// Base of every behaviour attached to a GameObject, with the engine's life cycle.
//
// Life cycle, in order (each hook's contract says what exists when it runs):
//   Awake       once, when the object is first active in the hierarchy; every component of a loaded
//               scene or instantiated tree exists and has its fields set, none is enabled yet.
//   OnEnable    after Awake, and every time the component or its object becomes active again.
//   Start       once, at the start of the first frame in which the component is enabled.
//   FixedUpdate each physics step (0.02 s of game time) while enabled, before the frame's Updates.
//   Update      each frame while enabled.
//   LateUpdate  each frame while enabled, after routines and delayed calls.
//   OnDisable   every time it stops being active, and before OnDestroy.
//   OnDestroy   once, when the component or its object is destroyed; its routines are already stopped.
// Per-frame and per-step work is opt-in: only types that override Update, FixedUpdate or LateUpdate are
// ticked. Override the hooks as public members so the engine can see which ones a type defines.
#include <cstdint>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace tiptoe {

class GameObject;
class Transform;
class World;
struct TypeInfo;
class Collider;
struct Collision;
struct Arg;

namespace Callback {
inline constexpr uint32_t Update = 1u << 0;
inline constexpr uint32_t FixedUpdate = 1u << 1;
inline constexpr uint32_t LateUpdate = 1u << 2;
}  // namespace Callback

class Component : public Trackable {
public:
    virtual ~Component();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    /// Physics contacts, delivered after the step that found them.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

    GameObject& Object() const { return *object_; }
    inline Transform& GetTransform() const;
    World& GetWorld() const;
    const TypeInfo& Type() const { return *type_; }

    /// The component's own switch; it runs only while enabled and its object is active in the hierarchy.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const { return running_; }

    /// Starts a routine owned by this component; its first part runs now, up to its first wait.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    /// Calls the named operation of this component after `seconds` of game time (and then every
    /// `repeatRate` seconds when it is above zero). Not stopped by deactivation.
    void Invoke(std::string_view operation, float seconds, float repeatRate = 0.0f);
    void CancelInvoke();
    void CancelInvoke(std::string_view operation);
    bool IsInvoking(std::string_view operation) const;

    /// Calls a registered operation of this component by name; false when it has none of that name
    /// or the argument does not fit.
    bool CallOperation(std::string_view operation, const Arg& arg);
    bool CallOperation(std::string_view operation);

    /// Scaled frame time of this component's world (shortcut for the per-frame code).
    float DeltaTime() const { return time_->DeltaTime(); }

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;
    friend class SceneBuilder;

    GameObject* object_ = nullptr;
    const Time* time_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool running_ = false;  // awoken, enabled and active in the hierarchy
    bool destroyed_ = false;
    int updateSlot_ = -1;
    int fixedSlot_ = -1;
    int lateSlot_ = -1;
};

}  // namespace tiptoe
