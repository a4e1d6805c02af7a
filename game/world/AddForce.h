#pragma once
// A one-shot push for the rigid bodies of an object (a shelf that tips, a door blown open): the
// object's animators are switched off first so physics takes over the pose.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class GameObject;
class Rigidbody;
template <class T>
class TypeBuilder;

class AddForce : public Component {
public:
    /// Its forward axis gives the push direction when set.
    Ref<GameObject> forwardObj;
    /// The push direction when forwardObj is not set.
    Vec3 direction{0.0f};
    /// Every rigid body on the object and its children, filled when created.
    std::vector<Ref<Rigidbody>> rig;
    float speed = 0.0f;
    bool addForceWithDelay = false;
    float delay = 0.0f;

    void Awake() override;
    /// Switches the animators off and gives every body an impulse of direction × speed.
    void AddForceFunction();

    static void Register(TypeBuilder<AddForce>& type);
};

}  // namespace tiptoe
