// Sliders follow the finger and report only changes.
#include "UiFixture.h"

#include "engine/core/Signal.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

namespace tiptoe::testing {
namespace {

// The track is 400 pixels wide from x 440, so a press at 540 is a quarter of the way along and
// gives 2.5 on the 0 to 10 range.
TEST_F(UiTest, SliderFollowsTheDragAndReportsOnlyChanges) {
    Load(
        R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
        RectObject("Volume", R"("sizeDelta": [400, 40])",
                   std::string(kBlueImage) + R"(, {"type": "Slider", "fields": {"minValue": 0, "maxValue": 10,
                        "value": 5, "fillRect": "Canvas/Volume/Fill"}})",
                   RectObject("Fill", R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])")) +
        "]}");
    auto* slider = Get<Slider>("Canvas/Volume");
    std::vector<float> reported;
    // The callback writes to reported, which is declared first and so outlives the subscription.
    Subscription listening = slider->ValueChanged().Connect([&](float v) { reported.push_back(v); });
    EXPECT_EQ(slider->Value(), 5.0f);
    // The scene gives the fill a right anchor of 1; the slider has moved it to 5 / 10.
    EXPECT_FLOAT_EQ(Get<RectTransform>("Canvas/Volume/Fill")->anchorMax.x, 0.5f);
    // The slider spans x 440..840 on the screen.
    input->InjectPointerDown(Vec2(540, 360));
    input->InjectPointerMove(Vec2(2000, 360));  // past the end: held at the maximum
    Frame();
    // Press and move arrive in one frame, yet each is reported, in order.
    EXPECT_EQ(reported, (std::vector<float>{2.5f, 10.0f}));
    EXPECT_FLOAT_EQ(Get<RectTransform>("Canvas/Volume/Fill")->anchorMax.x, 1.0f);
    input->InjectPointerMove(Vec2(2100, 360));
    input->InjectPointerUp(Vec2(2100, 360));
    Frame();
    EXPECT_EQ(reported.size(), 2u);  // no change, no report
    slider->wholeNumbers = true;
    slider->SetValue(3.4f);
    EXPECT_EQ(slider->Value(), 3.0f);
    slider->SetValueWithoutNotify(7.0f);
    // The last report is still the rounded 3 from SetValue, so setting 7 called no listener.
    EXPECT_EQ(reported.back(), 3.0f);
}

}  // namespace
}  // namespace tiptoe::testing
