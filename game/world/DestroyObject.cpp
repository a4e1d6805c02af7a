/*
 * Waits out the delay in a routine begun by Start, then destroys the object or only deactivates
 * it.
 */
#include "game/world/DestroyObject.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace tiptoe {

void DestroyObject::Start() { StartRoutine(Remove()); }

Routine DestroyObject::Remove() {
    co_await WaitSeconds{delay};
    // The flag is read after the wait, so a change made during the delay still decides the
    // outcome.
    if (destroy) {
        GetWorld().Destroy(&Object());
    } else {
        Object().SetActive(false);
    }
}

void DestroyObject::Register(TypeBuilder<DestroyObject>& type) {
    type.Field("destroy", &DestroyObject::destroy);
    type.Field("delay", &DestroyObject::delay);
}

}  // namespace tiptoe
