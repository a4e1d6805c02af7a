// Buttons: a click is a press and a release over the button; bound calls run before listeners.
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace tiptoe::testing {
namespace {

class ButtonTest : public UiTest {
protected:
    ButtonTest() {
        Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
             RectObject("Status", R"("sizeDelta": [10, 10], "anchoredPosition": [0, 300])",
                        R"({"type": "Text", "fields": {"text": "idle", "raycastTarget": false}})") +
             "," +
             RectObject("Ok", R"("sizeDelta": [200, 100])",
                        std::string(kBlueImage) + R"(, {"type": "Button", "fields": {"onClick": [
                            {"target": "Canvas/Status", "component": "Text", "op": "SetText", "arg": "clicked"}]}})") +
             "]}");
        button = Get<Button>("Canvas/Ok");
        status = Get<Text>("Canvas/Status");
    }
    Button* button = nullptr;
    Text* status = nullptr;
};


TEST_F(ButtonTest, PressAndReleaseOverItRunsBoundCallsThenListeners) {
    std::vector<std::string> order;
    Subscription heard = button->onClick.Connect([&] { order.push_back(status->text); });
    input->InjectPointerDown(Vec2(640, 360));
    Frame();
    EXPECT_TRUE(button->Pressed());
    EXPECT_EQ(status->text, "idle");  // a click is a release, not a press
    input->InjectPointerMove(Vec2(700, 380));
    input->InjectPointerUp(Vec2(700, 380));
    Frame();
    EXPECT_FALSE(button->Pressed());
    EXPECT_EQ(status->text, "clicked");
    EXPECT_EQ(order, std::vector<std::string>{"clicked"});  // the bound call ran first
}

TEST_F(ButtonTest, ReleaseOutsideCancelsTheClick) {
    input->InjectPointerDown(Vec2(640, 360));
    input->InjectPointerUp(Vec2(1000, 100));
    Frame();
    EXPECT_EQ(status->text, "idle");
}

TEST_F(ButtonTest, AListenerGoesWithItsSubscriptionButBoundCallsStay) {
    int kept = 0, dropped = 0;
    Subscription keep = button->onClick.Connect([&] { ++kept; });
    { Subscription gone = button->onClick.Connect([&] { ++dropped; }); }
    Subscription reset = button->onClick.Connect([&] { ++dropped; });
    reset.Reset();
    EXPECT_EQ(button->onClick.ListenerCount(), 1u);
    EXPECT_TRUE(button->Press());
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(status->text, "clicked");
}

TEST_F(ButtonTest, NotInteractableIgnoresTapsAndPressAndIsTintedDisabled) {
    button->interactable = false;
    Tap(Vec2(640, 360));
    EXPECT_FALSE(button->Press());
    EXPECT_EQ(status->text, "idle");
    EXPECT_EQ(button->CurrentTint(), button->disabledColor);
    // The pointer was still caught: the game does not see a Fire1 for a mouse press on the button.
    input->QueueMouseButton(MouseButton::Left, true, Vec2(640, 360));
    Frame();
    EXPECT_FALSE(input->GetButton("Fire1"));
}

}  // namespace
}  // namespace tiptoe::testing
