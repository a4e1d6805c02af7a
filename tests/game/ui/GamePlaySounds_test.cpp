// What the player hears in the game-play scene: the clicks of the pause and end-panel buttons, the
// end panels' sounds, the game-play music stopped by Home, and the listener set by the sound switch
// when the scene starts.
#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "game/ui/CoinMove.h"
#include "game/support/GamePlayScene.h"

namespace tiptoe::testing {
namespace {

using Prefs = PlayerPrefsHandler;
using GamePlaySoundsTest = GamePlaySceneTest;

// Serves both as the state to bring an attempt to and as the panel whose button is pressed; with
// None, Press does nothing.
enum class Ending { None, Paused, Completed, Failed };

class EndingScene : public GamePlaySceneTest {
protected:
    /// Loads the scene, starts play and brings the attempt to `ending`, with its panel up.
    void Reach(Ending ending) {
        // Completing a level moves the saved progress on, so every attempt begins again from level
        // 0.
        Prefs::SetCurrentLevel(0);
        LoadGamePlay();
        Play();
        switch (ending) {
            case Ending::None:
                break;
            case Ending::Paused:
                ui->PauseBtnClick();
                break;
            case Ending::Completed:
                manager->currentLevel->LevelComplete();
                // The panel appears with a delay of about a second: the sound test below hears
                // nothing at 0.9 s and the panel's sound by 1.15 s.
                Run(1.1);
                ASSERT_TRUE(Active("Canvas/Complete"));
                break;
            case Ending::Failed:
                manager->GameOver();
                Run(1.05);
                ASSERT_TRUE(Active("Canvas/Over"));
                break;
        }
    }
    // Button numbers belong to the panel: 2 is home on the pause and completion panels, but on the
    // failure panel home is 1.
    void Press(Ending panel, int button) {
        if (panel == Ending::Paused) ui->PauseScreenBtnClicked(button);
        if (panel == Ending::Completed) ui->GameCompleteScreenBtnClicked(button);
        if (panel == Ending::Failed) ui->GameOverScreenBtnClicked(button);
    }
};

TEST_F(EndingScene, EveryButtonClicksSetsTheTimeScaleBackAndOnlyHomeStopsTheGamePlayMusic) {
    struct Case {
        const char* what;
        Ending panel;
        int button;
        bool home;
    };
    const Case cases[] = {
        {"pause resume", Ending::Paused, 0, false},   {"pause restart", Ending::Paused, 1, false},
        {"pause home", Ending::Paused, 2, true},      {"failure retry", Ending::Failed, 0, false},
        {"failure home", Ending::Failed, 1, true},    {"completion next", Ending::Completed, 0, false},
        {"completion replay", Ending::Completed, 1, false}, {"completion home", Ending::Completed, 2, true},
    };
    // The pointer is used after each of the scene loads in the loop, so the sound object has to
    // outlive them.
    SoundController* sound = AddSound();
    Prefs::SetBool("Sound", true);
    Prefs::SetBool("Music", true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reach(c.panel);
        // Needed for the last check in the loop: music that never started would look like music
        // stopped by Home.
        ASSERT_TRUE(sound->_gamePlayBgAudioSource->IsPlaying()) << "the scene started the game-play music";
        // Whatever ran the game slower or stopped it (the pause, the look at the wife) ends here.
        world.GetTime().SetTimeScale(c.panel == Ending::Paused ? 0.0f : 0.25f);
        // The history keeps growing over the cases, so its size is noted as a mark and only later
        // entries are compared.
        const size_t before = audio->History().size();
        Press(c.panel, c.button);
        // Comparing the whole list also rules out a second click or any other sound.
        EXPECT_EQ(PlayedSince(before), (std::vector<std::string>{"audio/click.wav"}));
        EXPECT_FLOAT_EQ(world.GetTime().TimeScale(), 1.0f);
        EXPECT_EQ(sound->_gamePlayBgAudioSource->IsPlaying(), !c.home);
    }
}

TEST_F(EndingScene, ThePauseButtonClicksAndEachEndPanelPlaysItsSoundWhenItShows) {
    AddSound();
    Prefs::SetBool("Sound", true);
    Reach(Ending::None);
    size_t before = audio->History().size();
    ui->PauseBtnClick();
    EXPECT_EQ(PlayedSince(before), (std::vector<std::string>{"audio/click.wav"}));
    // The pause set the time scale to 0. Resuming puts it back to 1 before the loop below waits
    // for the end panels in the same world.
    ui->PauseScreenBtnClicked(0);

    struct Case {
        const char* what;
        Ending ending;
        const char* sound;
    };
    for (Case c : {Case{"completion", Ending::Completed, "audio/complete.wav"},
                   Case{"failure", Ending::Failed, "audio/over.wav"}}) {
        SCOPED_TRACE(c.what);
        // Reach is not asked for the ending itself, since it would wait until the panel is up and
        // the sound would come before the mark.
        Reach(Ending::None);
        before = audio->History().size();
        if (c.ending == Ending::Completed) {
            manager->currentLevel->LevelComplete();
        } else {
            manager->GameOver();
        }
        // Together the two waits make 1.15 s and bracket the moment the panel shows.
        Run(0.9);
        EXPECT_TRUE(PlayedSince(before).empty()) << "nothing before the panel";
        Run(0.25);  // the panel shows and gets its first frame
        EXPECT_EQ(PlayedSince(before), (std::vector<std::string>{c.sound}));
    }
}

TEST_F(GamePlaySoundsTest, AFlyingCoinClinksWhenItLands) {
    AddSound();
    Prefs::SetBool("Sound", true);
    LoadGamePlay();
    GameObject* coin = world.CreateObject("Coin", Obj("Canvas"));
    Ref<GameObject> alive(coin);
    const size_t before = audio->History().size();
    // With no target the coin still flies for its one second: silent at 0.95 s, landed by 1.05 s.
    coin->AddComponent<CoinMove>()->SetCoinsMove({0, 0, 0}, nullptr);
    Run(0.95);
    EXPECT_TRUE(PlayedSince(before).empty());
    Run(0.1);
    EXPECT_EQ(PlayedSince(before), (std::vector<std::string>{"audio/pickup.wav"}));
    // The Ref turns false once the object is destroyed, whereas the raw coin pointer must not be
    // touched after landing.
    EXPECT_FALSE(alive);
}

TEST_F(GamePlaySoundsTest, TheSoundSwitchPausesOrFreesTheListenerWhenTheSceneStarts) {
    // Three rounds cover the switch going from off to on and from on back to off within one world.
    for (bool soundOn : {false, true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        Prefs::SetBool("Sound", soundOn);
        AudioListener::SetPause(soundOn);  // the other way round before the scene
        LoadGamePlay();
        EXPECT_EQ(AudioListener::Pause(), !soundOn);
    }
}

}  // namespace
}  // namespace tiptoe::testing
