/*
 * Collects the rigid bodies in Awake and pushes them in AddForceFunction, at once when called or
 * after a delay scheduled in Awake.
 */
#include "game/world/AddForce.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"

namespace tiptoe {

void AddForce::Awake() {
    rig.clear();
    // The list is cleared first, so no body is entered twice and pushed double.
    for (Rigidbody* body : Object().GetComponentsInChildren<Rigidbody>(true)) rig.emplace_back(body);
    // The text must stay equal to the operation name in Register.
    if (addForceWithDelay) Invoke("AddForceFunction", delay);
}

void AddForce::AddForceFunction() {
    for (Animator* animator : Object().GetComponentsInChildren<Animator>(true)) animator->SetEnabled(false);
    // The direction is not normalized, so its length counts: (0, 0, 2) with speed 3 gives an
    // impulse of 6 along z. Each body receives the full impulse, so lighter ones leave faster.
    const Vec3 push = forwardObj ? forwardObj->GetTransform().Forward() : direction;
    for (auto& body : rig) {
        if (body) body->AddForce(push * speed, ForceMode::Impulse);
    }
}

void AddForce::Register(TypeBuilder<AddForce>& type) {
    type.Field("forwardObj", &AddForce::forwardObj);
    type.Field("direction", &AddForce::direction);
    type.Field("speed", &AddForce::speed);
    type.Field("addForceWithDelay", &AddForce::addForceWithDelay);
    type.Field("delay", &AddForce::delay);
    type.Operation("AddForceFunction", &AddForce::AddForceFunction);
}

}  // namespace tiptoe
