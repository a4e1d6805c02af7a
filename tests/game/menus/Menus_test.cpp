// The menu's controllers on a small menu scene: which screens each main-menu button shows, links,
// daily claims, the store's packs, achievements by mode, the settings' quality buttons and the timed
// reward's running total.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/audio/AudioListener.h"
#include "engine/platform/PlatformSettings.h"
#include "engine/platform/RewardClock.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Slider.h"
#include "game/menus/AchievementsScript.h"
#include "game/menus/DailyRewards.h"
#include "game/menus/IntegrationTimedRewards.h"
#include "game/menus/MenusManager.h"
#include "game/menus/SettingsScript.h"
#include "game/core/SoundController.h"
#include "engine/audio/AudioSource.h"
#include "game/menus/StoreScript.h"
#include "game/menus/TimedRewards.h"
#include "game/support/GamePlayScene.h"

namespace tiptoe::testing {
namespace {

// Loads one small menu scene into the game-play test world and drives its controllers by calling
// their methods directly, then reads labels, colours, active objects, saved values, logs and
// sounds. MenuTest loads the scene and keeps its MenusManager, through which the tests open
// screens. Much of the state lives outside the scene, in saved preferences, platform settings, the
// audio listener and RewardClock, so tests set what they depend on and put several of these back
// at the end. Time moves only as a test freezes or shifts the clock, after which the screens are
// refreshed or opened before they are read.
const char* kMenu = R"({"name": "menu", "objects": [
  {"name": "Menus", "components": [{"type": "MenusManager", "fields": {
    "coinsTexts": ["Main/Coins", "Store/Coins"], "mainMenuScreen": "Main", "levelSelectionScreen": "Levels",
    "storeScreen": "Store", "achievementScreen": "Achievements", "settingsScreen": "Settings", "exitScreen": "Exit",
    "mainMenuLiveScene": "Live", "privacyPolicyLink": "https://example.org/privacy", "appPackageId": "org.example.tiptoe",
    "dailyRewards": "Daily"}}]},
  {"name": "Live"},
  {"name": "Main", "children": [{"name": "Coins", "components": [{"type": "Text"}]}]},
  {"name": "Levels", "active": false},
  {"name": "Store", "active": false, "components": [{"type": "StoreScript", "fields": {
      "videoCounterTexts": ["Store/P1", "Store/P2", "Store/P3", "Store/P4", "Store/P5"]}}],
    "children": [{"name": "Coins", "components": [{"type": "Text"}]},
      {"name": "P1", "components": [{"type": "Text"}]}, {"name": "P2", "components": [{"type": "Text"}]},
      {"name": "P3", "components": [{"type": "Text"}]}, {"name": "P4", "components": [{"type": "Text"}]},
      {"name": "P5", "components": [{"type": "Text"}]}]},
  {"name": "Achievements", "active": false, "components": [{"type": "AchievementsScript", "fields": {"achievements": [
      {"achievementValue": 5, "_ClaimButton": "Achievements/B0", "coinsRewardPerAchievement": 100},
      {"achievementValue": 1, "_ClaimButton": "Achievements/B1", "coinsRewardPerAchievement": 200},
      {"achievementValue": 0, "_ClaimButton": "Achievements/B2", "coinsRewardPerAchievement": 300},
      {"achievementType": "UnlockPlayer", "achievementValue": 0, "_ClaimButton": "Achievements/B3", "coinsRewardPerAchievement": 400},
      {"achievementValue": 2, "_ClaimButton": "Achievements/B4", "coinsRewardPerAchievement": 500}]}}],
    "children": [{"name": "B0", "components": [{"type": "Button"}]}, {"name": "B1", "components": [{"type": "Button"}]},
                 {"name": "B2", "components": [{"type": "Button"}]}, {"name": "B3", "components": [{"type": "Button"}]},
                 {"name": "B4", "components": [{"type": "Button"}]}]},
  {"name": "Settings", "active": false, "components": [{"type": "SettingsScript", "fields": {
      "volumeSlider": "Settings/Volume", "graphicsBtnImageObjects": ["Settings/Low", "Settings/Medium", "Settings/High"],
      "graphicsSelectedBtnSprite": "builtin:circle", "graphicsUnselectedBtnSprite": "builtin:ring",
      "musicText": "Settings/Music", "invertYText": "Settings/InvertY", "fullscreenText": "Settings/Fullscreen"}}],
    "children": [{"name": "Music", "components": [{"type": "Text"}]}, {"name": "InvertY", "components": [{"type": "Text"}]},
                 {"name": "Fullscreen", "components": [{"type": "Text"}]},
                 {"name": "Volume", "components": [{"type": "Slider"}]}, {"name": "Low", "components": [{"type": "Image"}]},
                 {"name": "Medium", "components": [{"type": "Image"}]}, {"name": "High", "components": [{"type": "Image"}]}]},
  {"name": "Exit", "active": false},
  {"name": "Gift", "components": [{"type": "TimedRewards", "fields": {"rewards": [
      {"unitName": "Stars", "amount": 50}, {"unitName": "Stars", "amount": 70}], "timerText": "Gift/Timer",
      "rewardText": "Gift/Prize", "claimButton": "Gift/Claim"}},
    {"type": "IntegrationTimedRewards"}], "children": [{"name": "Timer", "components": [{"type": "Text"}]},
      {"name": "Prize", "components": [{"type": "Text"}]}, {"name": "Claim", "components": [{"type": "Button"}]}]},
  {"name": "Daily", "components": [{"type": "DailyRewards", "fields": {
      "dayCells": ["Daily/D1", "Daily/D2"], "statusText": "Daily/Status", "panel": "Daily/Panel"}}],
    "children": [{"name": "Panel", "active": false},
                 {"name": "D1", "components": [{"type": "Image"}]}, {"name": "D2", "components": [{"type": "Image"}]},
                 {"name": "Status", "components": [{"type": "Text"}]}]}]})";

/// The calendar counts local days: the tests that move its clock run in UTC.
struct UtcZone {
    UtcZone() {
        const char* zone = std::getenv("TZ");
        // The text is copied because setenv below may overwrite or free what getenv returned. An
        // unset zone is kept as an empty string.
        saved = zone ? zone : "";
        setenv("TZ", "UTC", 1);
        // tzset makes the C library read TZ again; changing the variable alone need not affect
        // local time conversions.
        tzset();
    }
    ~UtcZone() {
        // A zone that was not set before is removed again rather than set to an empty value, which
        // the C library would treat differently from an unset one.
        if (saved.empty()) {
            unsetenv("TZ");
        } else {
            setenv("TZ", saved.c_str(), 1);
        }
        tzset();
    }
    std::string saved;
};

// Starts each test in the menu, as scene 1 of the base fixture's world. The file is written after
// the base SetUp and before the load, and a frame is run before the active scene and the manager
// are looked at.
class MenuTest : public GamePlaySceneTest {
protected:
    void SetUp() override {
        GamePlaySceneTest::SetUp();
        Write("scenes/menu.json", kMenu);
        world.Scenes().LoadScene(1);
        world.Frame(kFrame);
        ASSERT_EQ(world.Scenes().ActiveSceneIndex(), 1);
        // This is the manager of the first load. A test that loads the scene again has to ask
        // Instance() anew, as the achievements test does, because this pointer belongs to the
        // earlier scene.
        menus = MenusManager::Instance();
        ASSERT_NE(menus, nullptr);
    }
    void TearDown() override {
        // Platform settings are static and outlive the world, so quality, volume and the switches
        // changed by one test would otherwise reach the next.
        PlatformSettings::Reset();
        GamePlaySceneTest::TearDown();
    }
    std::string TextOf(const char* path) { return Obj(path)->GetComponent<Text>()->GetText(); }
    Button* ButtonAt(const char* path) { return Obj(path)->GetComponent<Button>(); }
    MenusManager* menus = nullptr;
};

TEST_F(MenuTest, MainMenuButtonsShowTheirScreenAndOnlySettingsKeepTheMainMenu) {
    EXPECT_EQ(TextOf("Main/Coins"), "1000");
    struct Case {
        int no;
        const char* screen;  // nullptr: nothing changes
        bool mainMenuStays;
    };
    // Settings opens over the main menu, so Main and Live stay active; the other four screens
    // replace both. 5 and -1 lie just outside the valid numbers and must change nothing.
    const Case cases[] = {{0, "Levels", false}, {1, "Store", false}, {2, "Achievements", false},
                          {3, "Settings", true},  {4, "Exit", false},  {5, nullptr, true}, {-1, nullptr, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.no);
        menus->MainMenuScreenBtnClicked(c.no);
        if (c.screen) {
            EXPECT_TRUE(Active(c.screen));
        }
        EXPECT_EQ(Active("Main"), c.mainMenuStays);
        EXPECT_EQ(Active("Live"), c.mainMenuStays);
        if (c.screen) {
            // Going back also restores the starting state, so the next case again begins from the
            // main menu alone.
            menus->BackToMainMenu(Obj(c.screen));
            EXPECT_FALSE(Active(c.screen));
        }
        EXPECT_TRUE(Active("Main"));
        EXPECT_TRUE(Active("Live"));
    }
}

TEST_F(MenuTest, LinksGoToTheOpenerAndTheStoreLinkNamesThisGame) {
    // No desktop session, so nothing is really opened while the test runs.
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    // Both variables are copied before they are removed, and they are set again at the end only if
    // they had a value, so later tests see the same session.
    std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    LogCapture log;
    // The package id in the expected link comes from appPackageId in the scene, which shows that
    // the address is built from the field.
    menus->OpenLinks(1);
    EXPECT_TRUE(log.Contains("market://details?id=org.example.tiptoe not opened: store links open in the phone's store app"))
        << log.Text();
    menus->OpenLinks(7);
    EXPECT_TRUE(log.Contains("https://example.org/privacy")) << log.Text();
    menus->OpenLinks(0);  // no more-games link set: refused with a message, the game goes on
    EXPECT_TRUE(log.Contains("the link is empty")) << log.Text();
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    if (!wayland.empty()) setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
}

TEST_F(MenuTest, DailyClaimsPayCoinsForDaysOneToSixAndTrophiesOnTheSeventh) {
    struct Case {
        int day, coins, trophies, value;
    };
    // A day from 1 to 6 pays 1000 coins times its number, so day 3 pays 3000; day 7 pays 100
    // trophies and no coins. The order matters for the last two rows: days 0 and 8 pay nothing and
    // leave dailyRewardValue at the 100 that day 7 stored.
    const Case cases[] = {{3, 3000, 0, 3000}, {6, 6000, 0, 6000}, {7, 0, 100, 100}, {0, 0, 0, 100}, {8, 0, 0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        int coins = PlayerPrefsHandler::Coins(), trophies = PlayerPrefsHandler::Trophies();
        // A fresh capture for each case means the "Day=" line must come from this claim. The line
        // is expected for the refused days 0 and 8 as well.
        LogCapture log;
        menus->Claim(c.day);
        EXPECT_TRUE(log.Contains("Day=" + std::to_string(c.day)));
        EXPECT_EQ(PlayerPrefsHandler::Coins() - coins, c.coins);
        EXPECT_EQ(PlayerPrefsHandler::Trophies() - trophies, c.trophies);
        EXPECT_EQ(menus->dailyRewardValue, c.value);
        EXPECT_EQ(TextOf("Main/Coins"), std::to_string(PlayerPrefsHandler::Coins()));
    }
}

TEST_F(MenuTest, StorePacksPayOnTheirLastVideoAndOnlyWhileTheStoreIsOpen) {
    // AdType says which pack the next watched video counts for: 3 goes to pack 2 here, and 2 goes
    // to pack 1 further down.
    Data_KJ::AdType = 3;  // the 5000-coin pack, three videos
    Data_KJ::RewardedAdWatched();
    EXPECT_EQ(PlayerPrefsHandler::VideoPack2Counter(), 0) << "store closed: nothing counts";
    menus->MainMenuScreenBtnClicked(1);
    EXPECT_EQ(TextOf("Store/P2"), "0/3");
    int coins = PlayerPrefsHandler::Coins();
    // The video watched with the store closed left the counter at 0, so three more are needed. The
    // third pays 5000 and sets the counter back, which is why the label reads 0/3 again and not
    // 3/3.
    for (int i = 1; i <= 3; ++i) Data_KJ::RewardedAdWatched();
    EXPECT_EQ(PlayerPrefsHandler::Coins() - coins, 5000);
    EXPECT_EQ(TextOf("Store/P2"), "0/3");
    EXPECT_EQ(TextOf("Store/Coins"), std::to_string(PlayerPrefsHandler::Coins()));
    // A damaged counter starts its pack over instead of counting past the payout for ever.
    PlayerPrefsHandler::SetVideoPack1Counter(9);
    LogCapture log;
    Data_KJ::AdType = 2;
    Data_KJ::RewardedAdWatched();
    EXPECT_EQ(TextOf("Store/P1"), "1/2");
    // Pack 1 pays on its second video, so a stored counter can only rest at 0 or 1. The 9 is
    // reported and taken as 0, and the video just watched then makes it 1/2.
    EXPECT_TRUE(log.Contains("videoPack1Counter = 9 is outside 0 to 1")) << log.Text();
}

TEST_F(MenuTest, AchievementsFollowTheModeOfTheirIndexAndUnlockStrictlyAboveTheirValue) {
    PlayerPrefsHandler::SetMode0_UnlockLevel(5);  // achievement 0 needs more than 5, 1 more than 1
    PlayerPrefsHandler::SetMode1_UnlockLevel(1);  // achievement 2 (mode 1) needs more than 0
    PlayerPrefsHandler::SetMode2_UnlockLevel(2);  // achievement 4 (mode 2) needs more than 2
    menus->MainMenuScreenBtnClicked(2);
    world.Frame(kFrame);
    // Worked through with the levels set above: 5 > 5 fails, 5 > 1 holds, 1 > 0 holds, and 2 > 2
    // fails for the last. Achievement 3 has the value 0 but is of type UnlockPlayer, so mode
    // progress does not open it.
    const bool unlocked[] = {false, true, true, false, false};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(PlayerPrefsHandler::GetUnlockedAchievement(i), unlocked[i] ? 1 : 0);
        EXPECT_EQ(ButtonAt(("Achievements/B" + std::to_string(i)).c_str())->interactable, unlocked[i]);
    }
    int coins = PlayerPrefsHandler::Coins();
    // The scene gives its buttons no click handler, so the test connects the claim itself. The
    // subscription is held in a local, and Press then goes the way a player's click would.
    Subscription claim = ButtonAt("Achievements/B1")->onClick.Connect(
        [this] { Obj("Achievements")->GetComponent<AchievementsScript>()->ClaimBtnClicked(1); });
    EXPECT_TRUE(ButtonAt("Achievements/B1")->Press());
    EXPECT_EQ(PlayerPrefsHandler::Coins() - coins, 200);
    EXPECT_FALSE(Active("Achievements/B1"));
    EXPECT_EQ(TextOf("Main/Coins"), std::to_string(coins + 200));
    EXPECT_FALSE(ButtonAt("Achievements/B0")->Press()) << "a locked achievement cannot be claimed";
    // The next visit to the menu still shows it paid.
    world.Scenes().LoadScene(1);
    world.Frame(kFrame);
    // The manager is fetched again because the reload has replaced the scene that the fixture's
    // pointer came from.
    MenusManager::Instance()->MainMenuScreenBtnClicked(2);
    world.Frame(kFrame);
    EXPECT_FALSE(Active("Achievements/B1"));
    // Opening the screen a second time must not pay the 200 coins again.
    EXPECT_EQ(PlayerPrefsHandler::Coins() - coins, 200);
}

TEST_F(MenuTest, QualityButtonsFollowThePlatformLevel) {
    struct Case {
        int level;
        int selected;  // -1: none
    };
    // The lit button is the platform level minus one: level 2 lights Medium at place 1, and level
    // 3 lights High at place 2. Level 0 has no button of its own, so all three show the ring.
    for (const Case& c : {Case{2, 1}, Case{0, -1}, Case{3, 2}, Case{1, 0}}) {
        SCOPED_TRACE(c.level);
        QualitySettings::SetQualityLevel(c.level);
        menus->MainMenuScreenBtnClicked(3);
        const char* buttons[] = {"Settings/Low", "Settings/Medium", "Settings/High"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Obj(buttons[i])->GetComponent<Image>()->GetSprite().path,
                      i == c.selected ? "builtin:circle" : "builtin:ring");
        }
        // Closes the settings so that the next case opens them afresh and the buttons are drawn
        // for the new level.
        Obj("Settings")->GetComponent<SettingsScript>()->BackBtnClicked();
    }
    menus->MainMenuScreenBtnClicked(3);
    // The same offset the other way: button 2 sets level 3. The choice must reach both the running
    // quality level and the stored platform setting.
    Obj("Settings")->GetComponent<SettingsScript>()->SetGraphicSettings(2);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
    EXPECT_EQ(PlatformSettings::QualityLevel(), 3);
    // The quality level is static, so it is set to another value here rather than left at 3 for
    // the tests that follow.
    QualitySettings::SetQualityLevel(2);
}

TEST_F(MenuTest, MovingTheVolumeSliderSetsTheListenerNotTheSoundSwitches) {
    PlayerPrefs::SetInt("Sound", 1);
    menus->MainMenuScreenBtnClicked(3);
    Obj("Settings/Volume")->GetComponent<Slider>()->SetValue(0.0f);
    // The handler is called by hand after the slider moves, since the scene connects nothing to
    // the slider.
    Obj("Settings")->GetComponent<SettingsScript>()->UpdateVolume();
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.0f);
    EXPECT_FLOAT_EQ(PlatformSettings::MasterVolume(), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", -1), 1);
    // Music was never written in this test, so the key must still be missing: the volume path may
    // not even store a default for it.
    EXPECT_FALSE(PlayerPrefs::HasKey("Music"));
    // The listener's volume is shared by the whole program; left at 0 it would mute later tests.
    AudioListener::SetVolume(1.0f);
}

TEST_F(MenuTest, SoundAndMusicSwitchesAreSavedThroughTheControllerAndActAtOnce) {
    SoundController* sound = AddSound();
    AudioSource& menuMusic = *sound->_bgAudioSource;
    // Back from a level played with sound off: the game-play scene left the listener paused.
    PlayerPrefs::SetInt("Sound", 0);
    PlayerPrefs::SetInt("Music", 1);
    AudioListener::SetPause(true);
    // The music is started while the listener is paused, so it belongs to the history before the
    // mark taken below. That is why switching sound on is expected to add the click alone.
    sound->PlayMainMenuBackgroundMusic();
    menus->MainMenuScreenBtnClicked(3);
    auto* settings = Obj("Settings")->GetComponent<SettingsScript>();
    // The length of the history serves as a mark: PlayedSince returns what was played after it.
    size_t before = audio->History().size();

    settings->ToggleSound();
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", -1), 1);
    EXPECT_FALSE(AudioListener::Pause()) << "sound on is heard at once, the menu music with it";
    EXPECT_EQ(PlayedSince(before), (std::vector<std::string>{"audio/click.wav"}));

    settings->ToggleMusic();
    EXPECT_EQ(PlayerPrefs::GetInt("Music", -1), 0);
    EXPECT_FALSE(menuMusic.IsPlaying());
    EXPECT_FALSE(menuMusic.Clip()) << "its clip is cleared";
    settings->ToggleMusic();
    EXPECT_EQ(PlayerPrefs::GetInt("Music", -1), 1);
    EXPECT_TRUE(menuMusic.IsPlaying());

    // A new mark is needed because the switches above have added sounds of their own.
    before = audio->History().size();
    settings->ToggleSound();
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", -1), 0);
    EXPECT_TRUE(PlayedSince(before).empty()) << "turning sound off makes no click";
    EXPECT_FALSE(sound->_soundAudioSource->IsPlaying()) << "and cuts the click of the switch before";
    EXPECT_TRUE(menuMusic.IsPlaying()) << "the music has its own switch";
}

// The music, invert-look and full-screen switches each click, flip their setting and show it on their
// label at once, both ways (the sound switch, silent when it turns off, has its own test above).
TEST_F(MenuTest, EachSettingsSwitchClicksFlipsItsSettingAndShowsIt) {
    ASSERT_NE(AddSound(), nullptr);
    PlayerPrefs::SetInt("Sound", 1);
    PlayerPrefs::SetInt("Music", 1);
    menus->MainMenuScreenBtnClicked(3);
    auto* settings = Obj("Settings")->GetComponent<SettingsScript>();
    // Pairs a label with the method that flips its setting and a function that reads the setting
    // back. Lambdas without captures convert to plain function pointers, which lets the table hold
    // readers for two different stores.
    struct Switch {
        const char* label;
        void (SettingsScript::*toggle)();
        bool (*value)();
    };
    const Switch switches[] = {
        {"Settings/Music", &SettingsScript::ToggleMusic, [] { return PlayerPrefsHandler::GetBool("Music"); }},
        {"Settings/InvertY", &SettingsScript::ToggleInvertY, [] { return PlatformSettings::InvertY(); }},
        {"Settings/Fullscreen", &SettingsScript::ToggleFullscreen, [] { return PlatformSettings::Fullscreen(); }},
    };
    for (const Switch& sw : switches) {
        SCOPED_TRACE(sw.label);
        EXPECT_EQ(TextOf(sw.label), sw.value() ? "On" : "Off") << "shown as the settings open";
        // Two flips cover both directions whatever the starting value was, and they leave the
        // setting as it was found.
        for (int flip = 0; flip < 2; ++flip) {
            const bool before = sw.value();
            const size_t heard = audio->History().size();
            (settings->*sw.toggle)();
            EXPECT_EQ(sw.value(), !before);
            EXPECT_EQ(TextOf(sw.label), before ? "Off" : "On");
            const std::vector<std::string> played = PlayedSince(heard);  // music on also starts the menu's music
            // Counting clicks, rather than comparing the whole list, allows for the menu music
            // that starts when its switch goes on, yet still catches a missing or doubled click.
            EXPECT_EQ(std::count(played.begin(), played.end(), "audio/click.wav"), 1);
        }
    }
}

TEST_F(MenuTest, TimedClaimsAddUpUnderTheirOwnKeyAndLeaveTheCoins) {
    int coins = PlayerPrefsHandler::Coins();
    TimedRewards* gift = TimedRewards::Instance();
    ASSERT_NE(gift, nullptr);
    RewardClock::Freeze(1772712000);
    LogCapture log;
    gift->ClaimReward();
    gift->ClaimReward();  // not open again yet
    // Moves the clock on by exactly the waiting time, the first moment at which the next claim
    // must be accepted.
    RewardClock::Shift(gift->waitSeconds);
    gift->ClaimReward();
    RewardClock::Reset();
    // The first claim adds 50, the second is refused, and the third adds the next prize of 70,
    // which makes 120. Had the refused claim counted, the total would be higher.
    EXPECT_EQ(PlayerPrefs::GetInt("MY_REWARD_KEY", 0), 120);
    EXPECT_EQ(PlayerPrefsHandler::Coins(), coins);
    EXPECT_TRUE(log.Contains("Stars\n50")) << log.Text();
}

// What the calendar and the gift show after a claim, as the clock moves: the day just claimed in the
// claimed colour, and the time left in hours up to two days, in days beyond.
TEST_F(MenuTest, RewardScreensShowTheDayClaimedAndTheTimeLeft) {
    UtcZone utc;
    const std::int64_t midnight = 1772755200;  // 2026-03-06 00:00 UTC
    // The claim is made at 23:00, so the next calendar day is 3600 seconds away. The offsets in
    // the loop below are worked out from that.
    RewardClock::Freeze(midnight - 3600);

    auto* daily = Obj("Daily")->GetComponent<DailyRewards>();
    daily->ClaimReward();
    EXPECT_EQ(Obj("Daily/D1")->GetComponent<Image>()->color, daily->claimedColor);
    EXPECT_EQ(Obj("Daily/D2")->GetComponent<Image>()->color, daily->upcomingColor);
    struct Left {
        std::int64_t seconds;
        const char* text;
    };
    std::int64_t at = 0;  // seconds since the claim
    // The wording changes exactly at 172800 seconds: one second less still reads 47:59:59. Beyond
    // that, part of a day counts as a whole one, so 176400 seconds, two days and an hour, shows 3
    // days.
    for (Left left : {Left{3600, "Next reward in 01:00:00"}, Left{119, "Next reward in 00:01:59"},
                      Left{90000, "Next reward in 25:00:00"}, Left{172799, "Next reward in 47:59:59"},
                      Left{172800, "Next reward in 2 days"}, Left{176400, "Next reward in 3 days"}}) {
        // The clock set back (or on) so that the next day is `left.seconds` away.
        RewardClock::Shift(3600 - left.seconds - at);
        // Shift is relative, so the offset already applied is remembered and taken off next time.
        // For 119 seconds left the clock moves on 3481; for 90000 it then moves by 3600 - 90000 -
        // 3481 = -89881, which ends 86400 seconds before the claim.
        at = 3600 - left.seconds;
        daily->Refresh();
        EXPECT_EQ(TextOf("Daily/Status"), left.text) << left.seconds;
    }

    TimedRewards* gift = TimedRewards::Instance();
    ASSERT_NE(gift, nullptr);
    RewardClock::Freeze(midnight);
    gift->ClaimReward();
    at = 0;
    for (Left left : {Left{14399, "03:59:59"}, Left{3661, "01:01:01"}, Left{3600, "01:00:00"}, Left{119, "00:01:59"},
                      Left{0, "Ready"}}) {
        // The same bookkeeping, counted from the gift's own waiting time instead of from midnight.
        // With 0 seconds left the clock stands exactly waitSeconds after the claim, and the label
        // must already say Ready.
        RewardClock::Shift(gift->waitSeconds - left.seconds - at);
        at = gift->waitSeconds - left.seconds;
        gift->Refresh();
        EXPECT_EQ(TextOf("Gift/Timer"), left.text) << left.seconds;
    }
    RewardClock::Reset();
}

// The calendar's cells as the days go by: the days paid this week in the claimed colour, today's in
// its own, the rest to come; a new week, after day 7 or after a missed day, starts fresh.
TEST_F(MenuTest, CalendarCellsShowTheWeekSoFar) {
    UtcZone utc;
    // Noon keeps the whole-day steps well away from midnight, so a step of 86400 seconds always
    // lands on the next date.
    const std::int64_t noon = 1772755200 + 12 * 3600;  // 2026-03-06 12:00 UTC
    RewardClock::Freeze(noon);
    auto* daily = Obj("Daily")->GetComponent<DailyRewards>();
    const Vec4 paid = daily->claimedColor, today = daily->todayColor, later = daily->upcomingColor;
    struct Step {
        const char* what;
        int daysOn;  // days the clock moves on first
        int claims;  // then claimed on that many days in a row
        Vec4 day1, day2;
    };
    // The rows build on each other and cannot be reordered. With 1 and 5, the fifth row moves to
    // the day after day 2 and claims days 3, 4, 5, 6 and 7. The last row moves two days past the
    // latest claim, which skips one day and starts the week again.
    const Step steps[] = {
        {"first launch", 0, 0, today, later},        {"day 1 paid", 0, 1, paid, later},
        {"the next day", 1, 0, paid, today},         {"day 2 paid", 0, 1, paid, paid},
        {"days 3 to 7 paid", 1, 5, paid, paid},      {"the day after day 7", 1, 0, today, later},
        {"day 1 of a new week", 0, 1, paid, later}, {"a day missed", 2, 0, today, later},
    };
    std::int64_t at = noon;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        at += step.daysOn * 86400;
        RewardClock::Freeze(at);
        for (int i = 0; i < step.claims; ++i) {
            // The first claim falls on the day the step has already moved to, so the clock
            // advances only between claims. The sum is kept in at, and the next row counts from
            // the last claimed day.
            if (i > 0) RewardClock::Freeze(at += 86400);
            daily->ClaimReward();
        }
        daily->Refresh();
        EXPECT_EQ(Obj("Daily/D1")->GetComponent<Image>()->color, step.day1);
        EXPECT_EQ(Obj("Daily/D2")->GetComponent<Image>()->color, step.day2);
    }
    RewardClock::Reset();
}

// The calendar opens up to date at once (its own refresh runs only once a second) and closes.
TEST_F(MenuTest, TheCalendarOpensShowingTodayAndCloses) {
    UtcZone utc;
    const std::int64_t noon = 1772755200 + 12 * 3600;
    RewardClock::Freeze(noon);
    auto* daily = Obj("Daily")->GetComponent<DailyRewards>();
    daily->ClaimReward();
    RewardClock::Freeze(noon + 86400);  // the next day, and no refresh since
    // Nothing has refreshed the calendar since yesterday's claim, so the right text and colour
    // below can only come from Open itself.
    daily->Open();
    EXPECT_TRUE(Active("Daily/Panel"));
    EXPECT_EQ(TextOf("Daily/Status"), "Day 2 is ready");
    EXPECT_EQ(Obj("Daily/D2")->GetComponent<Image>()->color, daily->todayColor);
    daily->Close();
    EXPECT_FALSE(Active("Daily/Panel"));
    RewardClock::Reset();
}

// A tap on the claim button after today's day is paid (it can lag a moment behind the claim) gives
// nothing: no coins, no reward sound, no claim logged.
TEST_F(MenuTest, ASecondDailyClaimOnTheSameDayGivesNothing) {
    UtcZone utc;
    ASSERT_NE(AddSound(), nullptr);
    // The reward sound is checked below, so the sound switch must be on: with it off, the silence
    // after the second claim would prove nothing.
    PlayerPrefs::SetInt("Sound", 1);
    RewardClock::Freeze(1772755200 + 12 * 3600);
    auto* daily = Obj("Daily")->GetComponent<DailyRewards>();
    const int coins = PlayerPrefsHandler::Coins();
    size_t before = audio->History().size();
    daily->ClaimReward();
    EXPECT_EQ(PlayerPrefsHandler::Coins() - coins, 1000) << "day 1 pays 1000 through the menu";
    EXPECT_EQ(PlayedSince(before), (std::vector<std::string>{"audio/pickup.wav"}));
    for (int i = 0; i < 60; ++i) world.Frame(kFrame);  // the sound is over

    before = audio->History().size();
    // The capture starts after the paid claim, whose own "Day=" line would otherwise be found and
    // fail the check.
    LogCapture log;
    daily->ClaimReward();
    EXPECT_EQ(PlayerPrefsHandler::Coins() - coins, 1000);
    EXPECT_TRUE(PlayedSince(before).empty());
    EXPECT_FALSE(log.Contains("Day=")) << log.Text();
    RewardClock::Reset();
}

// The gift shows the prize it gives next, in turn round its list, and its button is live only while
// that prize can be taken. GetReward, how the claim's listeners look the prize up, gives nothing for
// a place outside the list.
TEST_F(MenuTest, TheGiftShowsItsNextPrizeInTurnAndItsButtonOnlyWhenReady) {
    TimedRewards* gift = TimedRewards::Instance();
    ASSERT_NE(gift, nullptr);
    RewardClock::Freeze(1772712000);
    struct Step {
        bool claimFirst;
        bool waitFirst;
        const char* prize;
        bool ready;
    };
    // The prize moves on at the claim, the button only with time. Claiming 50 shows +70 at once
    // but not ready; after the wait it is ready; claiming it turns back to +50, as the list has
    // two entries.
    const Step steps[] = {{false, false, "+50 Stars", true}, {true, false, "+70 Stars", false},
                          {false, true, "+70 Stars", true},  {true, false, "+50 Stars", false},
                          {false, true, "+50 Stars", true}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        if (steps[i].claimFirst) gift->ClaimReward();
        if (steps[i].waitFirst) RewardClock::Shift(gift->waitSeconds);
        gift->Refresh();
        EXPECT_EQ(TextOf("Gift/Prize"), steps[i].prize);
        EXPECT_EQ(ButtonAt("Gift/Claim")->interactable, steps[i].ready);
    }
    RewardClock::Reset();
    // The list has places 0 and 1, so 2 is the first one past the end.
    for (int index : {-1, 2, 3}) EXPECT_EQ(gift->GetReward(index), nullptr) << index;
    ASSERT_NE(gift->GetReward(1), nullptr);
    EXPECT_EQ(gift->GetReward(1)->amount, 70);
}

}  // namespace
}  // namespace tiptoe::testing

namespace tiptoe::testing {
namespace {

TEST_F(MenuTest, EveryLoadOfTheMenuSendsGameStart) {
    world.Scenes().LoadScene(1);
    world.Frame(kFrame);
    int starts = 0;
    // The comparison yields true or false, which adds 1 or 0 for each recorded event.
    for (const std::string& e : Analytics::RecentEvents()) starts += e.find("\"GameStart\"") != std::string::npos;
    // SetUp has already loaded the menu once, and the load above is the second, so two events are
    // expected.
    EXPECT_EQ(starts, 2);
}

}  // namespace
}  // namespace tiptoe::testing
