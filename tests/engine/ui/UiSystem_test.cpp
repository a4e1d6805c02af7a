// Hit testing: which graphic a finger lands on, through canvases, groups and raycast targets.
#include "UiFixture.h"

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tiptoe::testing {
namespace {

class HitTest : public UiTest {
protected:
    HitTest() {
        // Two overlapping buttons (the later one on top), a label that lets pointers through, a blocking
        // panel under a group that does not block, and a second canvas above everything on the right.
        auto button = [](const char* name, const char* pos) {
            return RectObject(name,
                              std::string(R"("anchoredPosition": )") + pos + R"(, "sizeDelta": [200, 100])",
                              std::string(kBlueImage) + R"(, {"type": "Button"})");
        };
        Load(
            R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
            button("Under", "[0, 0]") + "," + button("Over", "[100, 0]") + "," +
            RectObject("Label", R"("anchoredPosition": [-300, 0], "sizeDelta": [200, 100])",
                       R"({"type": "Text", "fields": {"text": "x", "raycastTarget": false}})") +
            "," +
            RectObject("Group", R"("anchoredPosition": [0, -250], "sizeDelta": [400, 100])",
                       R"({"type": "CanvasGroup", "fields": {"blocksRaycasts": false}})",
                       RectObject("Panel", R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])",
                                  kBlueImage)) +
            "]}," +
            R"({"name": "Top", "components": [{"type": "Canvas", "fields": {"sortingOrder": 5}}], "children": [)" +
            RectObject(
                "Cover",
                R"("anchorMin": [1, 0], "anchorMax": [1, 1], "pivot": [1, 0.5], "sizeDelta": [100, 0])",
                kBlueImage) +
            "]}");
    }
    std::string HitName(Vec2 at) {
        UiSystem::Hit h = ui->Raycast(at);
        return h.graphic ? h.graphic->Object().Name() : "";
    }
};


TEST_F(HitTest, TopmostCatchingGraphicWins) {
    struct Case {
        Vec2 at;
        const char* hit;
    };
    const Case cases[] = {
        {{600, 360}, "Under"},   // only the lower button is here
        {{700, 360}, "Over"},    // both: the later sibling is drawn on top
        {{340, 360}, ""},        // the label does not catch pointers
        {{640, 610}, ""},        // its group lets pointers through
        {{1250, 360}, "Cover"},  // the canvas with the higher sorting order
        {{10, 10}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(HitName(c.at), c.hit) << c.at.x << ", " << c.at.y;
    world.Find("Canvas/Over")->SetActive(false);
    EXPECT_EQ(HitName(Vec2(700, 360)), "Under");
}

TEST_F(HitTest, NonInteractableGroupCatchesThePressButClicksNothing) {
    int clicks = 0;
    Subscription heard = Get<Button>("Canvas/Over")->onClick.Connect([&] { ++clicks; });
    auto* group = world.Find("Canvas/Over")->AddComponent<CanvasGroup>();
    group->interactable = false;
    UiSystem::Hit h = ui->Raycast(Vec2(700, 360));
    EXPECT_EQ(h.graphic->Object().Name(), "Over");
    EXPECT_FALSE(h.interactable);
    Tap(Vec2(700, 360));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(Get<Button>("Canvas/Over")->Press());
    group->interactable = true;
    Tap(Vec2(700, 360));
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace tiptoe::testing
