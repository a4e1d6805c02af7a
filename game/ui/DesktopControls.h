#pragma once
// Keyboard, mouse and gamepad for the husband, besides what the input system itself turns into the
// virtual axes and buttons (WASD and the arrows, mouse look, Space, C or Ctrl, the right mouse button):
//   E, or left click, or pad Y     the pick-and-drop button (left click takes the action button when
//                                  only that one shows)
//   F, or pad right shoulder       the action button
//   1 to 4                         select an inventory slot
//   Q, or pad left shoulder        drop the selected item
//   V                              the video button that distracts her (when the level offers it)
//   Shift held, or left stick in   sprint mode
//   Esc, or pad Start              pause, and resume from the pause screen
// The pointer is captured (mouse motion looks) while playing and released whenever a panel, the pause,
// a reward video or a menu is up. The on-screen widgets only a touch screen needs stay hidden until a touch arrives.
#include <vector>

#include "engine/core/Component.h"

namespace tiptoe {

class Button;
class GameObject;
template <class T>
class TypeBuilder;

class DesktopControls : public Component {
public:
    /// On-screen controls for fingers only (stick, look pad, body buttons).
    std::vector<Ref<GameObject>> touchOnly;

    void Update() override;

    static void Register(TypeBuilder<DesktopControls>& type);

private:
    void ShowTouchControls(bool show);
    static bool PressIfShown(Button* button);

    bool touchShown_ = true;  // as the scene has them, until the first frame decides
    bool decided_ = false;
};

}  // namespace tiptoe
