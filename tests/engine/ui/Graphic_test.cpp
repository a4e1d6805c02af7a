// Cross-fades of graphics follow game time or real time.
#include "UiFixture.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"

namespace tiptoe::testing {
namespace {

TEST_F(UiTest, CrossFadeFollowsGameTimeOrRealTime) {
    Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         RectObject("Fader", R"("sizeDelta": [100, 100])", kBlueImage) + "," +
         RectObject("Real", R"("sizeDelta": [100, 100])", kBlueImage) + "]}");
    auto* fader = Get<Image>("Canvas/Fader");
    auto* real = Get<Image>("Canvas/Real");
    world.GetTime().SetTimeScale(0.5f);
    fader->CrossFadeAlpha(0.0f, 1.0f, false);
    real->CrossFadeAlpha(0.0f, 1.0f, true);
    world.Step(60);  // one real second, half a game second
    EXPECT_NEAR(fader->FadeAlpha(), 0.5f, 1e-3f);
    EXPECT_NEAR(real->FadeAlpha(), 0.0f, 1e-6f);
    EXPECT_TRUE(fader->Fading());
    world.GetTime().SetTimeScale(0.0f);
    world.Step(60);
    EXPECT_NEAR(fader->FadeAlpha(), 0.5f, 1e-3f);  // held while the game is stopped
    // A new fade starts from where the old one got to, and replaces it.
    world.GetTime().SetTimeScale(1.0f);
    fader->CrossFadeAlpha(1.0f, 0.5f, false);
    EXPECT_NEAR(fader->FadeAlpha(), 0.5f, 1e-3f);
    world.Step(15);
    EXPECT_NEAR(fader->FadeAlpha(), 0.75f, 1e-3f);
    world.Step(15);
    EXPECT_EQ(fader->FadeAlpha(), 1.0f);
    EXPECT_FALSE(fader->Fading());
    // A fade of no time lands at once.
    fader->CrossFadeAlpha(0.2f, 0.0f, false);
    EXPECT_FLOAT_EQ(fader->FadeAlpha(), 0.2f);
    fader->color.a = 0.5f;
    EXPECT_FLOAT_EQ(fader->EffectiveAlpha(), 0.1f);
}

}  // namespace
}  // namespace tiptoe::testing
