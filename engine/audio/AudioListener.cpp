/*
 * Keeps a master volume and a pause flag as per-World state, reached through the World in play or
 * one passed in.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>

#include "engine/core/World.h"

namespace tiptoe {

namespace {
struct ListenerState {
    float volume = 1.0f;
    bool paused = false;
};
}  // namespace

void AudioListener::Register(TypeBuilder<AudioListener>&) {}

float AudioListener::Volume() { return StateInPlay<ListenerState>().volume; }
// Out-of-range values are pulled in before storing: 1.7 becomes 1 and -0.2 becomes 0.
void AudioListener::SetVolume(float volume) { StateInPlay<ListenerState>().volume = std::clamp(volume, 0.0f, 1.0f); }
bool AudioListener::Pause() { return StateInPlay<ListenerState>().paused; }
void AudioListener::SetPause(bool paused) { StateInPlay<ListenerState>().paused = paused; }

float AudioListener::Volume(World& world) { return world.State<ListenerState>().volume; }
bool AudioListener::Pause(World& world) { return world.State<ListenerState>().paused; }

}  // namespace tiptoe
