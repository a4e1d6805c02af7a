/*
 * Plays the game's effects and its two music tracks through three audio sources, and reads the
 * saved switches again at each request to play. Both tracks go through the same pair of helpers,
 * which take the source as an argument. Most effects share one helper, while the button click has
 * its own rule. SetSound and SetMusic only write the switch, so a change is felt at the next
 * request, and silencing a source takes a separate Mute call. A source that was never assigned
 * makes a request do nothing.
 */
#include "game/core/SoundController.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/core/WorldSingleton.h"

namespace tiptoe {

SoundController* SoundController::instance() { return RegisteredInPlay<SoundController>(); }

void SoundController::Awake() {
    // A second controller leaves here, before DontDestroyOnLoad, so its object is not kept across
    // loads.
    if (!RegisterFirst(*this)) return;
    GetWorld().DontDestroyOnLoad(&Object());
}

// A copy turned away in Awake ends here too. Unregister compares pointers, so the copy's end
// leaves the first controller registered.
void SoundController::OnDestroy() {
    // The controller normally lives until the process ends; a torn-down world must not leave it dangling.
    Unregister(*this);
}

void SoundController::SetSound(bool value) {
    PlayerPrefsHandler::SetBool("Sound", value);
}

void SoundController::SetMusic(bool value) {
    PlayerPrefsHandler::SetBool("Music", value);
}

void SoundController::PlayMusic(AudioSource* source, const AudioClip& clip) {
    // GetBool reads 0 for a key that was never written, so music stays off until "Music" has been
    // stored as true.
    if (!PlayerPrefsHandler::GetBool("Music") || !source) return;
    source->SetClip(clip);
    // Asking again for music that is already playing must not start it over.
    if (!source->IsPlaying()) source->Play();
}

// The switch is not consulted here, so music can still be silenced after "Music" has been turned
// off.
void SoundController::MuteMusic(AudioSource* source) {
    if (!source) return;
    source->SetClip({});
    source->Stop();
}

void SoundController::PlayMainMenuBackgroundMusic() {
    PlayMusic(_bgAudioSource.Get(), mainMenuBackgroundMusic);
}
void SoundController::MuteMainMenuBackgroundMusic() {
    MuteMusic(_bgAudioSource.Get());
}
void SoundController::PlayGamePlayBackgroundMusic() {
    PlayMusic(_gamePlayBgAudioSource.Get(), gamePlayBackgroundMusic);
}
void SoundController::MuteGamePlayBackgroundMusic() {
    MuteMusic(_gamePlayBgAudioSource.Get());
}

void SoundController::MuteSound() {
    if (_soundAudioSource) _soundAudioSource->Stop();
}

void SoundController::PlayBtnClickSound() {
    if (!PlayerPrefsHandler::GetBool("Sound") || !_soundAudioSource) return;
    // Unlike PlayEffect, the clip is replaced even while another effect sounds, so a press is
    // always answered by the click.
    _soundAudioSource->SetClip(btnClickSound);
    _soundAudioSource->Play();
}

void SoundController::PlayEffect(const AudioClip& clip) {
    if (!PlayerPrefsHandler::GetBool("Sound") || !_soundAudioSource) return;
    // While an effect still sounds it restarts, and the requested clip is not heard.
    if (!_soundAudioSource->IsPlaying()) _soundAudioSource->SetClip(clip);
    _soundAudioSource->Play();
}

void SoundController::PlayGameCompleteSound() {
    PlayEffect(gameCompleteSound);
}
void SoundController::PlayGameOverSound() {
    PlayEffect(gameOverSound);
}
void SoundController::PlayPickUpSound() {
    PlayEffect(pickUpSound);
}
void SoundController::PlayBuySound() {
    PlayEffect(buySound);
}

// The texts are the names by which fields and operations are found, so renaming a member is
// harmless while its text stays the same.
void SoundController::Register(TypeBuilder<SoundController>& type) {
    type.Field("btnClickSound", &SoundController::btnClickSound);
    type.Field("mainMenuBackgroundMusic", &SoundController::mainMenuBackgroundMusic);
    type.Field("gamePlayBackgroundMusic", &SoundController::gamePlayBackgroundMusic);
    type.Field("gameCompleteSound", &SoundController::gameCompleteSound);
    type.Field("gameOverSound", &SoundController::gameOverSound);
    type.Field("pickUpSound", &SoundController::pickUpSound);
    type.Field("buySound", &SoundController::buySound);
    type.Field("_soundAudioSource", &SoundController::_soundAudioSource);
    type.Field("_bgAudioSource", &SoundController::_bgAudioSource);
    type.Field("_gamePlayBgAudioSource", &SoundController::_gamePlayBgAudioSource);
    type.Operation("SetSound", &SoundController::SetSound);
    type.Operation("SetMusic", &SoundController::SetMusic);
    type.Operation("PlayMainMenuBackgroundMusic", &SoundController::PlayMainMenuBackgroundMusic);
    type.Operation("MuteMainMenuBackgroundMusic", &SoundController::MuteMainMenuBackgroundMusic);
    type.Operation("PlayGamePlayBackgroundMusic", &SoundController::PlayGamePlayBackgroundMusic);
    type.Operation("MuteGamePlayBackgroundMusic", &SoundController::MuteGamePlayBackgroundMusic);
    type.Operation("MuteSound", &SoundController::MuteSound);
    type.Operation("PlayBtnClickSound", &SoundController::PlayBtnClickSound);
    type.Operation("PlayGameCompleteSound", &SoundController::PlayGameCompleteSound);
    type.Operation("PlayGameOverSound", &SoundController::PlayGameOverSound);
    type.Operation("PlayPickUpSound", &SoundController::PlayPickUpSound);
    type.Operation("PlayBuySound", &SoundController::PlayBuySound);
}

}  // namespace tiptoe
