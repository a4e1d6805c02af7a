#pragma once
// Plays one clip at a time: from the start on Play, until Stop, its end, or forever when looping.
// Silent worlds (headless, or no sound device) keep the same bookkeeping, so IsPlaying turns false after
// the clip's length in real time (held while the listener is paused).
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

class AudioSource : public Component {
public:
    static void Register(TypeBuilder<AudioSource>& type);

    AudioClip clip;
    /// 0..1, times the listener's volume.
    float volume = 1.0f;
    /// Playback speed (and so pitch), 0.1..3; read when Play starts.
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    /// Starts playing when the component is enabled.
    bool playOnAwake = true;
    /// 0: heard alike everywhere; 1: placed at its object (louder near the listener, from its side).
    float spatialBlend = 0.0f;
    /// Placed sounds play at full volume within minDistance and fade out to silence at maxDistance.
    float minDistance = 1.0f;
    float maxDistance = 15.0f;

    void SetClip(const AudioClip& c) { clip = c; }
    const AudioClip& Clip() const { return clip; }
    /// Plays the clip from its start (restarting it if it plays).
    void Play();
    void Stop();
    bool IsPlaying() const;
    void SetVolume(float v) { volume = v; }
    void SetLoop(bool v) { loop = v; }

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace tiptoe
