/*
 * Keeps a list of animators it does not own and advances them by the frame's time. Animators join
 * and leave through Add and Remove, which also set their back pointer to this system.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

// Animators may outlive the system, so their back pointers are cleared.
AnimationSystem::~AnimationSystem() {
    for (Animator* a : animators_) {
        if (a) a->system_ = nullptr;
    }
}

void AnimationSystem::AfterUpdate(World& world) {
    const float dt = world.GetTime().DeltaTime();
    if (dt <= 0.0f) return;
    // Index loop: an animator's events may switch animators on or off.
    for (size_t i = 0; i < animators_.size(); ++i) {
        // The size is read again each step, so an animator added by an event is advanced in this
        // same pass.
        if (Animator* a = animators_[i]) a->Advance(dt);
    }
    std::erase(animators_, nullptr);
}

void AnimationSystem::Add(Animator& animator) {
    animator.system_ = this;
    // Adding twice must not advance an animator twice a frame.
    if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end())
        animators_.push_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
    animator.system_ = nullptr;
    // Left as a gap while the list is walked; AfterUpdate closes it.
    std::replace(animators_.begin(), animators_.end(), &animator, static_cast<Animator*>(nullptr));
}

AnimationSystem& InstallAnimation(World& world) {
    if (AnimationSystem* existing = world.Get<AnimationSystem>()) return *existing;
    AnimationSystem& system = world.AddSubsystem(std::make_unique<AnimationSystem>());
    Animator::JoinEnabled(world, system);
    return system;
}

void RegisterAnimTypes(TypeRegistry& registry) {
    registry.Register<Animator>("Animator");
}

}  // namespace tiptoe
