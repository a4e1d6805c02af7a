// Control hints in the test room: each action's first chance names its control for the device used last,
// once per attempt, until the action is taken or the hint's time is up.
#include "game/ui/ControlHints.h"

#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "tests/game/support/PlayerRoom.h"

namespace tiptoe::testing {
namespace {

// The fragment opens with a comma because it continues the room's own list of objects. HintBox
// starts inactive, so Shown() reads as empty until ControlHints brings the box up. The 3 in
// hintSeconds is what the timing test below counts against.
const char* kHints = R"(,
  {"name": "Hints", "components": [{"type": "ControlHints", "fields": {"hintBox": "HintBox", "hintSeconds": 3}}]},
  {"name": "HintBox", "active": false, "children": [{"name": "Label", "components": [{"type": "Text"}]}]})";

class ControlHintsTest : public PlayerRoomTest {
protected:
    // Flag and pointer belong to the loaded scene. A test that calls Load again has to set
    // gameStartFlag again, and fetch hints again before using the pointer.
    void SetUp() override {
        Load(kHints);
        hints = Obj("Hints")->GetComponent<ControlHints>();
        manager->gameStartFlag = true;  // playing, as after the objective's OK
    }

    /// The player touches a device in a way that moves and presses nothing in the room.
    void Use(InputDevice device) {
        // Press and release are both queued before the single step below, so no button or finger
        // stays down into the rest of the test.
        switch (device) {
            case InputDevice::KeyboardMouse:
                input.QueueMouseMotion({600, 300}, {2, 0});
                break;
            case InputDevice::Gamepad:
                input.QueueGamepadButton(GamepadButton::Back, true);
                input.QueueGamepadButton(GamepadButton::Back, false);
                break;
            case InputDevice::Touch:
                input.QueueTouch(7, PointerEvent::Phase::Down, {1270, 10});
                input.QueueTouch(7, PointerEvent::Phase::Up, {1270, 10});
                break;
        }
        Steps(1);
    }
    /// What the box shows ("" while hidden).
    std::string Shown() {
        // The active state is checked first, so text still standing in the label of a hidden box
        // does not count as shown.
        if (!Active("HintBox")) return "";
        return Obj("HintBox/Label")->GetComponent<Text>()->GetText();
    }
    // The look axis is held for one step only and then cleared; left set, it would go on turning
    // the view in later steps. The last step runs with the view already turned, so the stove's
    // action can be offered.
    void LookDownAtTheStove() {
        Place({-2, 1, -2}, {0, 0, -1});
        input.SetAxis("Mouse Y", -12.5f);
        Steps(1);
        input.ClearAxis("Mouse Y");
        Steps(1);
    }

    ControlHints* hints = nullptr;
};

// Runs pick up, drop and use in the order a player meets them. Each hint has to leave before the
// next chance comes, so an empty box is checked between them.
TEST_F(ControlHintsTest, EachFirstChanceNamesTheControlOfTheDeviceInUseAndGoesWhenTaken) {
    struct Case {
        InputDevice device;
        const char* pickUp;
        const char* drop;
        const char* use;
    };
    const Case cases[] = {
        {InputDevice::KeyboardMouse, "Press E or click to pick it up", "Press Q to drop the item", "Press F to use it"},
        {InputDevice::Gamepad, "Press Y to pick it up", "Press the left shoulder button to drop the item",
         "Press the right shoulder button to use it"},
        {InputDevice::Touch, "Tap the blue button to pick it up", "Tap the blue button to drop the item",
         "Tap the green button to use it"},
    };
    // Loading afresh starts a new attempt. Without it the second device would get no hints at all,
    // since the first pass has used up each one.
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.device));
        Load(kHints);
        manager->gameStartFlag = true;
        Use(c.device);
        EXPECT_EQ(Shown(), "") << "nothing is possible yet";

        PutInView("Kettle", 1.5f);
        Steps(2);
        EXPECT_EQ(Shown(), c.pickUp);
        // The button is pressed directly, not through the device, so the hint must react to the
        // action itself and not to the key it names.
        ButtonAt("Canvas/PickDrop")->Press();
        Steps(1);
        EXPECT_EQ(Shown(), "") << "picking it takes the hint away at once";

        // Once it is in the hand the button drops it: that is the next first chance.
        Seconds(0.8f);
        EXPECT_EQ(Shown(), c.drop);
        ButtonAt("Canvas/PickDrop")->Press();
        Steps(1);
        EXPECT_EQ(Shown(), "");

        LookDownAtTheStove();
        EXPECT_EQ(Shown(), c.use);
        ButtonAt("Canvas/Action")->Press();
        Steps(1);
        EXPECT_EQ(Shown(), "") << "the point's own hook tells it was used, whatever pressed the button";

        // Every hint has had its turn: the next item in view offers no hint.
        PutInView("Cup", 1.5f);
        Steps(2);
        // The active button proves that the cup can be picked up, so the empty box below means a
        // spent hint and not a missing chance.
        ASSERT_TRUE(Active("Canvas/PickDrop"));
        EXPECT_EQ(Shown(), "");
    }
}

TEST_F(ControlHintsTest, AnActionVolumeIsHintedOnlyWhileHeStandsInIt) {
    // The volume is 2 units wide around (8, 1, 6), and Place later puts the player at that very
    // point. The 0.2 s delay lets the test look between the press and the action: at 0.1 s the
    // hint still stands, at 0.3 s the note is written and the hint is gone.
    Load(std::string(kHints) + R"(,
  {"name": "Door", "position": [8, 1, 6], "components": [
     {"type": "BoxCollider", "fields": {"size": [2, 2, 2], "isTrigger": true}},
     {"type": "GenericAction", "fields": {"layersToDetect": 4, "onDoActionDelay": 0.2,
        "onDoingAction": [{"target": "Notes", "op": "Note", "arg": "door used"}]}}]})");
    hints = Obj("Hints")->GetComponent<ControlHints>();
    manager->gameStartFlag = true;
    Use(InputDevice::Gamepad);
    Steps(2);
    ASSERT_TRUE(Active("Canvas/Action")) << "the volume binds the button when the level starts";
    EXPECT_EQ(Shown(), "") << "but he is nowhere near it";
    Place({8, 1, 6}, {0, 0, -1});
    Steps(2);
    EXPECT_EQ(Shown(), "Press the right shoulder button to use it");
    ButtonAt("Canvas/Action")->Press();
    Seconds(0.1f);
    EXPECT_EQ(Shown(), "Press the right shoulder button to use it") << "the action is still on its way";
    Seconds(0.2f);
    EXPECT_EQ(RoomNotes::lines, std::vector<std::string>{"door used"});
    EXPECT_EQ(Shown(), "");
}

TEST_F(ControlHintsTest, AHintNotTakenGoesAfterItsTimeAndFollowsADeviceChange) {
    Use(InputDevice::KeyboardMouse);
    PutInView("Kettle", 1.5f);
    Steps(2);
    EXPECT_EQ(Shown(), "Press E or click to pick it up");
    Use(InputDevice::Gamepad);
    EXPECT_EQ(Shown(), "Press Y to pick it up");
    // The few steps so far plus 2.8 s stay under the 3 s limit, and the next 0.3 s goes past it.
    Seconds(2.8f);
    EXPECT_EQ(Shown(), "Press Y to pick it up");
    Seconds(0.3f);
    EXPECT_EQ(Shown(), "") << "3 s, and it has gone although he never picked the kettle";
    EXPECT_EQ(hints->CurrentHint(), "");
    // The kettle is still in view, so the chance to pick it up remains; only the once-per-attempt
    // rule keeps the box hidden.
    Seconds(1.0f);
    EXPECT_EQ(Shown(), "") << "a hint shows once per attempt";

    // The box is the notification box too: a level's message that took it over stays when the hint goes.
    Use(InputDevice::Touch);
    hints->ShowHint("jump");
    Steps(1);
    EXPECT_EQ(Shown(), "Tap Jump to jump");
    // Writes over the label while the jump hint is up. After 3.1 s the hint's time has run out,
    // yet box and text must stay, so hiding has to depend on the label still holding the hint's
    // own text.
    Obj("HintBox/Label")->GetComponent<Text>()->SetText("She hears the kettle!");
    Seconds(3.1f);
    EXPECT_EQ(Shown(), "She hears the kettle!");
}

TEST_F(ControlHintsTest, ALevelAsksForBodyHintsAndTheyWaitForTheBox) {
    Use(InputDevice::KeyboardMouse);
    PutInView("Kettle", 1.5f);
    Steps(2);
    ASSERT_EQ(hints->CurrentHint(), "pickUp");
    // A trigger asks for the crouch hint while the pick-up hint is up: it comes once that one goes.
    hints->ShowHint("crouch");
    Steps(1);
    EXPECT_EQ(hints->CurrentHint(), "pickUp");
    // Taking the kettle ends the pick-up hint and frees the box; the crouch request made earlier
    // was kept, not dropped, and gets its turn within two steps.
    ButtonAt("Canvas/PickDrop")->Press();
    Steps(2);
    EXPECT_EQ(Shown(), "Hold C or Ctrl to crouch");
    input.PressButton("Fire1");
    Steps(2);
    input.ReleaseButton("Fire1");
    EXPECT_EQ(Shown(), "") << "crouching takes it away";
    // Asked again later, it has been shown already.
    hints->ShowHint("crouch");
    Seconds(1.0f);
    // Only crouch is ruled out, not every hint: the kettle has been in hand for over 0.8 s by now,
    // so the drop hint may be up.
    EXPECT_NE(hints->CurrentHint(), "crouch");

    LogCapture log;
    hints->ShowHint("dance");
    EXPECT_TRUE(log.Contains("ControlHints on 'Hints': ShowHint(\"dance\") names no hint")) << log.Text();
}

TEST_F(ControlHintsTest, ChoosingAnItemIsHintedOnlyWhereTheDeviceCanChoose) {
    for (InputDevice device : {InputDevice::Gamepad, InputDevice::Touch}) {
        SCOPED_TRACE(static_cast<int>(device));
        // With select as the only listed hint, picking up the two items cannot bring a pick-up or
        // drop hint into the box and blur the check.
        Load(R"(,
  {"name": "Hints", "components": [{"type": "ControlHints", "fields": {"hintBox": "HintBox", "hints": ["select"]}}]},
  {"name": "HintBox", "active": false, "children": [{"name": "Label", "components": [{"type": "Text"}]}]})");
        manager->gameStartFlag = true;
        hints = Obj("Hints")->GetComponent<ControlHints>();
        Use(device);
        PickUp("Kettle");
        EXPECT_EQ(Shown(), "") << "one item: nothing to choose";
        PickUp("Cup");
        EXPECT_EQ(Shown(), device == InputDevice::Touch ? "Tap an item's slot to choose it" : "");
        if (device == InputDevice::Touch) {
            // Selects through the player and not by a tap on the slot; the hint goes because an
            // item was chosen, however that happened.
            player->SelectItemInInventory(0);
            Steps(1);
            EXPECT_EQ(Shown(), "");
        }
    }
}

TEST_F(ControlHintsTest, PanelsAndCutScenesTakeTheHintAwayAndUnknownNamesAreReported) {
    Use(InputDevice::KeyboardMouse);
    PutInView("Kettle", 1.5f);
    Steps(2);
    ASSERT_NE(Shown(), "");
    // Sets the flag directly, with the kettle still in view, so it is the end of play that removes
    // the hint and not a lost chance.
    manager->gameCompleteFlag = true;
    Steps(1);
    EXPECT_EQ(Shown(), "");

    LogCapture log;
    // The capture starts before Load because the unknown name is reported while the scene comes
    // up.
    Load(R"(,
  {"name": "Hints", "components": [{"type": "ControlHints", "fields": {"hints": ["pickUp", "wave"]}}]})");
    EXPECT_TRUE(log.Contains("ControlHints on 'Hints': hints lists 'wave'")) << log.Text();
}

}  // namespace
}  // namespace tiptoe::testing
