#pragma once
// What happens in an attempt, published by the part it happens to and heard by the parts above it: the
// wife and the husband's controller publish, the interface and the level flow subscribe (holding their
// Subscriptions), so neither reaches into the other. One per World (World::State).
#include <functional>
#include <string>

#include "engine/core/Signal.h"

namespace tiptoe {

class GameObject;
class World;

struct GamePlayEvents {
    /// The events of `world`'s attempt.
    static GamePlayEvents& Of(World& world);

    /// She caught him (her catching pose has begun); the level flow starts the fail sequence.
    Signal<> caught;
    /// Her alert began (true) or ended or she was hidden (false).
    Signal<bool> alertChanged;
    /// The husband's interaction ray hit this object in this step.
    Signal<GameObject&> raySees;
    /// What the pick-and-drop button does changed: a press runs the function, and the button says
    /// the words ("Pick up", "Drop"); an empty function offers nothing.
    Signal<const std::function<void()>&, const std::string&> pickDropOffered;
    /// An action point offers its action on the action button; an empty function withdraws it.
    Signal<const std::function<void()>&> actionOffered;
    /// A trigger around a hook of its own asks for the fading panel: shown (true), faded out (false).
    Signal<bool> fadeRequested;

    /// Whether the interface shows the play controls (kept by the interface while it lives).
    bool playControlsShown = true;
};

}  // namespace tiptoe
