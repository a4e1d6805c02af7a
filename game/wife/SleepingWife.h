#pragma once
// The wife of levels where she sleeps: a sleep effect while she sleeps; waking her (once) turns the
// camera on her, hides the player, and fails the level 5 seconds after the first call.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace tiptoe {

class FacialExpressions;
class GameObject;
template <class T>
class TypeBuilder;

class SleepingWife : public Component {
public:
    /// The body animator's trigger that stands her up. Our animators name triggers by text.
    static constexpr const char* Idle = "Idle";

    /// The face on the same object, looked up when the scene starts.
    Ref<FacialExpressions> _facialExpressions;
    Ref<GameObject> sleepingParticles;
    /// A camera that shows her waking up.
    Ref<GameObject> sleepingWifeCam;
    /// Set once the wake-up has begun; never cleared.
    bool _WifeIsAwaken = false;

    void Start() override;

    void WifeSleep();
    /// Starts the wake-up; later calls do nothing.
    void WifeWakeUp();

    static void Register(TypeBuilder<SleepingWife>& type);

private:
    Routine WakeUp();
};

}  // namespace tiptoe
