// Every scene type the engine modules and the game register loads in the real executable, headless:
// a module that the app leaves out of its set-up fails here at once ("unknown component type").
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "RunTiptoe.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Builtins.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/InputSystem.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/UiSystem.h"
#include "game/GameTypes.h"

namespace tiptoe {
namespace {

TEST(EveryTypeTest, ASceneWithOneComponentOfEveryRegisteredTypeLoadsInTheExecutable) {
    // Each module's own registration, called here one by one rather than through the app's set-up.
    TypeRegistry expected;
    RegisterCoreTypes(expected);
    RegisterPhysicsTypes(expected);
    RegisterNavTypes(expected);
    RegisterAnimTypes(expected);
    RegisterRenderTypes(expected);
    RegisterUiTypes(expected);
    RegisterInputTypes(expected);
    RegisterAudioTypes(expected);
    RegisterGameTypes(expected);

    nlohmann::json objects = nlohmann::json::array();
    std::string last;
    for (const std::string& name : expected.Names()) {
        const TypeInfo* type = expected.Find(name);
        if (!type || type->isObject || !type->create) continue;  // abstract bases are not placed
        // Inactive: the point is that every type loads; awake, the game's own would change the scene.
        objects.push_back({{"name", "With" + name}, {"active", false}, {"components", {{{"type", name}}}}});
        last = "With" + name;
    }
    ASSERT_GT(objects.size(), 40u) << "the modules registered fewer types than they have";

    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tiptoe-every-type-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::ofstream(dir / "every.json") << nlohmann::json{{"name", "every-type"}, {"objects", objects}}.dump(1);
    std::ofstream(dir / "every.tts") << "#! --scene-file every.json\nframes 2\nexpect exists " + last + " true\n";

    RunResult run = RunTiptoe({"--headless", "--data-dir", (dir / "data").string(), "--script", (dir / "every.tts").string()});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("unknown component type"), std::string::npos) << run.output;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tiptoe
