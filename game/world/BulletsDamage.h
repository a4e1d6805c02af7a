#pragma once
// Marks a projectile: a destructible prop it hits loses Damage health.
#include <cstdint>

#include "engine/core/Component.h"

namespace tiptoe {

template <class T>
class TypeBuilder;

class BulletsDamage : public Component {
public:
    int32_t Damage = 0;

    static void Register(TypeBuilder<BulletsDamage>& type);
};

}  // namespace tiptoe
