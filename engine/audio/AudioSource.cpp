/*
 * Holds the playback settings of one sound and hands the work to the world's AudioSystem, which
 * tracks playback by the source's address. In a world without that subsystem, Play and Stop do
 * nothing and IsPlaying is false.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace tiptoe {

void AudioSource::Register(TypeBuilder<AudioSource>& type) {
    type.Field("clip", &AudioSource::clip)
        .NamesFile()
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("minDistance", &AudioSource::minDistance)
        .Field("maxDistance", &AudioSource::maxDistance);
    type.Operation("Play", &AudioSource::Play)
        .Operation("Stop", &AudioSource::Stop)
        .Operation("SetVolume", &AudioSource::SetVolume)
        .Operation("SetLoop", &AudioSource::SetLoop);
}

void AudioSource::Play() {
    // A source that is not running starts no voice, since OnDisable may already have passed and
    // would not stop it.
    if (!IsActiveAndEnabled()) return;
    if (AudioSystem* audio = GetWorld().Get<AudioSystem>()) audio->Play(*this);
}

void AudioSource::Stop() {
    if (AudioSystem* audio = GetWorld().Get<AudioSystem>()) audio->Stop(*this);
}

bool AudioSource::IsPlaying() const {
    const AudioSystem* audio = GetWorld().Get<AudioSystem>();
    return audio && audio->IsPlaying(*this);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

// The audio system keeps a raw pointer to this source, so its voice has to go before the component
// does.
void AudioSource::OnDisable() { Stop(); }

}  // namespace tiptoe
