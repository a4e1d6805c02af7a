/*
 * Keeps a list of voices, one per started source, and decides by its own clock when each ends; the
 * mixer only makes them audible. Play loads the clip, picks or builds a chunk for the pitch,
 * claims a channel and adds the voice. Each frame, BeginFrame follows the listener's pause and
 * advances the clock, then LateFrame refreshes volume and pan and drops ended voices. Without a
 * device the voices keep channel -1 and the rest runs the same.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL.h>
#include <SDL_mixer.h>
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Spatial.h"
#include "engine/core/ConfinedPath.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

namespace {
constexpr int kChannels = 32;
constexpr size_t kHistory = 64;

// Values outside 0..1 are clamped before scaling to the mixer's range, where MIX_MAX_VOLUME is
// 128: 0.5 gives 64.
int MixVolume(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

AudioSystem::AudioSystem(World& world, bool openDevice) : world_(world) {
    if (!openDevice) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("no sound: cannot start the audio system (") + SDL_GetError() +
                     "); playing silently");
        return;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Log::Warning(std::string("no sound: cannot open the sound device (") + Mix_GetError() +
                     "); playing silently");
        // Undoes the successful SDL_InitSubSystem; device_ stays false, so CloseDevice will not do
        // it again.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Uint16 format = 0;
    // The rate and channel count are read back from the mixer because clip lengths and resampling
    // are computed from them.
    Mix_QuerySpec(&deviceRate_, &format, &deviceChannels_);
    Mix_AllocateChannels(kChannels);
    device_ = true;
}

AudioSystem::~AudioSystem() {
    CloseDevice();
}

void AudioSystem::CloseDevice() {
    if (!device_) return;
    // Channels must stop before their chunks are freed, and chunks must be freed before the mixer
    // closes. The voices stay in the list with channel -1, so IsPlaying goes on following the
    // clock.
    Mix_HaltChannel(-1);
    for (Voice& v : voices_) v.channel = -1;
    FreeClips();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = false;
}

void AudioSystem::FreeClips() {
    for (auto& [path, clip] : clips_) {
        // A pitched chunk only points at the samples in its vector, so the chunk is freed first
        // and clear() then releases the samples.
        for (auto& [key, copy] : clip->pitched) Mix_FreeChunk(copy.first);
        clip->pitched.clear();
        if (clip->chunk) Mix_FreeChunk(clip->chunk);
        clip->chunk = nullptr;
    }
}

// ---------------------------------------------------------------- clips

AudioSystem::Clip* AudioSystem::LoadClip(const std::string& path) {
    auto& slot = clips_[path];
    // A failed clip keeps its slot, so later requests return null without reading the file or
    // logging again.
    if (slot) return slot->failed ? nullptr : slot.get();
    slot = std::make_unique<Clip>();
    Clip& clip = *slot;
    std::string refused;
    const std::string file = ResolveInside(world_.Scenes().ContentRoot(), path, FileArea::Content, refused).string();
    // Folders, pipes and devices are refused before a loader opens them, as opening a FIFO could
    // block. A missing file passes here and is reported by the loader below.
    if (refused.empty() && !NonRegularKind(file).empty()) refused = path + " is " + NonRegularKind(file) + ", not a sound file";
    if (!refused.empty()) {
        Log::Error("sound " + refused);
        clip.failed = true;
        return nullptr;
    }
    if (device_) {
        clip.chunk = Mix_LoadWAV(file.c_str());
        if (!clip.chunk) {
            Log::Error(path + ": cannot load the sound (" + Mix_GetError() + ")");
            clip.failed = true;
            return nullptr;
        }
        // The mixer has converted the chunk to 16-bit device format, 2 bytes per sample: at 44100
        // Hz stereo, 176400 bytes / 4 / 44100 is 1 second.
        const double frameBytes = 2.0 * deviceChannels_;
        clip.seconds = static_cast<double>(clip.chunk->alen) / frameBytes / deviceRate_;
        return &clip;
    }
    // Silent: only the length matters. SDL reads WAV without any device; OGG headers give theirs.
    SDL_AudioSpec format{};
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    if (SDL_LoadWAV(file.c_str(), &format, &data, &bytes)) {
        const double frameBytes = SDL_AUDIO_BITSIZE(format.format) / 8.0 * format.channels;
        // Here the data is still in the file's own format, so its own sample size, channels and
        // rate apply. A zero in any of them gives length 0 instead of a division by zero.
        clip.seconds = frameBytes > 0 && format.freq > 0 ? bytes / frameBytes / format.freq : 0.0;
        SDL_FreeWAV(data);
        return &clip;
    }
    std::string wavError = SDL_GetError();
    int vorbisError = 0;
    if (stb_vorbis* ogg = stb_vorbis_open_filename(file.c_str(), &vorbisError, nullptr)) {
        clip.seconds = stb_vorbis_stream_length_in_seconds(ogg);
        stb_vorbis_close(ogg);
        return &clip;
    }
    Log::Error(path + ": cannot read the sound (" + wavError + ", and not an OGG file)");
    clip.failed = true;
    return nullptr;
}

// Pitch is rounded to hundredths to form the cache key, so 1.004 becomes 100 and uses the original
// chunk. Other pitches get a resampled copy on first use, which is kept until FreeClips.
Mix_Chunk* AudioSystem::ChunkFor(Clip& clip, float pitch) {
    int key = static_cast<int>(std::lround(pitch * 100.0f));
    if (key == 100 || !clip.chunk) return clip.chunk;
    auto& copy = clip.pitched[key];
    if (copy.first) return copy.first;
    // Linear resampling of the 16-bit device-format samples: fewer frames play faster and higher.
    const int ch = deviceChannels_;
    const auto* in = reinterpret_cast<const int16_t*>(clip.chunk->abuf);
    const size_t frames = clip.chunk->alen / (2 * ch);
    const double step = key / 100.0;
    // At pitch 2, step is 2.0 and 1000 frames become 500; at 0.5 they become 2000.
    const auto outFrames = static_cast<size_t>(static_cast<double>(frames) / step);
    copy.second.resize(outFrames * ch * 2);
    auto* out = reinterpret_cast<int16_t*>(copy.second.data());
    for (size_t f = 0; f < outFrames; ++f) {
        // Output frame 3 at step 1.5 reads position 4.5, so i is 4, t is 0.5 and the result is the
        // average of input frames 4 and 5.
        double at = static_cast<double>(f) * step;
        auto i = static_cast<size_t>(at);
        double t = at - static_cast<double>(i);
        // The last input frame has no successor, so it is blended with itself instead of reading
        // past the buffer.
        size_t j = std::min(i + 1, frames - 1);
        for (int c = 0; c < ch; ++c) {
            double v = in[i * ch + c] * (1.0 - t) + in[j * ch + c] * t;
            out[f * ch + c] = static_cast<int16_t>(std::lround(v));
        }
    }
    // Mix_QuickLoad_RAW does not copy the samples: the vector must stay alive and must not be
    // resized while the chunk exists.
    copy.first = Mix_QuickLoad_RAW(copy.second.data(), static_cast<Uint32>(copy.second.size()));
    return copy.first;
}

float AudioSystem::ClipLength(const AudioClip& clip) {
    if (!clip) return 0.0f;
    Clip* c = LoadClip(clip.path);
    return c ? static_cast<float>(c->seconds) : 0.0f;
}

// ---------------------------------------------------------------- playback

void AudioSystem::Halt(Voice& voice) {
    if (device_ && voice.channel >= 0) Mix_HaltChannel(voice.channel);
    voice.channel = -1;
}

void AudioSystem::Play(AudioSource& source) {
    // Stopping first keeps at most one voice per source. It also means that a source whose clip is
    // now empty or unreadable falls silent.
    Stop(source);
    if (!source.clip) return;
    Clip* clip = LoadClip(source.clip.path);
    if (!clip) return;
    // The lower bound also keeps the division below away from zero. A 3 second clip at pitch 1.5
    // lasts 2 seconds on the clock.
    float pitch = std::clamp(source.pitch, 0.1f, 3.0f);
    Voice v;
    v.source = &source;
    v.path = source.clip.path;
    v.start = clock_;
    v.length = clip->seconds / pitch;
    // Copied at the start: changing the source's loop later does not affect a voice already
    // playing.
    v.loop = source.loop;
    if (device_) {
        if (Mix_Chunk* chunk = ChunkFor(*clip, pitch)) {
            // Channels are handed out here, not by the mixer, so a channel stays with its voice until the
            // voice ends by this clock (halting it then cannot cut a newer sound).
            int channel = -1;
            for (int c = 0; c < kChannels && channel < 0; ++c) {
                if (std::none_of(voices_.begin(), voices_.end(),
                                 [c](const Voice& o) { return o.channel == c; }))
                    channel = c;
            }
            // With all 32 channels taken the voice gets -1 and is tracked silently. The mixer's
            // loop count is -1 for endless and 0 for a single pass.
            v.channel = channel >= 0 ? Mix_PlayChannel(channel, chunk, v.loop ? -1 : 0) : -1;
            if (v.channel >= 0) {
                // Sets the volume and pan at once, as the channel may still carry those of its
                // previous voice.
                ApplyMix(v);
                // BeginFrame pauses the channels only when the pause state changes, so one started
                // during a pause must be paused here.
                if (paused_) Mix_Pause(v.channel);
            }
        }
    }
    voices_.push_back(std::move(v));
    history_.push_back(source.clip.path);
    if (history_.size() > kHistory) history_.pop_front();
}

void AudioSystem::Stop(AudioSource& source) {
    for (Voice& v : voices_) {
        if (v.source == &source) Halt(v);
    }
    std::erase_if(voices_, [&](const Voice& v) { return v.source == &source; });
}

bool AudioSystem::Alive(const Voice& v) const {
    // The comparison is strict, so a non-looping voice of length 0 is over as soon as it starts.
    return v.loop || clock_ - v.start < v.length;
}

// Ended voices stay in the list until LateFrame, so finding the source there is not enough and
// Alive is checked too.
bool AudioSystem::IsPlaying(const AudioSource& source) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return v.source == &source && Alive(v); });
}

int AudioSystem::PlayingCount() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return Alive(v); }));
}

void AudioSystem::BeginFrame(World& world) {
    bool paused = AudioListener::Pause(world);
    if (paused != paused_) {
        paused_ = paused;
        if (device_) {
            if (paused) {
                Mix_Pause(-1);
            } else {
                Mix_Resume(-1);
            }
        }
    }
    // Advances after the pause state is updated, so the frame in which a pause begins adds no
    // time.
    if (!paused_) clock_ += world.GetTime().UnscaledDeltaTime();
}

SpatialMix AudioSystem::MixOf(const AudioSource& source) const {
    // The default mix has gain 1 and pan 0, so unplaced sounds skip the listener search and play
    // centred at their own volume.
    if (source.spatialBlend <= 0.0f) return {};
    const AudioListener* ears = world_.FindObjectOfType<AudioListener>();
    if (!ears) return {};
    const Transform& t = ears->GetTransform();
    return Spatialize(t.Position(), t.Right(), source.GetTransform().Position(), source.spatialBlend,
                      source.minDistance, source.maxDistance);
}

float AudioSystem::Loudness(const AudioSource& source) const {
    if (source.mute) return 0.0f;
    // Volume 0.5, listener volume 1 and distance gain 0.5 give 0.25, which MixVolume turns into
    // 32.
    return std::clamp(source.volume, 0.0f, 1.0f) * AudioListener::Volume(world_) * MixOf(source).gain;
}

float AudioSystem::Pan(const AudioSource& source) const { return MixOf(source).pan; }

// Call only with a real channel: Mix_Volume treats -1 as all channels. Both callers check this
// first.
void AudioSystem::ApplyMix(const Voice& v) const {
    Mix_Volume(v.channel, MixVolume(Loudness(*v.source)));
    int left = 255, right = 255;
    PanVolumes(Pan(*v.source), left, right);
    Mix_SetPanning(v.channel, static_cast<Uint8>(left), static_cast<Uint8>(right));
}

void AudioSystem::LateFrame(World&) {
    for (Voice& v : voices_) {
        if (!Alive(v)) {
            // Halting by the clock frees the channel for Play even if the mixer has not finished.
            // The clock does not move in here, so the erase below removes exactly the voices
            // halted.
            Halt(v);
        } else if (device_ && v.channel >= 0) {
            ApplyMix(v);
        }
    }
    std::erase_if(voices_, [&](const Voice& v) { return !Alive(v); });
}

void RegisterAudioTypes(TypeRegistry& registry) {
    registry.Register<AudioSource>("AudioSource");
    registry.Register<AudioListener>("AudioListener");
}

AudioSystem& InstallAudio(World& world, bool openDevice) {
    // A second call returns the existing subsystem and ignores openDevice.
    if (AudioSystem* existing = world.Get<AudioSystem>()) return *existing;
    return world.AddSubsystem(std::make_unique<AudioSystem>(world, openDevice));
}

}  // namespace tiptoe
