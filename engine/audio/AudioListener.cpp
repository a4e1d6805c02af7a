#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <atomic>

namespace tiptoe {

namespace {
std::atomic<float> gVolume{1.0f};
std::atomic<bool> gPaused{false};
}  // namespace

void AudioListener::Register(TypeBuilder<AudioListener>&) {}

float AudioListener::Volume() { return gVolume.load(); }
void AudioListener::SetVolume(float volume) { gVolume = std::clamp(volume, 0.0f, 1.0f); }
bool AudioListener::Pause() { return gPaused.load(); }
void AudioListener::SetPause(bool paused) { gPaused = paused; }

}  // namespace tiptoe
