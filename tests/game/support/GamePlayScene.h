/*
 * Gives each test its own world, preference store and content folder, and writes the levels and
 * scenes as JSON files, so that loading goes through the scene manager by index. SetUp resets the
 * process-wide state (preferences, analytics, journal, ad type, player area) before it writes the
 * files, and TearDown empties the world before it detaches the store. A test may first change the
 * manager's fields or add sound, then calls LoadGamePlay, which fills in the manager and ui
 * pointers the other helpers work from. Time moves only when a helper runs frames. Results are
 * read back through object paths, the journal, the audio history and the recorded analytics
 * events.
 */
#pragma once
// A small game-play scene built from the real components, for the level-flow and interface tests: the
// manager, a texts catalogue, a husband and a wife object, the interface with its screens and panels,
// an area system with one area pose, and one-room level templates, all in a temporary content folder
// whose scene list makes scene 1 a bare menu and scene 2 this scene.
//
// The husband is a real FirstPersonController (without body or camera) and the wife a real WifeAI
// (without body, eyes or agent).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/core/SoundController.h"
#include "tests/game/support/SilentWav.h"
#include "game/level/GamePlayManager.h"
#include "game/level/LevelBasedParams.h"
#include "game/player/FirstPersonController.h"
#include "game/ui/LoadingScript.h"
#include "game/rewards/Data_KJ.h"
#include "game/ui/GamePlayUIManager.h"
#include "game/wife/WifeAI.h"

namespace tiptoe::testing {

/// Notes what the scene's hooks and stand-ins were asked to do.
class TestJournal : public Component {
public:
    // Static, so the notes outlast the scene whose Journal object wrote them and can still be read
    // after a scene change. SetUp clears them because the next test in the process shares the same
    // list.
    static inline std::vector<std::string> lines;
    void Note(std::string line) { lines.push_back(std::move(line)); }
    // Publishes Note under the name that scene data uses, so a hook such as {"target": "Journal",
    // "op": "Note", "arg": ...} ends up as a line in the list.
    static void Register(TypeBuilder<TestJournal>& type) { type.Operation("Note", &TestJournal::Note); }
};

// The full level: a wife with a start pose, two waypoints and a distraction point, three tasks and
// a start hook. Plain names such as PlayArea are children of the level itself, while the leading
// slash in "/Journal" points to the scene's own object. PlayerStart lies off the origin and is
// turned 90 degrees, so a placed player can be told from one that was never moved.
inline const char* kLevelWithWife = R"({"object": {"name": "LevelA",
  "components": [{"type": "LevelBasedParams", "fields": {
    "playArea": "PlayArea", "tasks": ["Find the kettle", "Fill the kettle", "Hide"], "playerPos": "PlayerStart",
    "levelHaveWife": true, "wifePos": "WifeStart", "waypoints": "Waypoints", "wifeCanBeDistracted": true,
    "wifeDistractionPoint": "Couch",
    "onLevelStart": [{"target": "/Journal", "op": "Note", "arg": "level started"}]}}],
  "children": [
    {"name": "PlayArea", "active": false},
    {"name": "PlayerStart", "position": [2, 0, 3], "rotation": [0, 90, 0]},
    {"name": "WifeStart", "position": [-4, 0, 1]},
    {"name": "Couch", "position": [0, 0, -6]},
    {"name": "Waypoints", "active": false, "children": [{"name": "P0"}, {"name": "P1"}]}]}})";

// The small level: one task, no wife fields, and a start cut scene that begins inactive like the
// play area. The game-play scene lists it only as the second level of the first mode; the other 19
// of the 20 level slots use the level with the wife.
inline const char* kLevelWithCutScene = R"({"object": {"name": "LevelB",
  "components": [{"type": "LevelBasedParams", "fields": {
    "levelStartCutScene": "Intro", "playArea": "PlayArea", "tasks": ["Only task"], "playerPos": "PlayerStart"}}],
  "children": [
    {"name": "Intro", "active": false},
    {"name": "PlayArea", "active": false},
    {"name": "PlayerStart", "position": [0, 0, 0]}]}})";

/// The game-play scene; %MANAGER% takes extra GamePlayManager fields (",\"isTestingOn\": true" ...).
inline const char* kGamePlayScene = R"({"name": "gameplay-test", "objects": [
  {"name": "Journal", "components": [{"type": "TestJournal"}]},
  {"name": "GamePlay", "components": [{"type": "GamePlayManager", "fields": {
    "areaSystem": "Areas", "uiManager": "Canvas", "levelsData": "Texts", "player": "Player", "wifeAI": "Wife",
    "modes": [
      {"levels": ["levels/a.json", "levels/b.json", "levels/a.json", "levels/a.json", "levels/a.json",
                  "levels/a.json", "levels/a.json", "levels/a.json", "levels/a.json", "levels/a.json"]},
      {"levels": ["levels/a.json", "levels/a.json", "levels/a.json", "levels/a.json", "levels/a.json",
                  "levels/a.json", "levels/a.json", "levels/a.json", "levels/a.json", "levels/a.json"]}]
    %MANAGER%}}]},
  {"name": "Texts", "components": [{"type": "MissionObjectives", "fields": {"modesData": [
    {"modeName": "First", "levels": [{"levelNames": "Tea", "levelObjectives": "Make tea."},
                                     {"levelNames": "Intro", "levelObjectives": "Sneak."}]}]}}]},
  {"name": "Player", "tag": "Player", "active": false, "components": [{"type": "FirstPersonController"}]},
  {"name": "Wife", "active": false, "components": [{"type": "WifeAI", "fields": {"wifeCamera": "Wife/Camera"}}],
    "children": [{"name": "Camera", "active": false}]},
  {"name": "StartCutScene", "active": false},
  {"name": "FailCut", "active": false},
  {"name": "Areas", "components": [{"type": "AreaSystem", "fields": {
      "allAreas": [{"areaName": "Areas/Kitchen", "areaTransform": "Areas/Kitchen/Pose"}], "cutscenes": ["FailCut"]}}],
    "children": [{"name": "Kitchen", "components": [{"type": "AreaName", "fields": {"area": "Kitchen"}}],
                  "children": [{"name": "Pose", "position": [5, 0, 5], "rotation": [0, 180, 0]}]}]},
  {"name": "Canvas", "components": [{"type": "GamePlayUIManager", "fields": {
      "radarArrows": "Canvas/Radar", "coinsCounterText": ["Canvas/Coins", "Canvas/Pause/Coins"],
      "objectiveText": "Canvas/Objective/Text", "notification": "Canvas/Note", "currentTaskUI": "Canvas/Task",
      "pickAndDropBtn": "Canvas/PickDrop", "actionBtn": "Canvas/Action", "videoBtnToDistractWife": "Canvas/Distract",
      "humanControlsScreen": "Canvas/Controls", "objectiveScreen": "Canvas/Objective", "pauseScreen": "Canvas/Pause",
      "gameCompleteScreen": "Canvas/Complete", "gameOverScreen": "Canvas/Over", "loadingScreen": "Canvas/Loading",
      "wifeViewUI": "Canvas/WifeView", "wifeAlertUI": "Canvas/WifeAlert", "fadingPanel": "Canvas/Fader",
      "largeCrossPromotionPanel": "Canvas/BigPromo"}}],
    "children": [
      {"name": "Coins", "components": [{"type": "Text"}]},
      {"name": "Radar", "active": false},
      {"name": "Controls", "active": false},
      {"name": "Objective", "active": false, "children": [
        {"name": "Text", "components": [{"type": "Text"}]},
        {"name": "Ok", "components": [{"type": "Button", "fields": {"onClick": [
          {"target": "Canvas", "component": "GamePlayUIManager", "op": "OkBtnClicked"}]}}]}]},
      {"name": "Task", "active": false, "children": [{"name": "Label", "components": [{"type": "Text"}]}]},
      {"name": "Note", "active": false, "children": [{"name": "Label", "components": [{"type": "Text"}]}]},
      {"name": "PickDrop", "active": false, "components": [{"type": "Button"}]},
      {"name": "Action", "active": false, "components": [{"type": "Button", "fields": {"onClick": [
        {"target": "Journal", "op": "Note", "arg": "action bound in the scene"}]}}]},
      {"name": "Distract", "active": false},
      {"name": "WifeView", "active": false},
      {"name": "WifeAlert", "active": false},
      {"name": "Pause", "active": false, "children": [{"name": "Coins", "components": [{"type": "Text"}]}]},
      {"name": "Complete", "active": false, "components": [{"type": "GameCompleteScript", "fields": {
        "rewardText": "Canvas/Complete/Reward"}}], "children": [{"name": "Reward", "components": [{"type": "Text"}]}]},
      {"name": "Over", "active": false, "components": [{"type": "GameOverScript", "fields": {
        "levelSkipBtn": "Canvas/Over/Skip"}}], "children": [{"name": "Skip"}]},
      {"name": "Loading", "active": false, "components": [{"type": "Image"}, {"type": "LoadingScript", "fields": {
        "loadingBackgrounds": ["builtin:white", "builtin:circle"], "fillbar": "Canvas/Loading/Bar"}}],
        "children": [{"name": "Bar", "components": [{"type": "Image", "fields": {"type": "Filled"}}]}]},
      {"name": "Fader", "active": false, "components": [{"type": "Image"}, {"type": "ImageFader", "fields": {
        "img": "Canvas/Fader"}}]},
      {"name": "BigPromo", "active": false}]}
]})";

/// Fixture: a fresh install (empty store), the content folder written, scene 2 ready to load.
class GamePlaySceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is global while the fixture is built anew for each test, so the static
        // initialiser registers the types once per process, at the first SetUp.
        static bool registered = [] {
            TypeRegistry& r = TypeRegistry::Global();
            RegisterAllTypes(r);
            RegisterUiTypes(r);
            RegisterAudioTypes(r);
            r.Register<TestJournal>("TestJournal");
            return true;
        }();
        (void)registered;
        // Preferences are reached through static calls, so the test's own store has to be attached
        // before any component reads or writes them.
        PlayerPrefs::Attach(store.get());
        Analytics::Reset();
        TestJournal::lines.clear();
        // Static members keep their values from one test to the next; without these two resets a
        // test would start with the ad type and player area its predecessor left.
        Data_KJ::AdType = 0;
        PlayerPrefsHandler::CurrentPlayerArea = Areas::None;
        // The process id keeps test processes that run side by side apart, and the test name
        // separates the tests within one process. The name is available here because SetUp runs
        // while a test is current.
        content = std::filesystem::temp_directory_path() /
                  ("tiptoe-flow-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears a folder left behind by a run that never reached TearDown; a folder that does not
        // exist is no error.
        std::filesystem::remove_all(content);
        Write("levels/a.json", kLevelWithWife);
        Write("levels/b.json", kLevelWithCutScene);
        Write("scenes/splash.json", R"({"name": "splash", "objects": [{"name": "Splash"}]})");
        Write("scenes/menu.json", R"({"name": "menu", "objects": [{"name": "Menu"}]})");
        // Writes the scene without extra fields, so it can be loaded as it stands. A test that
        // needs others calls SetManagerFields again before LoadGamePlay.
        SetManagerFields("");
        // The order of this list gives the scene numbers: splash is 0, menu 1 and gameplay 2,
        // which is the index LoadGamePlay asks for.
        Write("scenes/scenes.json",
              R"({"scenes": ["scenes/splash.json", "scenes/menu.json", "scenes/gameplay.json"]})");
        // Comes after the files are written, so the scene list is already there when the root is
        // set. A failure here ends SetUp and GoogleTest skips the test body, though TearDown still
        // runs.
        ASSERT_TRUE(world.Scenes().SetContentRoot(content));
        world.Scenes().SetWaitForReader(true);
    }
    void TearDown() override {
        // Swaps in an empty scene while the store is still attached, so the components of the old
        // scene are not left running against detached preferences.
        world.Scenes().LoadNow(*ParseScene("empty", R"({"objects": []})", error), errors);
        PlayerPrefs::Attach(nullptr);
        // The pause flag is set through a static call, so a test that ends while paused would
        // otherwise hand the silence on to the next one.
        AudioListener::SetPause(false);
        std::filesystem::remove_all(content);
    }

    void Write(const std::string& path, const std::string& text) {
        // The parent folders are made on demand, so "levels/a.json" needs no separate step to
        // create "levels". Writing to an existing path replaces the file.
        std::filesystem::create_directories((content / path).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is
        // completely written before anything loads it.
        std::ofstream(content / path) << text;
    }
    /// Rewrites the game-play scene with extra manager fields.
    void SetManagerFields(const std::string& fields) {
        std::string scene = kGamePlayScene;
        // 9 is the length of "%MANAGER%". The mark stands right after the "modes" array, so
        // non-empty fields must begin with a comma to keep the JSON valid. Each call starts from
        // the untouched template, so the fields of an earlier call are replaced and not added to.
        scene.replace(scene.find("%MANAGER%"), 9, fields);
        Write("scenes/gameplay.json", scene);
    }
    /// Loads scene 2 and runs its first frame (Start of every component).
    void LoadGamePlay() {
        world.Scenes().LoadScene(2);
        world.Frame(kFrame);
        // A failed ASSERT leaves only this helper, not the calling test; after a failure on a
        // first load, manager and ui are still null.
        ASSERT_EQ(world.Scenes().ActiveSceneIndex(), 2);
        manager = GamePlayManager::Instance();
        ASSERT_NE(manager, nullptr);
        ui = manager->uiManager.Get();
    }
    /// Runs frames until `seconds` of game time have passed.
    void Run(double seconds) {
        // The small margin keeps rounding in the summed frame times from adding a frame: Run(0.5)
        // is meant to take 30 frames of 1/60 s, not 31. Zero seconds runs no frame at all.
        double until = world.GetTime().TimeSinceStart() + seconds - 1e-6;
        while (world.GetTime().TimeSinceStart() < until) world.Frame(kFrame);
    }
    /// Runs frames until the loading screen has replaced the game-play scene loaded last.
    void WaitForSceneChange() {
        // The new manager may take the old one's memory: watch the old one's object go instead.
        Ref<GameObject> before(manager ? &manager->Object() : nullptr);
        // 600 frames of 1/60 s make the 10 seconds named in the message. The reference turns false
        // once the old object is destroyed, which ends the loop early. With no manager to begin
        // with, the loop is skipped and the check below passes at once.
        for (int i = 0; i < 60 * 10 && before; ++i) world.Frame(kFrame);
        EXPECT_FALSE(before) << "the scene was not replaced within 10 game seconds";
        world.Frame(kFrame);  // the new scene's first frame
        // Fetched again because the old pointers belong to the destroyed scene. A scene without a
        // manager, such as the menu, leaves ui null as well, so a test must check before using
        // either.
        manager = GamePlayManager::Instance();
        ui = manager ? manager->uiManager.Get() : nullptr;
    }
    /// Silent audio and a sound controller that survives loads, as the splash scene's does; its clips
    /// are silent files (effects 0.3 s, music 30 s), and audio->History() tells what started.
    SoundController* AddSound() {
        audio = &InstallAudio(world, false);
        GameObject* object = world.CreateObject("SoundController");
        // The object stays inactive until its clips and sources are set, so the controller does
        // not start with empty fields; the SetActive(true) at the end lets it go.
        object->SetActive(false);
        auto* sound = object->AddComponent<SoundController>();
        // Writes the file first and then opens it by the same relative path, so the content root
        // must already be set, as SetUp does.
        auto clip = [&](const std::string& name, double seconds) {
            WriteSilentWav("audio/" + name + ".wav", seconds);
            return AudioClip::FromPath("audio/" + name + ".wav");
        };
        sound->btnClickSound = clip("click", 0.3);
        sound->gameCompleteSound = clip("complete", 0.3);
        sound->gameOverSound = clip("over", 0.3);
        sound->pickUpSound = clip("pickup", 0.3);
        sound->mainMenuBackgroundMusic = clip("menu", 30);
        sound->gamePlayBackgroundMusic = clip("play", 30);
        auto source = [&](const std::string& name) {
            auto* s = world.CreateObject(name, object)->AddComponent<AudioSource>();
            // Keeps a source from starting by itself, so the history holds only what was asked to
            // play.
            s->playOnAwake = false;
            return s;
        };
        sound->_soundAudioSource = source("Effects");
        sound->_bgAudioSource = source("MenuMusic");
        sound->_gamePlayBgAudioSource = source("GamePlayMusic");
        object->SetActive(true);
        return sound;
    }
    /// The clips started since history entry `from` (see AddSound).
    std::vector<std::string> PlayedSince(size_t from) const {
        const auto& h = audio->History();
        // The clamp makes a start beyond the end give an empty list instead of an invalid range.
        // With 3 clips in the history, from = 1 returns the last two and from = 5 returns none.
        // Needs AddSound first, since audio is null until then.
        return {h.begin() + static_cast<std::ptrdiff_t>(std::min(from, h.size())), h.end()};
    }
    /// A silent 8 kHz 16-bit mono WAV file in the content folder.
    void WriteSilentWav(const std::string& path, double seconds) { testing::WriteSilentWav(content / path, seconds); }

    /// From the objective to play: presses OK.
    void Play() { ASSERT_TRUE(Obj("Canvas/Objective/Ok")->GetComponent<Button>()->Press()); }

    GameObject* Obj(const std::string& path) { return world.Find(path); }
    bool Active(const std::string& path) {
        GameObject* o = Obj(path);
        // False for a missing object as well as an inactive one, so a mistyped path looks like a
        // hidden panel. An object under an inactive parent also counts as inactive: the OK button
        // does until the objective screen is shown.
        return o && o->ActiveInHierarchy();
    }
    std::string TextOf(const std::string& path) {
        GameObject* o = Obj(path);
        Text* t = o ? o->GetComponent<Text>() : nullptr;
        // A missing object or text yields a readable marker instead of a null access, so a failed
        // comparison names the path that was wrong.
        return t ? t->GetText() : "<no text at " + path + ">";
    }
    /// Progression texts of the analytics events so far, as "status text".
    std::vector<std::string> Progressions() {
        std::vector<std::string> out;
        for (const std::string& line : Analytics::RecentEvents()) {
            // Each event is one JSON document. A progression event whose status is "Start" and
            // progression01 is "X" becomes "Start X"; if either is missing or not a string, get
            // throws and the test fails.
            auto j = nlohmann::json::parse(line);
            if (j["category"] == "progression")
                out.push_back(j["status"].get<std::string>() + " " + j["progression01"].get<std::string>());
        }
        return out;
    }

    static constexpr float kFrame = 1.0f / 60.0f;
    // Declared before the world because members are destroyed in reverse order: the store outlives
    // every component that might still use it.
    std::unique_ptr<PreferenceStore> store = PreferenceStore::OpenInMemory();
    std::filesystem::path content;
    World world;
    // Not owned: the scene's objects hold both the manager and the interface. LoadGamePlay and
    // WaitForSceneChange refresh these pointers; after any other scene load they may be stale.
    GamePlayManager* manager = nullptr;
    GamePlayUIManager* ui = nullptr;
    AudioSystem* audio = nullptr;
    std::string error;
    std::vector<std::string> errors;
};

}  // namespace tiptoe::testing
