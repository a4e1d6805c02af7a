#pragma once
// The one sound and music player of the game. Placed in the splash scene, it registers itself with its
// World and survives every later load. One source plays every effect (one at a time),
// one the menu music and one the game-play music. Effects obey the saved "Sound" switch, music the
// saved "Music" switch; turning a switch off never stops what is already playing.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace tiptoe {

class AudioSource;
template <class T>
class TypeBuilder;

class SoundController : public Component {
public:
    /// The controller registered with the World in play; null until the first one is created (and after
    /// it is destroyed).
    static SoundController* instance();

    AudioClip btnClickSound;
    AudioClip mainMenuBackgroundMusic;
    AudioClip gamePlayBackgroundMusic;
    AudioClip gameCompleteSound;
    AudioClip gameOverSound;
    AudioClip pickUpSound;
    AudioClip buySound;
    Ref<AudioSource> _soundAudioSource;
    Ref<AudioSource> _bgAudioSource;
    Ref<AudioSource> _gamePlayBgAudioSource;

    /// The first controller becomes the instance and survives loads; later copies do nothing.
    void Awake() override;
    void OnDestroy() override;

    /// Stores the "Sound" switch; starts or stops nothing.
    void SetSound(bool value);
    /// Stores the "Music" switch; starts or stops nothing.
    void SetMusic(bool value);
    /// With music on: assigns the menu music and starts it unless it is already playing.
    void PlayMainMenuBackgroundMusic();
    /// Clears the menu music source's clip and stops it.
    void MuteMainMenuBackgroundMusic();
    /// With music on: assigns the game-play music and starts it unless it is already playing.
    void PlayGamePlayBackgroundMusic();
    /// Clears the game-play music source's clip and stops it.
    void MuteGamePlayBackgroundMusic();
    /// Stops the effect source.
    void MuteSound();
    /// With sound on: plays the click from the start, cutting off any effect.
    void PlayBtnClickSound();
    /// With sound on: the effect rule (a still-playing effect restarts instead).
    void PlayGameCompleteSound();
    void PlayGameOverSound();
    void PlayPickUpSound();
    void PlayBuySound();

    static void Register(TypeBuilder<SoundController>& type);

private:
    void PlayEffect(const AudioClip& clip);
    static void PlayMusic(AudioSource* source, const AudioClip& clip);
    static void MuteMusic(AudioSource* source);
};

}  // namespace tiptoe
