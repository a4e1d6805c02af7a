// Fuzz target: bytes as a level template, played as the game plays a level. The game-play scene (the
// house, the husband, the wife, the interface) is loaded headless with the game's types registered and
// a level index whose first level is the input; its manager reads the template, copies it into the
// scene and opens it, play starts as the objective card's OK starts it, and the level runs for two
// seconds. Each input loads the scene afresh, so nothing of one input is left for the next.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Signal.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/GameConfig.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/setup/Engine.h"
#include "game/GameTypes.h"
#include "game/core/PlayerPrefsHandler.h"
#include "game/level/GamePlayManager.h"
#include "game/ui/GamePlayUIManager.h"

using namespace tiptoe;

namespace {

constexpr int kGamePlayScene = 2;
constexpr const char* kTemplate = "levels/fuzz.json";
constexpr const char* kIndex = "levels/fuzz_index.json";
constexpr float kFrame = 1.0f / 60.0f;

struct Game {
    std::filesystem::path folder;  // content/ (a copy of the game's, plus the input) and data/
    std::unique_ptr<PreferenceStore> store;
    std::unique_ptr<World> world;
    EngineSubsystems engine;
    Subscription loaded;
    bool gamePlayLoaded = false;
};

Game& TheGame() {
    // Never destroyed: the world's teardown at exit would run after the engine's own statics are gone.
    static Game* game = new Game;
    return *game;
}

void Fail(const std::string& why) {
    std::fprintf(stderr, "fuzz_level: %s\n", why.c_str());
    std::abort();
}

/// A copy of the content whose level index plays the input as the first level of the first mode (the
/// template a path inside the content names, as the game reads every template).
void SetUpContent(Game& game) {
    game.folder = std::filesystem::temp_directory_path() / ("tiptoe-fuzz-level-" + std::to_string(::getpid()));
    std::filesystem::remove_all(game.folder);
    std::filesystem::create_directories(game.folder / "data");
    std::filesystem::copy(TIPTOE_CONTENT_DIR, game.folder / "content", std::filesystem::copy_options::recursive);
    std::atexit([] { std::filesystem::remove_all(TheGame().folder); });
    std::ifstream in(game.folder / "content/levels/index.json");
    nlohmann::json index = nlohmann::json::parse(in);
    index["modes"][0]["levels"][0]["template"] = kTemplate;
    std::ofstream(game.folder / "content" / kIndex) << index.dump(1);
}

void SetUpGame(Game& game) {
    RegisterAllTypes(TypeRegistry::Global());
    SetUpContent(game);
    game.world = std::make_unique<World>(1);
    game.store = PreferenceStore::OpenInMemory();
    PlayerPrefs::Attach(game.store.get());
    game.world->Provide<PreferenceStore>(game.store.get());
    std::string error;
    if (!InstallEngine(*game.world, EngineSetup{}, game.engine, error)) Fail(error);
    const std::filesystem::path content = game.folder / "content";
    if (!game.world->Scenes().SetContentRoot(content)) Fail("no content at " + content.string());
    // The data folder keeps the navigation mesh the first load bakes.
    game.world->Scenes().SetDataRoot(game.folder / "data");
    GameConfig::Load(content / GameConfig::FileName, {}, error);
    game.world->Scenes().SetWaitForReader(true);
    GamePlayManager::SetLevelIndexOfRun(kIndex);
    game.loaded = game.world->Scenes().SceneLoaded().Connect([&game](int index) {
        if (index == kGamePlayScene) game.gamePlayLoaded = true;
    });
}

void Frames(World& world, int count) {
    for (int i = 0; i < count && !world.QuitRequested(); ++i) world.Frame(kFrame);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetEcho(std::getenv("TIPTOE_FUZZ_VERBOSE") != nullptr);
    SetUpGame(TheGame());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Game& game = TheGame();
    World& world = *game.world;
    const std::filesystem::path file = game.folder / "content" / kTemplate;
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    // A template that is not even a prefab file sends play back to the menu (the level tests show
    // that); reading it here as the manager will spares a scene load for most inputs.
    {
        PrefabLibrary library(game.folder / "content");
        std::string error;
        if (!library.Load(kTemplate, error)) return 0;
    }
    // The last input's template must not come from the prefab cache.
    world.Scenes().Prefabs().SetContentRoot(game.folder / "content");
    PlayerPrefsHandler::SetCurrentMode(0);
    PlayerPrefsHandler::SetCurrentLevel(0);
    PlayerPrefsHandler::SetBool("StartingCutScene", true);  // the one-time start cut scene is not the level's
    game.gamePlayLoaded = false;
    world.Scenes().LoadScene(kGamePlayScene);
    for (int i = 0; i < 600 && !game.gamePlayLoaded; ++i) world.Frame(kFrame);
    if (!game.gamePlayLoaded) Fail("the game-play scene did not load");
    Frames(world, 2);
    // The objective card's OK when the card shows (not when the level went back to the menu or plays
    // its own start cut scene first).
    GamePlayManager* manager = GamePlayManager::Instance();
    GamePlayUIManager* ui = manager ? manager->uiManager.Get() : nullptr;
    if (ui && ui->objectiveScreen && ui->objectiveScreen->ActiveInHierarchy()) ui->OkBtnClicked();
    Frames(world, 120);
    Analytics::Reset();  // design and progression events would pile up over a run
    return 0;
}
