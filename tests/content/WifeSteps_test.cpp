// The wife as the game builds her (prefabs/wife.json): her walking and running clips put her feet down
// with a sound, so a player hears her coming before he sees her.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/setup/Engine.h"
#include "game/GameTypes.h"
#include "game/wife/WifeAI.h"

namespace tiptoe {
namespace {

TEST(WifeStepsTest, WalkingAndRunningSoundHerSteps) {
    RegisterAllTypes(TypeRegistry::Global());
    for (const char* gait : {"Walk", "Run"}) {
        SCOPED_TRACE(gait);
        World world;
        EngineSubsystems engine;
        std::string error;
        ASSERT_TRUE(InstallEngine(world, EngineSetup{}, engine, error)) << error;
        auto prefab = world.Scenes().Prefabs().Load("prefabs/wife.json", error);
        ASSERT_TRUE(prefab) << error;
        GameObject* wife = world.Instantiate(*prefab);
        // Her mind stays out of it: only the clip's feet are heard.
        wife->GetComponent<WifeAI>()->SetEnabled(false);
        auto* steps = wife->GetComponent<AudioSource>();
        ASSERT_NE(steps, nullptr);
        world.Frame(1.0f / 60.0f);
        // Standing, she makes no sound.
        for (int i = 0; i < 60; ++i) {
            world.Frame(1.0f / 60.0f);
            EXPECT_FALSE(steps->IsPlaying());
        }
        wife->GetComponent<Animator>()->SetTrigger(gait);
        // Each step plays the sound again at a pitch of its own: count the steps by the pitch changing.
        int starts = 0;
        float pitch = steps->pitch;
        for (int i = 0; i < 120; ++i) {
            world.Frame(1.0f / 60.0f);
            if (steps->pitch != pitch) {
                ++starts;
                EXPECT_TRUE(steps->IsPlaying());
            }
            pitch = steps->pitch;
        }
        // Two steps a cycle: a walk's cycle is a second, a run's 0.6 s; two seconds give three or more.
        EXPECT_GE(starts, 3);
    }
}

}  // namespace
}  // namespace tiptoe
