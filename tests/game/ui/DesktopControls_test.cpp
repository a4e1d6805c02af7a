/*
 * Drives the player room with keys and mouse and checks that they reach the same buttons, item
 * slots and player states as the on-screen controls. Input is set or queued first and acts when
 * the world steps, so each check follows at least one step. The pointer is expected to be captured
 * during play and released when a panel, a video or the end of the level needs it. Controls listed
 * as touch-only stay hidden until a touch arrives.
 */
#include "game/ui/DesktopControls.h"

#include "engine/platform/LocalAdNetwork.h"
#include "tests/game/support/PlayerRoom.h"

namespace tiptoe::testing {
namespace {

class DesktopControlsTest : public PlayerRoomTest {
protected:
    void SetUp() override {
        Load(R"(,{"name": "Desktop", "components": [{"type": "DesktopControls", "fields": {
                   "touchOnly": ["Canvas/Stick"]}}]})");
        // Puts the level into play, without which the pointer would not be captured; the last step
        // lets the component act on that state before a test starts.
        manager->SetGameToPlay(0);
        Place({0, 1, 5}, {0, 0, -1});
        Steps(1);
    }
    // One step with the key down and one with it up make each call a separate press, so calling it
    // twice with Escape pauses and then resumes.
    void Key(KeyCode key) {
        input.SetKey(key, true);
        Steps(1);
        input.SetKey(key, false);
        Steps(1);
    }
};

TEST_F(DesktopControlsTest, KeysWorkTheContextButtonsTheSlotsAndSprint) {
    PutInView("Kettle", 1.5f);
    Steps(2);
    Key(KeyCode::E);
    // Gives the pick-up time to finish before the next item is put in view.
    Seconds(0.8f);
    PutInView("Cup", 1.5f);
    Steps(2);
    input.QueueMouseButton(MouseButton::Left, true, {640, 360});
    Steps(1);
    input.QueueMouseButton(MouseButton::Left, false, {640, 360});
    Seconds(0.8f);
    EXPECT_EQ(Carried(), (std::vector<std::string>{"Kettle", "Cup"})) << "E and a left click pick up";
    EXPECT_FALSE(player->IsCrouched()) << "a left click is no crouch";

    // Kettle was picked up first and so sits at index 0. Key 1 selects it, and Q then drops it and
    // leaves Cup.
    Key(KeyCode::Alpha1);
    EXPECT_EQ(player->ItemIndex(), 0);
    EXPECT_EQ(VisibleItemButtons(), std::vector<std::string>{"Item1"});
    Key(KeyCode::Q);
    EXPECT_EQ(Carried(), std::vector<std::string>{"Cup"}) << "Q drops the selected item";

    input.SetKey(KeyCode::LeftShift, true);
    Steps(1);
    EXPECT_TRUE(player->enableSprint);
    input.SetKey(KeyCode::LeftShift, false);
    Steps(1);
    EXPECT_FALSE(player->enableSprint);

    // F uses the action point in view (the stove, 25° down).
    Place({-2, 1, -2}, {0, 0, -1});
    input.SetAxis("Mouse Y", -12.5f);
    Steps(1);
    input.ClearAxis("Mouse Y");
    Steps(1);
    Key(KeyCode::F);
    EXPECT_EQ(RoomNotes::lines.back(), "stove used");
}

TEST_F(DesktopControlsTest, ThePointerIsCapturedOnlyWhilePlayingAndEscPausesAndResumes) {
    EXPECT_TRUE(input.CursorLocked());
    Key(KeyCode::Escape);
    EXPECT_TRUE(Active("Canvas/Pause"));
    EXPECT_FALSE(input.CursorLocked()) << "released over the pause screen";
    EXPECT_EQ(world.GetTime().TimeScale(), 0.0f);
    Key(KeyCode::Escape);
    EXPECT_FALSE(Active("Canvas/Pause"));
    EXPECT_EQ(world.GetTime().TimeScale(), 1.0f);
    Steps(1);
    EXPECT_TRUE(input.CursorLocked());

    // Any panel over the play releases it too.
    Obj("Canvas/Pause")->SetActive(true);
    // The panel is switched on directly, without going through pause, so the release must follow
    // the panel itself and not a stopped clock.
    Steps(1);
    EXPECT_FALSE(input.CursorLocked());
    Obj("Canvas/Pause")->SetActive(false);
    manager->SetGameToPlay(3);
    Steps(1);
    EXPECT_FALSE(input.CursorLocked()) << "the level is over";
}

// The distraction's video button sits where the captured pointer cannot click it: V presses it, and
// the video it brings releases the pointer for its close button and holds the play keys.
TEST_F(DesktopControlsTest, VPressesTheDistractionButtonAndAVideoReleasesThePointer) {
    GameObject* distract = world.Find("Canvas")->CreateChild("Distract");
    Subscription pressed =
        distract->AddComponent<Button>()->onClick.Connect([] { RoomNotes::lines.push_back("distract"); });
    ui->videoBtnToDistractWife = distract;
    // Clears earlier notes so that the exact list and the count of 1 below measure V alone.
    RoomNotes::lines.clear();
    Key(KeyCode::V);
    EXPECT_EQ(RoomNotes::lines, std::vector<std::string>{"distract"});
    distract->SetActive(false);
    Key(KeyCode::V);
    EXPECT_EQ(RoomNotes::lines.size(), 1u) << "a hidden button is not pressed";

    LocalAdNetwork& network = LocalAdNetwork::Of(world);
    network.InitializePlacements("game", false);
    network.Advance(1.1f);  // the video has loaded (1 s by default)
    network.Show(LocalAdNetwork::Placement, [](AdShowResult) {});
    ASSERT_TRUE(network.Showing().has_value());
    Steps(1);
    EXPECT_FALSE(input.CursorLocked()) << "the video's close button needs the pointer";
    PutInView("Kettle", 1.5f);
    Steps(2);
    Key(KeyCode::E);
    Seconds(0.8f);
    // The same key and wait pick the kettle up in the first test, so the empty hands here are the
    // video's doing.
    EXPECT_TRUE(Carried().empty()) << "E does nothing behind the video";
    network.Close();
    Steps(1);
    EXPECT_TRUE(input.CursorLocked());
}

TEST_F(DesktopControlsTest, TouchControlsStayHiddenUntilATouchArrives) {
    EXPECT_FALSE(Active("Canvas/Stick"));
    input.QueueMouseButton(MouseButton::Left, true, {100, 100});
    Steps(1);
    EXPECT_FALSE(Active("Canvas/Stick")) << "a mouse is no touch";
    input.InjectPointerDown({100, 600}, 3);
    input.InjectPointerUp({100, 600}, 3);
    Steps(2);
    // The finger is already up again: one touch is enough to bring the stick out, and it stays.
    EXPECT_TRUE(Active("Canvas/Stick"));
}

}  // namespace
}  // namespace tiptoe::testing
