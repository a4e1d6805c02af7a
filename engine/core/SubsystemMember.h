#pragma once
// The base of components that take part in one of their World's subsystems while they are enabled
// (colliders and bodies in physics, cameras, lights and meshes in the renderer, canvases in the
// interface, agents in navigation, animators): joining on enable and leaving on disable is written
// once here instead of in every such component.
#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace tiptoe {

/// A component that belongs to its World's subsystem `System` while it is enabled: OnEnable joins it
/// (`System::Add(Self&)`), OnDisable leaves it (`System::Remove(Self&)`). In a World without that
/// subsystem (a headless one has no renderer) it joins nothing. A type with more to do on enable or
/// disable overrides the hook and calls this one's where the joining belongs.
template <class System, class Self>
class SubsystemMember : public Component {
public:
    void OnEnable() override {
        if (System* system = GetWorld().template Get<System>()) system->Add(static_cast<Self&>(*this));
    }
    void OnDisable() override {
        if (System* system = GetWorld().template Get<System>()) system->Remove(static_cast<Self&>(*this));
    }

    /// For a subsystem installed after objects exist: joins every enabled `Self` of the world, in the
    /// order the world's trees hold them.
    static void JoinEnabled(World& world, System& system) {
        for (Self* member : world.FindObjectsOfType<Self>()) {
            if (member->IsActiveAndEnabled()) system.Add(*member);
        }
    }
};

}  // namespace tiptoe
