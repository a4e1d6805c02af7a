#pragma once
// The game's one-of-a-kind components (the sound controller, the menus' manager, the ad services, ...)
// register with the World they live in (World::Provide) and are reached through it: no static pointer
// outlives its World or is shared by two. Each keeps the moment it registers and leaves as before.
#include "engine/core/World.h"

namespace tiptoe {

/// The T registered with the World in play; null when there is none or no World lives.
template <class T>
T* RegisteredInPlay() {
    World* world = World::InPlay();
    return world ? world->Get<T>() : nullptr;
}

/// Registers `self` with its World unless another T is registered there; true when `self` is the one.
template <class T>
bool RegisterFirst(T& self) {
    World& world = self.GetWorld();
    if (T* registered = world.template Get<T>(); registered && registered != &self) return false;
    world.template Provide<T>(&self);
    return true;
}

/// Registers `self` with its World in place of any earlier T.
template <class T>
void RegisterLatest(T& self) {
    self.GetWorld().template Provide<T>(&self);
}

/// Ends `self`'s registration (nothing when another T is the registered one).
template <class T>
void Unregister(T& self) {
    World& world = self.GetWorld();
    if (world.template Get<T>() == &self) world.template Provide<T>(nullptr);
}

}  // namespace tiptoe
