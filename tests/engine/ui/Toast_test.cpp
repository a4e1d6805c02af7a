// The toast shows in real time, and a new message restarts it.
#include "UiFixture.h"

#include "engine/ui/Toast.h"

namespace tiptoe::testing {
namespace {

TEST_F(UiTest, ToastShowsInRealTimeAndANewMessageRestartsIt) {
    world.GetTime().SetTimeScale(0.0f);  // a paused game still shows it and takes it away
    Toast::Show(world, "Video ad not available at this time");
    EXPECT_EQ(Toast::Current(world), "Video ad not available at this time");
    world.Step(90);
    Toast::Show(world, "Again");
    world.Step(90);  // 1.5 s after the second message
    EXPECT_EQ(Toast::Current(world), "Again");
    world.Step(60);
    EXPECT_EQ(Toast::Current(world), "");
    // Shown near the bottom, centred.
    Toast::Show(world, "Back");
    Vec2 c = ui->ScreenCenter(*world.Find("Toast/Panel"));
    EXPECT_NEAR(c.x, 640, 1e-3f);
    EXPECT_GT(c.y, 600);
    EXPECT_EQ(world.FindObjectsOfType<Toast>(true).size(), 1u);
}

}  // namespace
}  // namespace tiptoe::testing
