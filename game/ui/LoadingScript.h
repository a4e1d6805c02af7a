#pragma once
// The loading screen of a scene: each time it is enabled it shows a random background and a progress
// bar, waits a second, loads its target scene in the background with activation held back, and lets
// the new scene replace the current one once loading has reached 90 percent.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Sprite.h"

namespace tiptoe {

class GameObject;
class Image;
template <class T>
class TypeBuilder;

class LoadingScript : public Component {
public:
    /// Number of the scene to load (0 splash, 1 menu, 2 game play).
    int sceneToLoadIndex = 1;
    /// A cross-promotion panel on the loading screen; shown once mode 0 has more than two levels open.
    Ref<GameObject> cp;
    /// The progress bar (its fill amount, 0 to 1).
    Ref<Image> fillbar;
    /// Background pictures, one drawn at random per showing, shown on this object's own image.
    std::vector<Sprite> loadingBackgrounds;

    /// Shows the screen and starts loading sceneToLoadIndex.
    void OnEnable() override;
    void SetSceneToLoadIndex(int index);
    /// Sets the bar's fill.
    void SetProgress(float progress);

    static void Register(TypeBuilder<LoadingScript>& type);

private:
    Routine LoadScene(int index);
    /// Reports why the load cannot go on and goes back to the menu instead of staying on screen.
    void GiveUp(int index, const std::string& why);
};

}  // namespace tiptoe
