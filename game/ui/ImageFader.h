#pragma once
// The full-screen fading panel: darkens the screen whenever its object is activated and brightens it
// again on request, hiding the cuts between play and cut scenes. Runs in game time.
#include "engine/core/Component.h"

namespace tiptoe {

class Image;
template <class T>
class TypeBuilder;

class ImageFader : public Component {
public:
    /// The full-screen image whose opacity is faded.
    Ref<Image> img;

    /// Starts the fade-in: transparent at once, then opaque over 1 second.
    void OnEnable() override;
    /// Fades to transparent over `time` seconds, then deactivates the panel.
    void FadeOut(float time);
    /// Deactivates the fader's own object.
    void InvokeDisableObject();

    static void Register(TypeBuilder<ImageFader>& type);

private:
    Routine FadeIn();
};

}  // namespace tiptoe
