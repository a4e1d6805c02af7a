#pragma once
// Removes a temporary object (an effect, a thrown thing) `delay` seconds after its first frame: destroys
// it, or only switches it off.
#include "engine/core/Component.h"

namespace tiptoe {

template <class T>
class TypeBuilder;

class DestroyObject : public Component {
public:
    /// Destroy rather than switch off.
    bool destroy = false;
    float delay = 2.0f;

    void Start() override;

    static void Register(TypeBuilder<DestroyObject>& type);

private:
    Routine Remove();
};

}  // namespace tiptoe
