// Audio sources and the listener: silent worlds track playback by the real-time clock exactly as worlds
// with a device do; the device path runs on SDL's dummy driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace tiptoe {
namespace {

namespace fs = std::filesystem;

/// Writes a mono 16-bit WAV of `seconds` of a quiet tone.
void WriteWav(const fs::path& file, double seconds, int rate = 22050) {
    // The sample count is cut to a whole number: 0.5 s at 22050 Hz is 11025 samples, and the
    // header sizes below are built from it.
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 36 bytes of headers and two bytes a sample.
    u32(36 + frames * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<uint32_t>(rate));
    // Bytes per second: one channel of two bytes, so twice the rate. A header that disagrees with
    // the samples would give a wrong clip length.
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(frames * 2);
    // A sawtooth that repeats every 50 samples, 441 times a second at the default rate, and climbs
    // to 4900 of a possible 32767.
    for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>((i % 50) * 100));
}

// Gives each test a content folder of its own with two clips, half.wav of 0.5 s and tick.wav of
// 0.1 s. The playback tests count frames of 1/60 s against those lengths, so half.wav lasts 30
// steps and tick.wav 6.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAudioTypes(TypeRegistry::Global());
        // The process id keeps test processes that run side by side out of each other's folder,
        // which TearDown deletes.
        dir = fs::temp_directory_path() / ("tiptoe-audio-" + std::to_string(getpid()));
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "audio");
        std::ofstream(dir / "scenes" / "scenes.json") << R"({"scenes": []})";
        WriteWav(dir / "audio" / "half.wav", 0.5);
        WriteWav(dir / "audio" / "tick.wav", 0.1);
        AudioListener::SetPause(false);
        AudioListener::SetVolume(1.0f);
    }
    void TearDown() override {
        AudioListener::SetPause(false);
        AudioListener::SetVolume(1.0f);
        fs::remove_all(dir);
    }
    /// A world whose content is the test folder, with a silent or a device-backed audio subsystem.
    std::unique_ptr<World> MakeWorld(bool device) {
        auto w = std::make_unique<World>();
        w->Scenes().SetContentRoot(dir);
        // Points at the subsystem of the World made last; a test with two Worlds must save the
        // first pointer before making the second.
        audio = &InstallAudio(*w, device);
        return w;
    }
    // Makes a source that stays silent until a test calls Play. The object is switched off while
    // the component is added, because on an active object the component would be enabled inside
    // AddComponent, before playOnAwake could be cleared and the clip set.
    AudioSource* Source(World& w, const char* clip, bool loop = false) {
        GameObject* o = w.CreateObject("Speaker");
        o->SetActive(false);
        auto* s = o->AddComponent<AudioSource>();
        s->playOnAwake = false;
        s->clip = AudioClip::FromPath(clip);
        s->loop = loop;
        o->SetActive(true);
        return s;
    }

    fs::path dir;
    AudioSystem* audio = nullptr;
};

TEST_F(AudioTest, SilentPlaybackEndsAfterTheClipsLengthInRealTime) {
    auto world = MakeWorld(false);
    EXPECT_FALSE(audio->HasDevice());
    EXPECT_NEAR(audio->ClipLength(AudioClip::FromPath("audio/half.wav")), 0.5f, 1e-4f);
    AudioSource* s = Source(*world, "audio/half.wav");
    EXPECT_FALSE(s->IsPlaying());
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
    // Real time, not game time: a stopped game does not hold the sound.
    world->GetTime().SetTimeScale(0.0f);
    // 29 steps are 0.483 s, just short of the clip's half second; the thirtieth reaches it. The
    // time scale of zero must make no difference to either count.
    world->Step(29);
    EXPECT_TRUE(s->IsPlaying());
    world->Step(1);
    EXPECT_FALSE(s->IsPlaying());
    // The history still names the clip after its playback has ended.
    EXPECT_EQ(audio->History().back(), "audio/half.wav");
}

TEST_F(AudioTest, LoopPlaysOnAndStopEndsIt) {
    auto world = MakeWorld(false);
    AudioSource* s = Source(*world, "audio/tick.wav", true);
    s->Play();
    // One second is ten lengths of the clip, so only looping can keep it playing.
    world->Step(60);
    EXPECT_TRUE(s->IsPlaying());
    s->Stop();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_EQ(audio->PlayingCount(), 0);
}

TEST_F(AudioTest, PlayRestartsFromTheStartAndPitchChangesTheLength) {
    auto world = MakeWorld(false);
    AudioSource* s = Source(*world, "audio/half.wav");
    s->Play();
    world->Step(20);
    s->Play();  // from the start again: another full half second
    // 40 steps after the first Play but only 20 after the second: had the second call not
    // restarted the clip, it would have ended at 30.
    world->Step(20);
    EXPECT_TRUE(s->IsPlaying());
    world->Step(10);
    EXPECT_FALSE(s->IsPlaying());
    // Double pitch halves the playing time to 0.25 s, which is 15 steps.
    s->pitch = 2.0f;
    s->Play();
    world->Step(14);
    EXPECT_TRUE(s->IsPlaying());
    world->Step(1);
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioTest, ListenerPauseHoldsEverySource) {
    auto world = MakeWorld(false);
    AudioSource* s = Source(*world, "audio/half.wav");
    s->Play();
    world->Step(15);
    AudioListener::SetPause(true);
    // Two seconds, four times the clip's length, must use up none of it. The 15 steps played
    // before the pause and the 15 after it add up to the clip's 30.
    world->Step(120);
    EXPECT_TRUE(s->IsPlaying());  // held, not ended
    AudioListener::SetPause(false);
    world->Step(14);
    EXPECT_TRUE(s->IsPlaying());
    world->Step(1);
    EXPECT_FALSE(s->IsPlaying());

    // The volume is held within 0 to 1: 1.7 becomes 1 and -1 becomes 0.
    AudioListener::SetVolume(1.7f);
    EXPECT_EQ(AudioListener::Volume(), 1.0f);
    AudioListener::SetVolume(-1.0f);
    EXPECT_EQ(AudioListener::Volume(), 0.0f);
}

// The listener's volume and pause belong to the World in play: the World whose frame runs, else the
// one that ran or was made last. Pausing one game does not hold the sounds of another.
TEST_F(AudioTest, EachWorldHasItsOwnListenerVolumeAndPause) {
    auto first = MakeWorld(false);
    AudioSystem* firstAudio = audio;
    AudioSource* held = Source(*first, "audio/half.wav");
    // No World has run a frame yet, so both settings go to the one made last, which is the first
    // until the next MakeWorld.
    AudioListener::SetPause(true);
    AudioListener::SetVolume(0.25f);

    auto second = MakeWorld(false);
    AudioSource* heard = Source(*second, "audio/half.wav");
    // Making the second World puts it in play, and it starts with its own defaults rather than the
    // first one's pause and quarter volume.
    EXPECT_FALSE(AudioListener::Pause());
    EXPECT_EQ(AudioListener::Volume(), 1.0f);
    EXPECT_EQ(audio->Loudness(*heard), 1.0f);

    held->Play();
    heard->Play();
    // 40 frames are 0.67 s, enough to end a half-second clip that is not held. Running the Worlds
    // in turn also changes which one is in play each frame, and the settings must not leak across.
    for (int i = 0; i < 40; ++i) {
        first->Frame(1.0f / 60.0f);
        second->Frame(1.0f / 60.0f);
    }
    EXPECT_TRUE(held->IsPlaying());  // its World is paused
    EXPECT_FALSE(heard->IsPlaying());
    // Loudness follows the source's own World, although the second World ran last and is the one
    // in play.
    EXPECT_EQ(firstAudio->Loudness(*held), 0.25f);

    // One frame is enough to make the static listener calls answer for the first World again.
    first->Frame(1.0f / 60.0f);  // back in play
    EXPECT_TRUE(AudioListener::Pause());
    EXPECT_EQ(AudioListener::Volume(), 0.25f);
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
    auto world = MakeWorld(false);
    std::string error;
    // The scene does not mention playOnAwake, so the field's default has to start the music when
    // the loaded object is enabled.
    auto doc = ParseScene("audio.json", R"({"objects": [{"name": "Music", "components": [
        {"type": "AudioSource", "fields": {"clip": "audio/tick.wav", "loop": true}}]}]})",
                          error);
    ASSERT_TRUE(doc) << error;
    std::vector<std::string> errors;
    ASSERT_TRUE(world->Scenes().LoadNow(*doc, errors)) << (errors.empty() ? "" : errors[0]);
    auto* music = world->Find("Music")->GetComponent<AudioSource>();
    EXPECT_TRUE(music->IsPlaying());
    world->Find("Music")->SetActive(false);
    EXPECT_FALSE(music->IsPlaying());
}

TEST_F(AudioTest, UnreadableClipIsReportedOnceAndNothingPlays) {
    auto world = MakeWorld(false);
    AudioSource* s = Source(*world, "audio/missing.wav");
    LogCapture log;
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(log.Contains("audio/missing.wav: cannot read the sound"));
    // A fresh capture holds only what the second Play logs, so an empty text shows that the
    // failure was not reported again.
    LogCapture again;
    s->Play();
    EXPECT_EQ(again.Text(), "");
    // A source with no clip at all also accepts Play and stays silent.
    s->clip = AudioClip{};
    s->Play();
    EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioTest, DeviceOnTheDummyDriverPlaysWithTheSameBookkeeping) {
    // The driver has to be chosen before the World opens its device. The variable is cleared
    // straight after, so that it does not reach tests that run later in this process.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto world = MakeWorld(true);
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(audio->HasDevice());
    EXPECT_NEAR(audio->ClipLength(AudioClip::FromPath("audio/half.wav")), 0.5f, 1e-3f);
    AudioSource* a = Source(*world, "audio/half.wav");
    AudioSource* b = Source(*world, "audio/tick.wav", true);
    b->pitch = 1.5f;
    a->Play();
    b->Play();
    EXPECT_EQ(audio->PlayingCount(), 2);
    // 31 steps are 0.517 s: past the end of the half-second clip, while the looping one goes on.
    world->Step(31);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_TRUE(b->IsPlaying());
    a->Play();  // the ended voice's channel is free again
    EXPECT_TRUE(a->IsPlaying());
    audio->CloseDevice();
    // Losing the device must not end a playing source, since the bookkeeping does not depend on
    // it.
    EXPECT_TRUE(b->IsPlaying());  // carries on silently
}

TEST_F(AudioTest, NoDeviceCarriesOnSilentlyWithOneLogLine) {
    // SDL knows no driver of this name, so opening the device fails and the World must fall back
    // to silent playback. The log capture starts before the World is made, because the line is
    // written during installation.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    auto world = MakeWorld(true);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(audio->HasDevice());
    EXPECT_TRUE(log.Contains("no sound"));
    const std::string lines = log.Text();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1);
    AudioSource* s = Source(*world, "audio/tick.wav");
    s->Play();
    EXPECT_TRUE(s->IsPlaying());
}

TEST_F(AudioTest, OggClipsHaveTheirLengthSilentAndWithADevice) {
    // Clip paths are resolved against the content root, so the file is copied into the test folder
    // first.
    fs::copy_file(fs::path(TIPTOE_TEST_SOURCE_DIR) / "engine/audio/tone.ogg", dir / "audio" / "tone.ogg");
    {
        auto world = MakeWorld(false);
        EXPECT_NEAR(audio->ClipLength(AudioClip::FromPath("audio/tone.ogg")), 0.75f, 0.01f);
        AudioSource* s = Source(*world, "audio/tone.ogg");
        s->Play();
        // 0.75 s is 45 steps. The length may be off by 0.01 s, so the test looks one step to
        // either side: 44 steps are 0.733 s and 46 are 0.767 s.
        world->Step(44);
        EXPECT_TRUE(s->IsPlaying());
        world->Step(2);
        EXPECT_FALSE(s->IsPlaying());
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto world = MakeWorld(true);
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(audio->HasDevice());
    EXPECT_NEAR(audio->ClipLength(AudioClip::FromPath("audio/tone.ogg")), 0.75f, 0.01f);
}

// The shipped clips made by tools/gen_audio: small enough to commit and of the agreed shape.
TEST(GeneratedAudio, ClipsAreMonoShortEffectsAndEightSecondLoops) {
    const fs::path folder = fs::path(TIPTOE_CONTENT_DIR) / "audio";
    // Each clip has an upper limit in seconds. A limit above 2 also marks the clip as a music
    // loop, which must then last more than 7.5 s.
    const std::pair<const char*, double> clips[] = {
        {"click.wav", 1.0},     {"pickup.wav", 1.0},     {"buy.wav", 1.0},       {"game_complete.wav", 1.0},
        {"game_over.wav", 1.0}, {"menu_music.wav", 8.5}, {"game_music.wav", 8.5}};
    for (const auto& [name, maxSeconds] : clips) {
        SCOPED_TRACE(name);
        SDL_AudioSpec format{};
        Uint8* data = nullptr;
        Uint32 bytes = 0;
        ASSERT_TRUE(SDL_LoadWAV((folder / name).c_str(), &format, &data, &bytes)) << SDL_GetError();
        EXPECT_EQ(format.channels, 1);
        EXPECT_EQ(format.freq, 22050);
        // Two bytes a sample and one channel, so half the byte count is the number of samples.
        double seconds = bytes / 2.0 / format.freq;
        EXPECT_LT(seconds, maxSeconds);
        if (maxSeconds > 2.0) {
            EXPECT_GT(seconds, 7.5);
        }
        // Not silence.
        int peak = 0;
        // Testing i + 1 keeps the last two-byte read inside the buffer even if the byte count is
        // odd.
        for (Uint32 i = 0; i + 1 < bytes; i += 2)
            peak = std::max(peak, std::abs(*reinterpret_cast<int16_t*>(data + i)));
        EXPECT_GT(peak, 3000);
        SDL_FreeWAV(data);
    }
}

}  // namespace
}  // namespace tiptoe
