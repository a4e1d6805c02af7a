/*
 * Publishes the projectile's damage to the type registry under the name Damage.
 */
#include "game/world/BulletsDamage.h"

#include "engine/core/TypeRegistry.h"

namespace tiptoe {

void BulletsDamage::Register(TypeBuilder<BulletsDamage>& type) { type.Field("Damage", &BulletsDamage::Damage); }

}  // namespace tiptoe
