/*
 * Carries each control's change to the engine or the sound controller and on to the saved
 * settings. OnEnable fills the sliders without raising their change events, so opening the screen
 * does not store the values it has just read. The toggles hold no state of their own: each reads
 * the current setting, stores the opposite and calls ShowSwitches, which reads every switch again.
 * The widgets and the sound controller are optional, and a missing one is skipped.
 */
#include "game/menus/SettingsScript.h"

#include <cstdio>

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/core/SoundController.h"

namespace tiptoe {

namespace {
void PlayClick() {
    if (SoundController::instance()) SoundController::instance()->PlayBtnClickSound();
}
}  // namespace

void SettingsScript::OnEnable() {
    if (volumeSlider) volumeSlider->SetValueWithoutNotify(AudioListener::Volume());
    // Quality levels count from 1 and buttons from 0, so level 3 marks button 2. Level 0 would
    // give -1, which matches no button.
    RefreshGraphicsUI(QualitySettings::GetQualityLevel() - 1);
    if (lookSpeedSlider) lookSpeedSlider->SetValueWithoutNotify(PlatformSettings::LookSpeed());
    if (fullscreenRow) fullscreenRow->SetActive(PlatformSettings::FullscreenSupported());
    ShowSwitches();
}

void SettingsScript::UpdateVolume() {
    if (!volumeSlider) return;
    AudioListener::SetVolume(volumeSlider->Value());
    // Stores the volume the listener reports rather than the slider's value, so the saved setting
    // matches the volume in force.
    PlatformSettings::SetMasterVolume(AudioListener::Volume());
}

void SettingsScript::SetGraphicSettings(int no) {
    PlayClick();
    RefreshGraphicsUI(no);
    QualitySettings::SetQualityLevel(no + 1);
    // The level is read back instead of storing no + 1, so the saved setting is the one the
    // renderer holds. Button 0 asks for level 1.
    PlatformSettings::SetQualityLevel(QualitySettings::GetQualityLevel());
}

// Closing has nothing to save, because each control stored its change when it was used.
void SettingsScript::BackBtnClicked() {
    PlayClick();
    Object().SetActive(false);
}

// Rewrites the sprite and tint of every button, so the earlier choice need not be remembered. An
// index without a button clears all the marks.
void SettingsScript::RefreshGraphicsUI(int no) {
    for (size_t i = 0; i < graphicsBtnImageObjects.size(); ++i) {
        Image* image = graphicsBtnImageObjects[i].Get();
        // An empty entry is skipped but keeps its place, so the buttons after it still match their
        // index.
        if (!image) continue;
        bool selected = static_cast<int>(i) == no;
        image->SetSprite(selected ? graphicsSelectedBtnSprite : graphicsUnselectedBtnSprite);
        image->SetColor(selected ? graphicsSelectedBtnColor : graphicsUnselectedBtnColor);
    }
}

void SettingsScript::UpdateLookSpeed() {
    if (!lookSpeedSlider) return;
    PlatformSettings::SetLookSpeed(lookSpeedSlider->Value());
    ShowSwitches();
}

void SettingsScript::ToggleSound() {
    bool on = !PlayerPrefsHandler::GetBool("Sound");
    SoundController* sound = SoundController::instance();
    // A menu started on its own has no controller; the switch is still the player's to set.
    if (sound) {
        sound->SetSound(on);
    } else {
        PlayerPrefsHandler::SetBool("Sound", on);
    }
    if (sound && !on) sound->MuteSound();
    // A level played with sound off leaves the listener paused (the game-play scene silences everything
    // then); switched on here it must be heard at once.
    if (on) AudioListener::SetPause(false);
    // The click comes last here, while the other toggles click first: when sound is switched on,
    // the switch must be set and the pause lifted before the click can be heard.
    PlayClick();
    ShowSwitches();
}

void SettingsScript::ToggleMusic() {
    PlayClick();
    // With or without a controller the result has to end up in the "Music" key, because
    // ShowSwitches draws the label from there.
    bool on = !PlayerPrefsHandler::GetBool("Music");
    SoundController* sound = SoundController::instance();
    if (sound) {
        sound->SetMusic(on);
    } else {
        PlayerPrefsHandler::SetBool("Music", on);
    }
    // The switch itself starts or stops nothing: the screen stops or starts the music it is under.
    if (sound && on) sound->PlayMainMenuBackgroundMusic();
    if (sound && !on) sound->MuteMainMenuBackgroundMusic();
    ShowSwitches();
}

void SettingsScript::ToggleInvertY() {
    PlayClick();
    PlatformSettings::SetInvertY(!PlatformSettings::InvertY());
    ShowSwitches();
}

// The label is drawn from what PlatformSettings reports after the request, not from the value
// asked for.
void SettingsScript::ToggleFullscreen() {
    PlayClick();
    PlatformSettings::SetFullscreen(!PlatformSettings::Fullscreen());
    ShowSwitches();
}

// Redraws the speed text and all four switches whichever one changed, so callers need not say
// which.
void SettingsScript::ShowSwitches() {
    if (lookSpeedText) {
        char text[16];
        // One decimal is kept, so 1.5 reads "1.5x". snprintf cuts anything longer than 15
        // characters and still terminates the string.
        std::snprintf(text, sizeof text, "%.1fx", static_cast<double>(PlatformSettings::LookSpeed()));
        lookSpeedText->SetText(text);
    }
    ShowSwitch(soundText.Get(), soundImage.Get(), PlayerPrefsHandler::GetBool("Sound"));
    ShowSwitch(musicText.Get(), musicImage.Get(), PlayerPrefsHandler::GetBool("Music"));
    ShowSwitch(invertYText.Get(), invertYImage.Get(), PlatformSettings::InvertY());
    ShowSwitch(fullscreenText.Get(), fullscreenImage.Get(), PlatformSettings::Fullscreen());
}

// Borrows the two tints of the quality buttons, so changing those colours restyles the switches
// too. Either pointer may be null.
void SettingsScript::ShowSwitch(Text* label, Image* image, bool on) const {
    if (label) label->SetText(on ? "On" : "Off");
    if (image) image->SetColor(on ? graphicsSelectedBtnColor : graphicsUnselectedBtnColor);
}

// The registered names are plain strings, so renaming a C++ member does not rename its entry here.
void SettingsScript::Register(TypeBuilder<SettingsScript>& type) {
    type.Field("volumeSlider", &SettingsScript::volumeSlider);
    type.Field("graphicsBtnImageObjects", &SettingsScript::graphicsBtnImageObjects);
    type.Field("graphicsSelectedBtnSprite", &SettingsScript::graphicsSelectedBtnSprite);
    type.Field("graphicsUnselectedBtnSprite", &SettingsScript::graphicsUnselectedBtnSprite);
    type.Field("graphicsSelectedBtnColor", &SettingsScript::graphicsSelectedBtnColor);
    type.Field("graphicsUnselectedBtnColor", &SettingsScript::graphicsUnselectedBtnColor);
    type.Field("lookSpeedSlider", &SettingsScript::lookSpeedSlider);
    type.Field("lookSpeedText", &SettingsScript::lookSpeedText);
    type.Field("soundText", &SettingsScript::soundText);
    type.Field("soundImage", &SettingsScript::soundImage);
    type.Field("musicText", &SettingsScript::musicText);
    type.Field("musicImage", &SettingsScript::musicImage);
    type.Field("invertYText", &SettingsScript::invertYText);
    type.Field("invertYImage", &SettingsScript::invertYImage);
    type.Field("fullscreenRow", &SettingsScript::fullscreenRow);
    type.Field("fullscreenText", &SettingsScript::fullscreenText);
    type.Field("fullscreenImage", &SettingsScript::fullscreenImage);
    type.Operation("UpdateVolume", &SettingsScript::UpdateVolume);
    type.Operation("SetGraphicSettings", &SettingsScript::SetGraphicSettings);
    type.Operation("BackBtnClicked", &SettingsScript::BackBtnClicked);
    type.Operation("RefreshGraphicsUI", &SettingsScript::RefreshGraphicsUI);
    type.Operation("UpdateLookSpeed", &SettingsScript::UpdateLookSpeed);
    type.Operation("ToggleSound", &SettingsScript::ToggleSound);
    type.Operation("ToggleMusic", &SettingsScript::ToggleMusic);
    type.Operation("ToggleInvertY", &SettingsScript::ToggleInvertY);
    type.Operation("ToggleFullscreen", &SettingsScript::ToggleFullscreen);
}

}  // namespace tiptoe
