// The splash (first-launch defaults, 3 s, the privacy question until accepted) and the loading screen
// (background, bar, held activation, and what it does with a scene that cannot be loaded).
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "engine/ui/Toast.h"
#include "game/ui/LoadingScript.h"
#include "game/menus/SplashScript.h"
#include "game/support/GamePlayScene.h"

namespace tiptoe::testing {
namespace {

const char* kSplash = R"({"name": "splash", "objects": [
  {"name": "Splash", "components": [{"type": "SplashScript", "fields": {
    "privacyPolicyPanel": "Privacy", "loadingScript": "Loading"}}]},
  {"name": "Privacy", "active": false},
  {"name": "Promo", "active": false},
  {"name": "Loading", "components": [{"type": "Image", "fields": {"sprite": "builtin:rounded"}},
    {"type": "LoadingScript", "enabled": false, "fields": {"sceneToLoadIndex": 1, "cp": "Promo",
      "fillbar": "Loading/Bar", "loadingBackgrounds": ["builtin:white", "builtin:circle", "builtin:ring"]}}],
    "children": [{"name": "Bar", "components": [{"type": "Image"}]}]}]})";

class SplashTest : public GamePlaySceneTest {
protected:
    void SetUp() override {
        GamePlaySceneTest::SetUp();
        Write("scenes/splash.json", kSplash);
    }
    void LoadSplash() {
        world.Scenes().LoadScene(0);
        world.Frame(kFrame);
        ASSERT_EQ(world.Scenes().ActiveSceneIndex(), 0);
    }
    LoadingScript* Loading() { return Obj("Loading")->GetComponent<LoadingScript>(); }
    SplashScript* Splash() { return Obj("Splash")->GetComponent<SplashScript>(); }
    /// Runs frames until scene `index` is on (at most `gameSeconds`).
    bool WaitForScene(int index, double gameSeconds = 10) {
        for (int i = 0; i < gameSeconds * 60 && world.Scenes().ActiveSceneIndex() != index; ++i)
            world.Frame(kFrame);
        return world.Scenes().ActiveSceneIndex() == index;
    }
};

TEST_F(SplashTest, FirstLaunchStoresDefaultsAsksThePrivacyQuestionAndAcceptingLoadsTheMenu) {
    LoadSplash();
    EXPECT_EQ(PlayerPrefs::GetInt("FirstPlay", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("Music", 0), 1);
    Run(2.9);
    EXPECT_FALSE(Active("Privacy"));
    Run(0.2);
    EXPECT_TRUE(Active("Privacy"));
    EXPECT_FALSE(Loading()->Enabled());
    Splash()->AcceptBtnClicked();
    EXPECT_EQ(PlayerPrefs::GetInt("PrivacyPolicy", 0), 1);
    EXPECT_FALSE(Active("Privacy"));
    Run(0.03);  // two frames
    EXPECT_FALSE(Loading()->Enabled());
    Run(0.02);
    EXPECT_TRUE(Loading()->Enabled()) << "0.05 s after the press";
    EXPECT_TRUE(WaitForScene(1));
}

TEST_F(SplashTest, DecliningGoesOnButAsksAgainNextLaunchAndAcceptedGoesStraightOn) {
    LoadSplash();
    Run(3.1);
    Splash()->DeclineBtnClicked();
    EXPECT_FALSE(PlayerPrefs::HasKey("PrivacyPolicy"));
    EXPECT_FALSE(Active("Privacy"));
    // The same 0.05 s as an accept before the loading screen comes.
    Run(0.03);
    EXPECT_FALSE(Loading()->Enabled());
    Run(0.02);
    EXPECT_TRUE(Loading()->Enabled());
    EXPECT_TRUE(WaitForScene(1));

    PlayerPrefs::SetInt("Sound", 0);  // the player's own choice survives later launches
    LoadSplash();
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", -1), 0);
    Run(3.1);
    EXPECT_TRUE(Active("Privacy")) << "asked again";

    PlayerPrefs::SetInt("PrivacyPolicy", 1);
    LoadSplash();
    Run(3.1);
    EXPECT_FALSE(Active("Privacy"));
    EXPECT_TRUE(Loading()->Enabled());
}

TEST_F(SplashTest, LoadingScreenShowsABackgroundTheBarAndThePromotionFromThreeUnlockedLevels) {
    for (int unlocked : {1, 2, 3}) {
        SCOPED_TRACE("mode 0 levels unlocked: " + std::to_string(unlocked));
        PlayerPrefsHandler::SetMode0_UnlockLevel(unlocked);
        PlayerPrefs::SetInt("PrivacyPolicy", 1);
        LoadSplash();
        Obj("Loading/Bar")->GetComponent<Image>()->SetFillAmount(0.7f);
        Run(3.02);
        ASSERT_TRUE(Loading()->Enabled());
        const std::string picture = Obj("Loading")->GetComponent<Image>()->GetSprite().path;
        EXPECT_TRUE(picture == "builtin:white" || picture == "builtin:circle" || picture == "builtin:ring")
            << picture;
        EXPECT_FLOAT_EQ(Obj("Loading/Bar")->GetComponent<Image>()->fillAmount, 0.0f);
        EXPECT_EQ(Active("Promo"), unlocked > 2);
        EXPECT_TRUE(WaitForScene(1));
    }
}

/// The first check, a second after the screen appears, sees a load that has only just started; the
/// second, a second later, sees it read (held at 0.9) and lets the new scene in. The same whether the
/// run waits for the reader (headless) or not (a window).
TEST_F(SplashTest, LoadingHandsOverOnTheSecondCheckHeadlessAndWindowed) {
    for (bool headless : {true, false}) {
        SCOPED_TRACE(headless ? "headless" : "windowed");
        world.Scenes().SetWaitForReader(headless);
        PlayerPrefs::SetInt("PrivacyPolicy", 1);
        LoadSplash();
        while (!Loading()->Enabled()) world.Frame(kFrame);
        const double shown = world.GetTime().TimeSinceStart();
        Image* bar = Obj("Loading/Bar")->GetComponent<Image>();
        bar->SetFillAmount(0.5f);  // so that the first check's reading shows
        double firstCheck = -1, handover = -1;
        float lastFill = -1;
        for (int i = 0; i < 5 * 60 && handover < 0; ++i) {
            world.Frame(kFrame);
            const double now = world.GetTime().TimeSinceStart() - shown;
            if (world.Scenes().ActiveSceneIndex() == 1) {
                handover = now;
                break;
            }
            lastFill = bar->fillAmount;
            if (firstCheck < 0 && lastFill != 0.5f) {
                firstCheck = now;
                EXPECT_FLOAT_EQ(lastFill, 0.0f) << "the first check saw more than a load just started";
                // A window's reader runs on its own thread in real time; give it time to finish.
                if (!headless) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }
        EXPECT_NEAR(firstCheck, 1.0, 1.5 * kFrame);
        EXPECT_FLOAT_EQ(lastFill, 0.9f) << "the second check showed the load held at 90 percent";
        EXPECT_NEAR(handover, 2.0 + kFrame, 1.5 * kFrame) << "the scene comes in the frame after the second check";
    }
}

TEST_F(SplashTest, BackgroundsAreDrawnAfreshEachTime) {
    PlayerPrefs::SetInt("PrivacyPolicy", 1);
    LoadSplash();
    std::set<std::string> seen;
    for (int i = 0; i < 30; ++i) {
        Loading()->SetEnabled(false);
        Loading()->SetEnabled(true);
        seen.insert(Obj("Loading")->GetComponent<Image>()->GetSprite().path);
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(SplashTest, AMissingSceneGoesBackToTheMenuAndAMissingBackgroundStillLoads) {
    LoadGamePlay();
    {
        LogCapture log;
        ui->OpenScene(7);
        EXPECT_TRUE(WaitForScene(1, 4));
        EXPECT_TRUE(log.Contains("there is no scene 7; going back to the menu")) << log.Text();
        EXPECT_EQ(Toast::Current(world), "That part of the game could not be opened");
    }
    LoadGamePlay();
    ui->loadingScreen->loadingBackgrounds.clear();
    LogCapture log;
    ui->OpenScene(2);
    EXPECT_TRUE(log.Contains("no loading backgrounds are set"));
    WaitForSceneChange();  // the load goes on to the scene asked for
    EXPECT_EQ(world.Scenes().ActiveSceneIndex(), 2);
    EXPECT_NE(manager, nullptr);
}

TEST_F(SplashTest, ASceneFileThatFailsToLoadGoesBackToTheMenu) {
    LoadGamePlay();
    Write("scenes/gameplay.json",
          R"({"name": "broken", "objects": [{"name": "X", "components": [{"type": "Nope"}]}]})");
    LogCapture log;
    ui->OpenScene(2);
    EXPECT_TRUE(WaitForScene(1));
    EXPECT_TRUE(log.Contains("scene 2 could not be loaded")) << log.Text();
}

}  // namespace
}  // namespace tiptoe::testing
