#pragma once
// Teaches the controls in a level: the first time an action becomes possible, a short line names its key
// or button for the device the player used last, e.g. "Press E or click to pick it up" (keyboard and
// mouse), "Press Y to pick it up" (gamepad), "Tap the blue button to pick it up" (touch). Each hint shows
// once per attempt, and goes when its action is taken or after `hintSeconds`.
//
// Put it on any object of a level template. Scene fields:
//   hints        the actions watched for on their own, in the order they are looked at when several
//                become possible at once; by default "pickUp" (the ray offers an item), "use" (the ray
//                offers an action point, or he stands in an action volume), "drop" (a carried item can be dropped) and "select" (two or
//                more items are carried). A name this component does not know is a load-time warning.
//   hintSeconds  how long a hint stays when its action is not taken (game seconds).
//   hintBox      the box that shows a hint, its first Text below holding the words; empty: the game-play
//                interface's notification box (GamePlayUIManager.notification).
// Operation:
//   ShowHint(action)  for a level's hook (a trigger volume at a low shelf): "crouch", "jump" or
//                     "sprint" (or any action above), shown as soon as no other hint is up, once.
// A hint the device has no control for (choosing an item with a gamepad) is skipped for that device.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Signal.h"

namespace tiptoe {

class EventHook;
class FirstPersonController;
class GameObject;
class GenericAction;
class Text;
template <class T>
class TypeBuilder;

class ControlHints : public Component {
public:
    std::vector<std::string> hints{"pickUp", "use", "drop", "select"};
    float hintSeconds = 5.0f;
    Ref<GameObject> hintBox;

    /// Asks for the hint of `action` ("crouch", "jump", "sprint", ...) once, when nothing else shows.
    void ShowHint(std::string action);

    /// The action whose hint shows now ("" when none).
    const std::string& CurrentHint() const { return current_; }

    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;

    static void Register(TypeBuilder<ControlHints>& type);

private:
    /// What the player's state was when the hint went up, to tell when he took the action.
    struct Before {
        size_t carried = 0;
        int itemIndex = 0;
        bool crouched = false;
        bool grounded = true;
        bool sprintMode = false;
    };

    bool Playing() const;
    bool Offered(const std::string& action) const;
    bool Taken() const;
    GameObject* LookedAt() const;
    /// The action volume (button mode) the husband stands in and that counts him, if any.
    GenericAction* StandingIn() const;
    /// The hook that fires when the action offered now is done: the looked-at point's or the volume's.
    EventHook* OfferedActionHook(Ref<Component>& owner) const;
    void Show(std::string action, const std::string& words);
    void Hide();
    Text* BoxText() const;
    GameObject* Box() const;
    Routine HideLater();

    std::vector<std::string> shown_;
    std::vector<std::string> asked_;
    std::string current_;
    std::string words_;
    Before before_;
    Ref<Component> usedOwner_;
    EventHook* usedHook_ = nullptr;
    Subscription usedListener_;
    bool used_ = false;
    RoutineHandle timer_;
};

}  // namespace tiptoe
