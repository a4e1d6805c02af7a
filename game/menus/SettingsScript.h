#pragma once
// The settings screen of the menu, opened over the main menu: master volume, the sound and music
// switches, three graphics-quality buttons (the renderer's levels 1, 2 and 3), look speed and invert-Y
// for the husband's camera, and on the desktop a fullscreen switch. It reads everything back each time
// it opens. The sound and music switches are the saved "Sound" and "Music" keys (the sound controller's
// SetSound and SetMusic); the rest the platform keeps in its own settings, never in the saved progress.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/Sprite.h"

namespace tiptoe {

class GameObject;
class Image;
class Slider;
class Text;
template <class T>
class TypeBuilder;

class SettingsScript : public Component {
public:
    /// The master volume, 0 to 1.
    Ref<Slider> volumeSlider;
    /// Images of the low, medium and high quality buttons.
    std::vector<Ref<Image>> graphicsBtnImageObjects;
    Sprite graphicsSelectedBtnSprite;
    Sprite graphicsUnselectedBtnSprite;
    /// Tints of the selected and the other quality buttons.
    Vec4 graphicsSelectedBtnColor{1.0f, 0.75f, 0.25f, 1.0f};
    Vec4 graphicsUnselectedBtnColor{0.3f, 0.32f, 0.4f, 1.0f};
    /// Look speed, PlatformSettings::MinLookSpeed to MaxLookSpeed.
    Ref<Slider> lookSpeedSlider;
    /// Shows the look speed ("1.0x").
    Ref<Text> lookSpeedText;
    /// Each on/off switch is a button whose label reads "On" or "Off" and whose image takes the
    /// selected tint when on and the unselected one when off.
    Ref<Text> soundText;
    Ref<Image> soundImage;
    Ref<Text> musicText;
    Ref<Image> musicImage;
    Ref<Text> invertYText;
    Ref<Image> invertYImage;
    /// The fullscreen row, hidden where the platform has no window to switch.
    Ref<GameObject> fullscreenRow;
    Ref<Text> fullscreenText;
    Ref<Image> fullscreenImage;

    /// Reads the volume, quality and camera settings back from the platform.
    void OnEnable() override;

    /// The volume slider moved: the listener follows it.
    void UpdateVolume();
    /// Quality button `no` (0 low, 1 medium, 2 high): the platform quality level becomes no + 1.
    void SetGraphicSettings(int no);
    void BackBtnClicked();
    /// Marks quality button `no` as selected and the others not.
    void RefreshGraphicsUI(int no);
    /// The look-speed slider moved.
    void UpdateLookSpeed();
    /// Flips the "Sound" switch through SoundController::SetSound; off also cuts the effect that sounds,
    /// on lifts the listener's pause (a level played with sound off leaves it paused) and plays the click
    /// so the player hears it is back.
    void ToggleSound();
    /// Flips the "Music" switch through SoundController::SetMusic and stops or starts the menu music.
    void ToggleMusic();
    void ToggleInvertY();
    void ToggleFullscreen();

    static void Register(TypeBuilder<SettingsScript>& type);

private:
    void ShowSwitches();
    void ShowSwitch(Text* label, Image* image, bool on) const;
};

}  // namespace tiptoe
