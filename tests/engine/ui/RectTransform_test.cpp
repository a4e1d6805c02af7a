// Layout: anchors, pivots, scale and the canvas scaler place rectangles in the window.
#include "UiFixture.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/Canvas.h"

namespace tiptoe::testing {
namespace {

TEST_F(UiTest, AnchorsPlaceRectanglesAndTheCanvasScalesToTheWindow) {
    Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         RectObject(
             "Corner", R"("anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                 "anchoredPosition": [-24, -20], "sizeDelta": [220, 64])",
             "", RectObject("Half", R"("anchorMin": [0, 0], "anchorMax": [0.5, 1], "sizeDelta": [0, 0])")) +
         "," + RectObject("Stretch", R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40])") +
         "," + RectObject("Centre", R"("anchoredPosition": [100, 50], "sizeDelta": [200, 100])") + "," +
         R"({"name": "Plain"}]})");
    struct Case {
        const char* path;
        Vec4 rect;  // at the reference resolution 1280 x 720
    };
    const Case cases[] = {
        {"Canvas/Corner", {1036, 20, 1256, 84}}, {"Canvas/Corner/Half", {1036, 20, 1146, 84}},
        {"Canvas/Stretch", {20, 20, 1260, 700}}, {"Canvas/Centre", {640, 260, 840, 360}},
        {"Canvas/Plain", {0, 0, 1280, 720}},  // no rectangle of its own: fills its parent
    };
    for (const Case& c : cases) EXPECT_EQ(Rect(c.path), c.rect) << c.path;
    // Twice the pixels: everything twice as large, same places.
    ui->SetScreenSize(Vec2(2560, 1440));
    for (const Case& c : cases) EXPECT_EQ(Rect(c.path), c.rect * 2.0f) << c.path;
    // A 4:3 window matches width and height half each: the corner keeps its margin in scaled units.
    ui->SetScreenSize(Vec2(1280, 960));
    float s = std::sqrt(960.0f / 720.0f);
    Vec4 corner = Rect("Canvas/Corner");
    EXPECT_NEAR(corner.z, 1280 - 24 * s, 1e-3f);
    EXPECT_NEAR(corner.y, 20 * s, 1e-3f);
    EXPECT_NEAR(corner.z - corner.x, 220 * s, 1e-3f);
}

TEST_F(UiTest, LocalScaleShrinksAroundThePivotAndCarriesToChildren) {
    Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         RectObject(
             "Bar", R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0.5],
                              "anchoredPosition": [100, 360], "sizeDelta": [400, 20])",
             kBlueImage,
             RectObject("Tip", R"("anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "sizeDelta": [10, 10])")) +
         "]}");
    world.Find("Canvas/Bar")->GetTransform().SetLocalScale(Vec3(0.25f, 1, 1));
    EXPECT_EQ(Rect("Canvas/Bar"), Vec4(100, 350, 200, 370));
    // The tip sits at the bar's (scaled) right end and is squeezed with it.
    EXPECT_EQ(Rect("Canvas/Bar/Tip"), Vec4(198.75f, 355, 201.25f, 365));
}

TEST_F(UiTest, WorldPositionIsThePivotInBottomLeftWindowCoordinates) {
    Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         RectObject("Coin", R"("anchoredPosition": [0, 0], "sizeDelta": [50, 50])") + "]}");
    ui->SetScreenSize(Vec2(2560, 1440));
    auto* coin = Get<RectTransform>("Canvas/Coin");
    EXPECT_EQ(coin->GetWorldPosition(), Vec2(1280, 720));
    coin->SetWorldPosition(Vec2(400, 200));
    EXPECT_EQ(coin->GetWorldPosition(), Vec2(400, 200));
    EXPECT_EQ(coin->anchoredPosition, Vec2(-440, -260));  // canvas units are half a pixel here
}

}  // namespace
}  // namespace tiptoe::testing
