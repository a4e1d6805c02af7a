// The shipped level index: it reads clean, agrees with the texts catalogue, and every template it names
// builds in the game-play scene with a level script on its root and sets its prefabs' components
// through overrides.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/setup/Engine.h"
#include "game/GameTypes.h"
#include "game/level/GamePlayManager.h"
#include "game/level/LevelBasedParams.h"
#include "game/level/LevelIndex.h"
#include "game/level/MissionObjectives.h"

namespace tiptoe {
namespace {

TEST(LevelsTest, TheIndexAgreesWithTheCatalogueAndEveryTemplateBuilds) {
    // Must come before the scene loads, since scene files name their components by registered
    // type.
    RegisterAllTypes(TypeRegistry::Global());
    World world;
    EngineSubsystems engine;
    std::string error;
    ASSERT_TRUE(InstallEngine(world, EngineSetup{}, engine, error)) << error;
    // Has to exist before the scene loads, or complaints logged during loading would be missed.
    LogCapture log;
    std::vector<std::string> errors;
    ASSERT_TRUE(world.Scenes().LoadFileNow(world.Scenes().ContentRoot() / "scenes/gameplay.json", errors))
        << (errors.empty() ? "" : errors.front());
    // Any logged line that mentions the index file counts as a complaint.
    EXPECT_FALSE(log.Contains("index.json")) << log.Text();

    // Read a second time, apart from the scene, to have something to hold the manager's own lists
    // against.
    LevelIndex index = LevelIndex::Read(world.Scenes().ContentRoot(), "levels/index.json");
    EXPECT_TRUE(index.Clean()) << ::testing::PrintToString(index.errors);
    GamePlayManager* manager = GamePlayManager::Instance();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->levelsData, nullptr);
    // Comparing with an empty list makes gtest print each disagreement when there are any.
    EXPECT_EQ(index.CompareWithCatalogue(manager->levelsData->modesData), std::vector<std::string>{});
    // The sizes are asserted, here and for each mode, because the loops use the index's positions
    // to reach into the manager's lists.
    ASSERT_EQ(manager->modes.size(), index.modes.size());
    for (size_t m = 0; m < index.modes.size(); ++m) {
        ASSERT_EQ(manager->modes[m].levels.size(), index.modes[m].levels.size());
        for (size_t l = 0; l < index.modes[m].levels.size(); ++l) {
            SCOPED_TRACE(index.modes[m].levels[l].id);
            const PrefabRef& tpl = manager->modes[m].levels[l];
            ASSERT_TRUE(tpl);
            // The same position must name the same template, so a swapped pair of levels fails
            // even though the counts agree.
            EXPECT_EQ(tpl.asset->Path(), index.modes[m].levels[l].templatePath);
            GameObject* copy = world.Instantiate(*tpl.asset);
            ASSERT_NE(copy, nullptr);
            EXPECT_NE(copy->GetComponent<LevelBasedParams>(), nullptr);
            world.Destroy(copy);
            // One frame passes before the next template is built, so the copies are not all
            // created and destroyed within a single frame.
            world.Frame(1.0 / 60);
        }
    }
}

// A prefab instance that lists a component its prefab already has gets a second one, and the game finds
// the prefab's (an item's CurveMovement without the level's OnComplete): a level sets the prefab's own
// component through "overrides".
TEST(LevelsTest, NoTemplateAddsAComponentItsPrefabAlreadyHas) {
    // No engine is installed: the templates are only read as JSON, and nothing is instantiated.
    World world;
    LevelIndex index = LevelIndex::Read(world.Scenes().ContentRoot(), "levels/index.json");
    std::set<std::string> seen;
    for (const IndexedMode& mode : index.modes)
        for (const IndexedLevel& level : mode.levels) {
            // Levels may share a template, which is then walked once. An empty path is passed over
            // here; the test above is the one that demands a template for each level.
            if (level.templatePath.empty() || !seen.insert(level.templatePath).second) continue;
            SCOPED_TRACE(level.templatePath);
            std::string error;
            auto tpl = world.Scenes().Prefabs().Load(level.templatePath, error);
            ASSERT_TRUE(tpl) << error;
            // A std::function, because the lambda calls itself by name. An ASSERT inside leaves
            // only the current call: that object's children are skipped, while its siblings are
            // still walked.
            std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& o,
                                                                                     const std::string& path) {
                // Builds the place shown on failure: a child "Key" of a root "Level" reads
                // "/Level/Key", and a nameless object shows as "?".
                const std::string here = path + "/" + o.value("name", std::string("?"));
                if (o.contains("prefab") && o.contains("components")) {
                    auto prefab = world.Scenes().Prefabs().Load(o["prefab"].get<std::string>(), error);
                    ASSERT_TRUE(prefab) << error;
                    std::set<std::string> own;
                    // Only the components on the prefab's root matter, since the instance's own
                    // list lands on that same object.
                    for (const auto& c : prefab->Object().value("components", nlohmann::json::array()))
                        own.insert(c.value("type", ""));
                    // Values under "overrides" are not looked at, so changing a prefab's component
                    // that way passes, while listing its type again gives a count of 1 and fails.
                    for (const auto& c : o["components"])
                        EXPECT_EQ(own.count(c.value("type", "")), 0u)
                            << here << " adds a second " << c.value("type", "") << " to " << o["prefab"];
                }
                // Instances can sit at any depth, so children are walked whether or not this
                // object is an instance itself.
                for (const auto& child : o.value("children", nlohmann::json::array())) walk(child, here);
            };
            walk(tpl->Object(), "");
        }
}

}  // namespace
}  // namespace tiptoe
