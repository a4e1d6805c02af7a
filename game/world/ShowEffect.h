#pragma once
// Each time its object is switched on, switches on one of its direct children (the effect variants) at
// random; the others are left as they are.
#include "engine/core/Component.h"

namespace tiptoe {

template <class T>
class TypeBuilder;

class ShowEffect : public Component {
public:
    void OnEnable() override;

    static void Register(TypeBuilder<ShowEffect>& type);
};

}  // namespace tiptoe
