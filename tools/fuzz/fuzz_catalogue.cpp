// Fuzz target: bytes as each of the game's catalogues, read by the game's own readers.
//  - the level index (LevelIndex::Read), then checked against the shipped texts catalogue;
//  - the texts catalogue (the MissionObjectives prefab, built as a scene builds it), looked up level by
//    level and checked against the shipped level index;
//  - the cross-promotion catalogue as CPManager keeps it in the data folder and reads it
//    (DeserializeJson), then the promoted game's texts it hands the panels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/GameConfig.h"
#include "game/GameTypes.h"
#include "game/level/LevelIndex.h"
#include "game/level/MissionObjectives.h"
#include "game/promo/CPManager.h"

using namespace tiptoe;

namespace {

constexpr const char* kTextsPrefab = "prefabs/mission_objectives.json";
constexpr const char* kIndex = "levels/index.json";

struct Shipped {
    std::vector<Mode> catalogue;
    LevelIndex index;
};

// A folder of the process's own: content/ for the index and the texts prefab, data/ for cp.json.
const std::filesystem::path& Folder() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("tiptoe-fuzz-catalogue-" + std::to_string(::getpid()));
        std::filesystem::remove_all(d);
        std::filesystem::create_directories(d / "content/levels");
        std::filesystem::create_directories(d / "content/prefabs");
        std::filesystem::create_directories(d / "data");
        std::atexit([] { std::filesystem::remove_all(Folder()); });
        return d;
    }();
    return dir;
}

void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

const MissionObjectives* BuildTexts(World& world, PrefabLibrary& library, std::string& error) {
    auto prefab = library.Load(kTextsPrefab, error);
    if (!prefab) return nullptr;
    GameObject* object = BuildPrefab(world, *prefab, nullptr);
    return object ? object->GetComponent<MissionObjectives>() : nullptr;
}

const Shipped& ShippedContent() {
    static const Shipped shipped = [] {
        Shipped s;
        World world;
        PrefabLibrary library(TIPTOE_CONTENT_DIR);
        std::string error;
        const MissionObjectives* texts = BuildTexts(world, library, error);
        if (!texts) std::abort();  // the shipped catalogue must read
        s.catalogue = texts->modesData;
        s.index = LevelIndex::Read(TIPTOE_CONTENT_DIR, kIndex);
        if (!s.index.Clean()) std::abort();
        return s;
    }();
    return shipped;
}

void ReadAsLevelIndex(const std::string& bytes) {
    Write(Folder() / "content" / kIndex, bytes);
    LevelIndex index = LevelIndex::Read(Folder() / "content", kIndex);
    for (const std::string& fault : index.CompareWithCatalogue(ShippedContent().catalogue)) Log::Info(fault);
    for (const IndexedMode& mode : index.modes)
        for (const IndexedLevel& level : mode.levels) Log::Info(Log::Quote(level.id) + " " + Log::Quote(level.templatePath));
}

void ReadAsTexts(const std::string& bytes) {
    Write(Folder() / "content" / kTextsPrefab, bytes);
    World world;
    PrefabLibrary library(Folder() / "content");
    std::string error;
    const MissionObjectives* texts = BuildTexts(world, library, error);
    if (!texts) return;
    for (const std::string& fault : ShippedContent().index.CompareWithCatalogue(texts->modesData)) Log::Info(fault);
    // The picker and the objective card look levels up by the saved mode and level, which may be anything.
    for (int mode : {-1, 0, 1, 2, 1 << 30})
        for (int level : {-1, 0, 9, 10, 1 << 30})
            if (const LevelData* data = texts->Find(mode, level)) Log::Info(Log::Quote(data->levelNames));
}

void ReadAsCrossPromotion(const std::string& bytes) {
    const std::filesystem::path file = Folder() / "data/cp.json";
    Write(file, bytes);
    World world;
    CPManager* service = world.CreateObject("CrossPromotion")->AddComponent<CPManager>();
    if (!service->DeserializeJson(file.string())) return;
    // What DownloadFile does with a catalogue that reads: this game's slot picks the game to promote.
    if (service->CPIndex.size() > CPManager::CP_GAME_INDEX) service->gameToPromote = service->CPIndex[CPManager::CP_GAME_INDEX];
    Log::Info(Log::Quote(service->GetBundleId()) + " " + Log::Quote(service->GetGameName()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetEcho(std::getenv("TIPTOE_FUZZ_VERBOSE") != nullptr);
    RegisterAllTypes(TypeRegistry::Global());
    Analytics::Reset();
    GameConfig::Reset();
    Folder();
    ShippedContent();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadAsLevelIndex(bytes);
    ReadAsTexts(bytes);
    ReadAsCrossPromotion(bytes);
    Analytics::Reset();  // the service's design events would pile up over a run
    return 0;
}
