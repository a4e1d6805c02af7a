#pragma once
// The animation subsystem: advances every enabled Animator once a frame, after Update, by the frame's
// scaled time.
#include <vector>

#include "engine/core/World.h"

namespace tiptoe {

class Animator;
class TypeRegistry;

class AnimationSystem : public Subsystem {
public:
    ~AnimationSystem() override;
    void AfterUpdate(World& world) override;

    // ---- used by Animator ----
    void Add(Animator& animator);
    void Remove(Animator& animator);

private:
    std::vector<Animator*> animators_;
};

/// Adds the animation subsystem to a world (once) and takes in the animators already enabled.
AnimationSystem& InstallAnimation(World& world);
/// Registers Animator for scene files.
void RegisterAnimTypes(TypeRegistry& registry);

}  // namespace tiptoe
