// The fading panel's timing in game time, as the fail sequence uses it.
#include "game/ui/ImageFader.h"

#include <gtest/gtest.h>

#include "game/support/GamePlayScene.h"

namespace tiptoe::testing {
namespace {

using ImageFaderTest = GamePlaySceneTest;

TEST_F(ImageFaderTest, FadesInWhenActivatedAndOutOnRequestThenSwitchesOff) {
    LoadGamePlay();
    GameObject* panel = Obj("Canvas/Fader");
    auto* img = panel->GetComponent<Image>();
    ui->ShowFadingPanel();
    Run(0.05);
    EXPECT_FLOAT_EQ(img->FadeAlpha(), 0.0f) << "transparent after 0.01 s";
    Run(0.1);
    EXPECT_GT(img->FadeAlpha(), 0.0f) << "darkening from 0.1 s";
    Run(0.85);  // 1 s: most of the way to opaque when the fail sequence fades out
    float at1 = img->FadeAlpha();
    EXPECT_GT(at1, 0.8f);
    EXPECT_LT(at1, 1.0f);
    ui->HideFadingPanel(1.0f);
    Run(0.5);
    EXPECT_LT(img->FadeAlpha(), at1);
    EXPECT_TRUE(panel->ActiveSelf());
    Run(0.52);
    EXPECT_FLOAT_EQ(img->FadeAlpha(), 0.0f);
    EXPECT_FALSE(panel->ActiveSelf());

    // Opaque panel, FadeOut(0.5): transparent and off after half a second; the pause holds it.
    ui->ShowFadingPanel();
    Run(3.0);
    EXPECT_FLOAT_EQ(img->FadeAlpha(), 1.0f);
    panel->SendMessage("FadeOut", Arg(0.5f));  // as a scene hook calls it
    world.GetTime().SetTimeScale(0.0f);
    for (int i = 0; i < 120; ++i) world.Frame(kFrame);
    EXPECT_TRUE(panel->ActiveSelf());
    world.GetTime().SetTimeScale(1.0f);
    Run(0.52);
    EXPECT_FALSE(panel->ActiveSelf());
}

}  // namespace
}  // namespace tiptoe::testing
