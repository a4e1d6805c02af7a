/*
 * Plays one step sound per Footstep call at a random pitch around 1, and does nothing without a
 * source or while the component is inactive.
 */
#include "game/wife/Footsteps.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace tiptoe {

void Footsteps::Footstep() {
    if (!source || !IsActiveAndEnabled()) return;
    source->pitch = GetWorld().GetRandom().Range(0.9f, 1.1f);
    source->Play();
}

void Footsteps::Register(TypeBuilder<Footsteps>& type) {
    type.Field("source", &Footsteps::source);
    type.Operation("Footstep", &Footsteps::Footstep);
}

}  // namespace tiptoe
