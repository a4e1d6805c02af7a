#pragma once
// The red mark over the wife's head from the moment she sees the husband until she loses him, so that a
// player sees at a glance that she has seen him (the interface's alert says the same on screen).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class GameObject;
class WifeAI;
template <class T>
class TypeBuilder;

class AlertMarker : public Component {
public:
    Ref<WifeAI> wife;
    /// Shown while she is after him; it bobs and turns.
    Ref<GameObject> marker;

    void Start() override;
    void LateUpdate() override;

    static void Register(TypeBuilder<AlertMarker>& type);

private:
    Vec3 rest_{0.0f};
    float phase_ = 0.0f;
};

}  // namespace tiptoe
