#pragma once
// The audio subsystem: clips loaded once through SDL_mixer, one mixer channel per playing source, and a
// clock of real time that stands still while the listener is paused. Which sources play, and for how
// long, is decided by that clock in every mode, so a silent world (headless, or a machine whose sound
// device does not open) tracks playback exactly as one with sound.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"

struct Mix_Chunk;

namespace tiptoe {

class AudioSource;
struct AudioClip;
struct SpatialMix;

class AudioSystem : public Subsystem {
public:
    /// With `openDevice`, opens the sound device (one log line and silence when it cannot).
    AudioSystem(World& world, bool openDevice);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// True when sound is really heard.
    bool HasDevice() const { return device_; }
    /// Closes the device (the host is shutting down); playback goes on silently.
    void CloseDevice();

    /// Starts the source's clip from its start (AudioSource::Play calls it).
    void Play(AudioSource& source);
    void Stop(AudioSource& source);
    /// True until the clip's length has passed on the clock (always, when looping) or it was stopped.
    bool IsPlaying(const AudioSource& source) const;
    /// Length of a clip in seconds; 0 (reported once) when it cannot be read.
    float ClipLength(const AudioClip& clip);
    /// Paths of the last clips started (newest last, at most 64), for tests and scripts.
    const std::deque<std::string>& History() const { return history_; }
    /// Number of sources playing now.
    int PlayingCount() const;
    /// How loud the source sounds at the listener now (its volume, the master volume and, for placed
    /// sounds, its distance), 0 when muted; and from which side (-1 left .. 1 right).
    float Loudness(const AudioSource& source) const;
    float Pan(const AudioSource& source) const;

    /// Moves the clock on by the frame's real time (unless the listener is paused).
    void BeginFrame(World& world) override;
    /// Applies volumes and lets ended voices go.
    void LateFrame(World& world) override;

private:
    struct Clip {
        Mix_Chunk* chunk = nullptr;
        double seconds = 0.0;
        bool failed = false;
        // Resampled copies for other pitches (SDL_mixer has no pitch control), by pitch x 100.
        std::map<int, std::pair<Mix_Chunk*, std::vector<uint8_t>>> pitched;
    };
    struct Voice {
        const AudioSource* source = nullptr;
        std::string path;
        double start = 0.0;
        double length = 0.0;
        bool loop = false;
        int channel = -1;
    };

    Clip* LoadClip(const std::string& path);
    /// Gain and pan of a source at the scene's listener (an enabled AudioListener; none: unplaced).
    struct SpatialMix MixOf(const AudioSource& source) const;
    void ApplyMix(const Voice& voice) const;
    Mix_Chunk* ChunkFor(Clip& clip, float pitch);
    void FreeClips();
    void Halt(Voice& voice);
    bool Alive(const Voice& voice) const;

    World& world_;
    bool device_ = false;
    int deviceRate_ = 0;
    int deviceChannels_ = 0;
    bool paused_ = false;
    double clock_ = 0.0;
    std::unordered_map<std::string, std::unique_ptr<Clip>> clips_;
    std::vector<Voice> voices_;
    std::deque<std::string> history_;
};

/// Registers AudioSource and AudioListener for scene files.
void RegisterAudioTypes(TypeRegistry& registry);
/// Adds the audio subsystem: with a device (sound) or silent.
AudioSystem& InstallAudio(World& world, bool openDevice);

}  // namespace tiptoe
