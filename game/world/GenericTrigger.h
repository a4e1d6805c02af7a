#pragma once
// A trigger volume that fires hooks when a counting object enters or leaves it, and can cover a scene
// change with the fading panel. An object counts when its tag is listed and its layer is in
// layersToDetect (the empty default mask counts nothing). collidedObject follows every entry, counting or
// not, and is cleared by any exit, even while another object is still inside.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventHook.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class GameObject;
template <class T>
class TypeBuilder;

class GenericTrigger : public Component {
public:
    std::vector<std::string> tagsToDetect{"Player"};
    int32_t layersToDetect = 0;
    /// Fired while the screen is covered by the fade.
    EventHook onFading;
    EventHook onEnteringTrigger;
    EventHook onExitingTrigger;
    /// The latest object to enter, whether it counts or not; cleared when any object leaves.
    Ref<GameObject> collidedObject;

    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    /// Fades to dark, fires onFading after one second, then fades back over one second.
    void ShowFadingPanel();
    /// Lets the item that entered last be picked up, or not.
    void AllowItemToPick(bool flag);
    /// Whether `object` counts here (tag and layer).
    bool Counts(const GameObject& object) const;

    static void Register(TypeBuilder<GenericTrigger>& type);
};

/// The fade shared by GenericTrigger and ObjectEventTrigger: panel on, one second, the hook, fade out.
Routine FadeAround(World& world, const EventHook& hook);

}  // namespace tiptoe
