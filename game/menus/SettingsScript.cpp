/*
 * Connects the settings widgets to the audio listener, the quality settings and PlatformSettings.
 * Opening the screen copies the current values into the widgets; after that, each widget's handler
 * writes its setting. The screen holds no copy of the values itself: labels and toggles read the
 * platform again each time, so they show what was accepted and not what was asked for. Unset
 * widget references are skipped, so a scene may leave some out.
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
#include "game/core/SoundController.h"

namespace tiptoe {

namespace {
void PlayClick() {
    if (SoundController::instance) SoundController::instance->PlayBtnClickSound();
}
}  // namespace

void SettingsScript::OnEnable() {
    // Setting the slider without a notification keeps this read-back from counting as a player's
    // move, which would run UpdateVolume and write the value again.
    if (volumeSlider) volumeSlider->SetValueWithoutNotify(AudioListener::Volume());
    // Quality levels count from 1 and buttons from 0, so level 2 marks button 1.
    // SetGraphicSettings makes the opposite shift.
    RefreshGraphicsUI(QualitySettings::GetQualityLevel() - 1);
    if (lookSpeedSlider) lookSpeedSlider->SetValueWithoutNotify(PlatformSettings::LookSpeed());
    if (fullscreenRow) fullscreenRow->SetActive(PlatformSettings::FullscreenSupported());
    ShowSwitches();
}

void SettingsScript::UpdateVolume() {
    if (!volumeSlider) return;
    AudioListener::SetVolume(volumeSlider->Value());
    // The volume is read back from the listener, so what is stored is the value in force even if
    // the listener adjusted the slider's.
    PlatformSettings::SetMasterVolume(AudioListener::Volume());
}

void SettingsScript::SetGraphicSettings(int no) {
    PlayClick();
    RefreshGraphicsUI(no);
    QualitySettings::SetQualityLevel(no + 1);
    // As with the volume, the level stored is the one QualitySettings reports after the change,
    // not simply no + 1.
    PlatformSettings::SetQualityLevel(QualitySettings::GetQualityLevel());
}

void SettingsScript::BackBtnClicked() {
    PlayClick();
    // Hiding this object is enough to return: MenusManager leaves the main menu active underneath
    // when it opens the settings.
    Object().SetActive(false);
}

// Every button is repainted on each call, so the old selection needs no memory. A number that
// matches no button, such as -1, leaves them all unselected.
void SettingsScript::RefreshGraphicsUI(int no) {
    for (size_t i = 0; i < graphicsBtnImageObjects.size(); ++i) {
        Image* image = graphicsBtnImageObjects[i].Get();
        // An unset entry is skipped but keeps its place, so the later buttons still match their
        // numbers.
        if (!image) continue;
        bool selected = static_cast<int>(i) == no;
        image->SetSprite(selected ? graphicsSelectedBtnSprite : graphicsUnselectedBtnSprite);
        image->SetColor(selected ? graphicsSelectedBtnColor : graphicsUnselectedBtnColor);
    }
}

void SettingsScript::UpdateLookSpeed() {
    if (!lookSpeedSlider) return;
    PlatformSettings::SetLookSpeed(lookSpeedSlider->Value());
    // Refreshes the label from the stored speed, which has to be written first.
    ShowSwitches();
}

void SettingsScript::ToggleInvertY() {
    PlayClick();
    // The new state is the opposite of what the platform holds now, so the switch cannot drift
    // from the real setting.
    PlatformSettings::SetInvertY(!PlatformSettings::InvertY());
    ShowSwitches();
}

void SettingsScript::ToggleFullscreen() {
    PlayClick();
    PlatformSettings::SetFullscreen(!PlatformSettings::Fullscreen());
    ShowSwitches();
}

void SettingsScript::ShowSwitches() {
    if (lookSpeedText) {
        char text[16];
        // One decimal is shown, so a speed of 1.5 reads "1.5x". snprintf cuts the text to the
        // buffer, including the closing zero, if a value should ever be longer.
        std::snprintf(text, sizeof text, "%.1fx", static_cast<double>(PlatformSettings::LookSpeed()));
        lookSpeedText->SetText(text);
    }
    if (invertYText) invertYText->SetText(PlatformSettings::InvertY() ? "On" : "Off");
    if (fullscreenText) fullscreenText->SetText(PlatformSettings::Fullscreen() ? "On" : "Off");
}

void SettingsScript::Register(TypeBuilder<SettingsScript>& type) {
    type.Field("volumeSlider", &SettingsScript::volumeSlider);
    type.Field("graphicsBtnImageObjects", &SettingsScript::graphicsBtnImageObjects);
    type.Field("graphicsSelectedBtnSprite", &SettingsScript::graphicsSelectedBtnSprite);
    type.Field("graphicsUnselectedBtnSprite", &SettingsScript::graphicsUnselectedBtnSprite);
    type.Field("graphicsSelectedBtnColor", &SettingsScript::graphicsSelectedBtnColor);
    type.Field("graphicsUnselectedBtnColor", &SettingsScript::graphicsUnselectedBtnColor);
    type.Field("lookSpeedSlider", &SettingsScript::lookSpeedSlider);
    type.Field("lookSpeedText", &SettingsScript::lookSpeedText);
    type.Field("invertYText", &SettingsScript::invertYText);
    type.Field("fullscreenRow", &SettingsScript::fullscreenRow);
    type.Field("fullscreenText", &SettingsScript::fullscreenText);
    type.Operation("UpdateVolume", &SettingsScript::UpdateVolume);
    type.Operation("SetGraphicSettings", &SettingsScript::SetGraphicSettings);
    type.Operation("BackBtnClicked", &SettingsScript::BackBtnClicked);
    type.Operation("RefreshGraphicsUI", &SettingsScript::RefreshGraphicsUI);
    type.Operation("UpdateLookSpeed", &SettingsScript::UpdateLookSpeed);
    type.Operation("ToggleInvertY", &SettingsScript::ToggleInvertY);
    type.Operation("ToggleFullscreen", &SettingsScript::ToggleFullscreen);
}

}  // namespace tiptoe
