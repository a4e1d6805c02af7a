// The sound controller on real (silent) audio sources: the two switches, the music rule, the effect
// rule, and the one instance that survives scene loads.
#include "game/core/SoundController.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/PreferenceStore.h"
#include "game/core/PlayerPrefsHandler.h"
#include "tests/game/support/SilentWav.h"

namespace tiptoe {
namespace {

using testing::WriteSilentWav;

// Drives one controller through its public calls and reads the outcome from three places: the
// audio system's history of started clips, the sources' state and the stored preferences. The
// controller gets one source for effects and one for each piece of music, so a test can tell which
// of them a call touched. The switches live in an in-memory store that the controller consults
// when asked to play. Audio time moves only when a test steps frames, so whether a clip still
// sounds follows from its length and the seconds stepped.
class SoundControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::Attach(store.get());
        // The process id keeps test processes running side by side from sharing, or removing, each
        // other's files.
        content = std::filesystem::temp_directory_path() / ("tiptoe-sound-" + std::to_string(::getpid()));
        std::filesystem::create_directories(content / "audio");
        // The tests' waits are tuned to these lengths: 0.1 s lands inside the click and 0.3 s
        // outlasts it, for example. Change them together.
        WriteSilentWav(content / "audio/click.wav", 0.2);
        WriteSilentWav(content / "audio/over.wav", 1.0);
        WriteSilentWav(content / "audio/complete.wav", 1.0);
        WriteSilentWav(content / "audio/menu.wav", 5.0);
        WriteSilentWav(content / "audio/play.wav", 5.0);
        world.Scenes().Prefabs().SetContentRoot(content);
        audio = &InstallAudio(world, false);

        GameObject* object = world.CreateObject("Sound");
        // The object stays inactive until its clips and sources are assigned, so activation at the
        // end of the setup finds every field below in place.
        object->SetActive(false);
        sound = object->AddComponent<SoundController>();
        sound->btnClickSound = AudioClip::FromPath("audio/click.wav");
        sound->gameOverSound = AudioClip::FromPath("audio/over.wav");
        sound->gameCompleteSound = AudioClip::FromPath("audio/complete.wav");
        sound->mainMenuBackgroundMusic = AudioClip::FromPath("audio/menu.wav");
        sound->gamePlayBackgroundMusic = AudioClip::FromPath("audio/play.wav");
        effects = Source("Effects");
        menuMusic = Source("MenuMusic");
        playMusic = Source("GamePlayMusic");
        sound->_soundAudioSource = effects;
        sound->_bgAudioSource = menuMusic;
        sound->_gamePlayBgAudioSource = playMusic;
        object->SetActive(true);
    }
    void TearDown() override {
        // Detached here because the fixture owns the store and frees it after this returns.
        PlayerPrefs::Attach(nullptr);
        std::filesystem::remove_all(content);
    }
    // Finds its parent by name, so "Sound" must be created first. Play-on-awake is off so that the
    // history holds only what the controller started.
    AudioSource* Source(const std::string& name) {
        auto* s = world.CreateObject(name, world.Find("Sound"))->AddComponent<AudioSource>();
        s->playOnAwake = false;
        return s;
    }
    // Steps whole frames at 60 per second. Adding 0.5 rounds to the nearest frame, so a product
    // that falls just under a whole number loses none: 4.2 s is 252 frames.
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) world.Frame(1.0f / 60.0f);
    }
    // Writes the preferences directly, without going through the controller's own setters.
    static void Switches(bool soundOn, bool musicOn) {
        PlayerPrefsHandler::SetBool("Sound", soundOn);
        PlayerPrefsHandler::SetBool("Music", musicOn);
    }

    std::unique_ptr<PreferenceStore> store = PreferenceStore::OpenInMemory();
    std::filesystem::path content;
    World world;
    AudioSystem* audio = nullptr;
    SoundController* sound = nullptr;
    AudioSource* effects = nullptr;
    AudioSource* menuMusic = nullptr;
    AudioSource* playMusic = nullptr;
};

TEST_F(SoundControllerTest, OnAFreshInstallBothSwitchesAreOffAndNothingPlays) {
    sound->PlayMainMenuBackgroundMusic();
    sound->PlayGamePlayBackgroundMusic();
    sound->PlayBtnClickSound();
    sound->PlayGameOverSound();
    sound->PlayPickUpSound();
    EXPECT_TRUE(audio->History().empty());
    EXPECT_FALSE(menuMusic->Clip()) << "music off leaves the source untouched";
}

TEST_F(SoundControllerTest, SwitchesAreStoredAndNeverStopWhatPlays) {
    sound->SetSound(true);
    sound->SetMusic(true);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", -1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Music", -1), 1);
    sound->PlayMainMenuBackgroundMusic();
    EXPECT_TRUE(menuMusic->IsPlaying());
    sound->SetMusic(false);
    EXPECT_EQ(PlayerPrefs::GetInt("Music", -1), 0);
    // Half a second is far inside the five-second clip, so silence here could only come from the
    // switch.
    Seconds(0.5);
    EXPECT_TRUE(menuMusic->IsPlaying());
    sound->MuteMainMenuBackgroundMusic();
    EXPECT_FALSE(menuMusic->IsPlaying());
    EXPECT_FALSE(menuMusic->Clip());
    // A stored value other than 0 and 1 reads as on.
    PlayerPrefs::SetInt("Sound", 2);
    sound->PlayBtnClickSound();
    EXPECT_TRUE(effects->IsPlaying());
}

TEST_F(SoundControllerTest, MusicIsAssignedFirstAndStartedOnlyWhenNotPlaying) {
    Switches(false, true);
    sound->PlayMainMenuBackgroundMusic();
    Seconds(1.0);
    sound->PlayMainMenuBackgroundMusic();  // the menu asks again after the splash: no restart
    EXPECT_EQ(audio->History().size(), 1u);
    // 1.0 + 4.2 = 5.2 s since the first start. Had the second call restarted the music, it would
    // sound until 6.0 s and the next check would fail.
    Seconds(4.2);  // the first start's five seconds are over
    EXPECT_FALSE(menuMusic->IsPlaying());

    sound->PlayGamePlayBackgroundMusic();
    EXPECT_TRUE(playMusic->IsPlaying());
    EXPECT_EQ(playMusic->Clip().path, "audio/play.wav");
    sound->MuteGamePlayBackgroundMusic();
    EXPECT_FALSE(playMusic->IsPlaying());
    EXPECT_FALSE(playMusic->Clip());
}

TEST_F(SoundControllerTest, AnEffectStillSoundingRestartsInsteadOfTheNewClipButTheClickAlwaysCuts) {
    Switches(true, false);
    sound->PlayBtnClickSound();
    Seconds(0.1);
    sound->PlayGameOverSound();  // the click still sounds: it restarts, the game-over clip is not heard
    EXPECT_EQ(effects->Clip().path, "audio/click.wav");
    EXPECT_EQ(audio->History().back(), "audio/click.wav");
    // Outlasts the restarted click, which runs its 0.2 s afresh.
    Seconds(0.3);
    sound->PlayGameOverSound();  // nothing sounds now
    EXPECT_EQ(audio->History().back(), "audio/over.wav");
    Seconds(0.2);
    sound->PlayBtnClickSound();  // cuts the game-over clip
    EXPECT_EQ(audio->History().back(), "audio/click.wav");
    sound->MuteSound();
    EXPECT_FALSE(effects->IsPlaying());
    // Click, restarted click, game over, click: the restart counts as a start, the mute does not.
    EXPECT_EQ(audio->History().size(), 4u);
}

TEST_F(SoundControllerTest, TheFirstControllerIsTheInstanceAndSurvivesLoads) {
    EXPECT_EQ(SoundController::instance(), sound);
    EXPECT_TRUE(world.SurvivesLoads(&sound->Object()));
    auto* second = world.CreateObject("Sound2")->AddComponent<SoundController>();
    EXPECT_EQ(SoundController::instance(), sound);
    EXPECT_FALSE(world.SurvivesLoads(&second->Object()));
    // Destroying the instance (a torn-down world) leaves no dangling pointer behind.
    world.Destroy(&sound->Object());
    world.Frame(1.0f / 60.0f);
    // The second controller still exists, so null also shows that it does not take the first one's
    // place.
    EXPECT_EQ(SoundController::instance(), nullptr);
}

}  // namespace
}  // namespace tiptoe
