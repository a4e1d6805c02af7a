// Placed sounds: louder near the listener, silent beyond their range, heard from their side; an unplaced
// sound is the same everywhere.
#include "engine/audio/Spatial.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"

namespace tiptoe {
namespace {

// Checks how distance and direction become loudness and left-right balance, first on the bare
// functions and then through a silent world. Between the near and far range gain falls in a
// straight line: with 2 and 16, a sound 9 away gets 1 - 7/14 = 0.5. Blend mixes that with an
// unplaced sound of gain 1 and pan 0, so half blend beyond the range gives gain 0.5 and half the
// pan.
TEST(SpatialTest, GainFallsWithDistanceAndPanFollowsTheSide) {
    const Vec3 ears{0, 0, 0}, right{1, 0, 0};
    struct Case {
        const char* what;
        Vec3 at;
        float blend, gain, pan;
    };
    const Case cases[] = {
        {"within the near range", {0, 0, -1}, 1, 1.0f, 0.0f},
        {"halfway out", {0, 0, -9}, 1, 0.5f, 0.0f},
        {"beyond the range", {0, 0, -20}, 1, 0.0f, 0.0f},
        {"on the right", {4, 0, 0}, 1, 1.0f - 2.0f / 14.0f, 1.0f},
        {"on the left", {-4, 0, 0}, 1, 1.0f - 2.0f / 14.0f, -1.0f},
        {"unplaced, far", {0, 0, -20}, 0, 1.0f, 0.0f},
        {"half placed, far", {-20, 0, 0}, 0.5f, 0.5f, -0.5f},
    };
    for (const Case& c : cases) {
        SpatialMix m = Spatialize(ears, right, c.at, c.blend, 2.0f, 16.0f);
        EXPECT_NEAR(m.gain, c.gain, 1e-4) << c.what;
        EXPECT_NEAR(m.pan, c.pan, 1e-4) << c.what;
    }
    int l = 0, r = 0;
    PanVolumes(1.0f, l, r);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 255);
    // A centred sound keeps both sides at the full 255; panning only turns the far side down.
    PanVolumes(0.0f, l, r);
    EXPECT_EQ(l, 255);
    EXPECT_EQ(r, 255);
}

TEST(SpatialTest, AFootstepComingCloserGetsLouderAtTheListener) {
    RegisterAudioTypes(TypeRegistry::Global());
    World world;
    AudioSystem& audio = InstallAudio(world, false);
    GameObject* head = world.CreateObject("Head");
    head->AddComponent<AudioListener>();
    head->GetTransform().SetEulerAngles({0, 90, 0});  // facing -X: her right is -Z
    GameObject* wife = world.CreateObject("Wife");
    auto* steps = wife->AddComponent<AudioSource>();
    steps->playOnAwake = false;
    steps->spatialBlend = 1.0f;
    steps->minDistance = 1.0f;
    steps->maxDistance = 11.0f;
    // Starting below zero lets the first position pass: at 12 away it is beyond the range of 11
    // and its loudness is 0. The next ones give 0.2, 0.5 and 0.8.
    float last = -1.0f;
    for (float z : {-12.0f, -9.0f, -6.0f, -3.0f}) {
        wife->GetTransform().SetPosition({0, 0, z});
        // No frame runs after the move, so loudness and pan must come from the positions at the
        // time of the call.
        const float loud = audio.Loudness(*steps);
        EXPECT_GT(loud, last) << "at z " << z;
        last = loud;
        EXPECT_NEAR(audio.Pan(*steps), 1.0f, 1e-4) << "she is on his right";
    }
    EXPECT_NEAR(audio.Loudness(*steps), 1.0f - 2.0f / 10.0f, 1e-4);
    steps->mute = true;
    EXPECT_EQ(audio.Loudness(*steps), 0.0f);
}

}  // namespace
}  // namespace tiptoe
