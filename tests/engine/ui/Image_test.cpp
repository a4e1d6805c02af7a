// Painting images into the draw list: fill, slicing, run-time pixels, group alpha and tint.
#include "UiFixture.h"

#include "engine/render/Texture.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace tiptoe::testing {
namespace {

TEST_F(PaintTest, FilledImagesDrawPartOfTheirRectangle) {
    Load(
        R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
        RectObject(
            "Bar", R"("sizeDelta": [400, 100])",
            R"({"type": "Image", "fields": {"type": "Filled", "fillMethod": "Horizontal", "fillAmount": 0.25}})") +
        "]}");
    auto* bar = Get<Image>("Canvas/Bar");
    EXPECT_EQ(Bounds(Paint()), Vec4(440, 310, 540, 410));
    bar->fillOrigin = 1;
    EXPECT_EQ(Bounds(Paint()), Vec4(740, 310, 840, 410));
    bar->fillMethod = FillMethod::Vertical;
    bar->fillOrigin = 0;
    EXPECT_EQ(Bounds(Paint()), Vec4(440, 385, 840, 410));  // from the bottom
    bar->fillMethod = FillMethod::Radial360;
    bar->fillAmount = 0.5f;  // from the bottom, clockwise: the left half
    Vec4 b = Bounds(Paint());
    EXPECT_NEAR(b.x, 440, 1e-3f);
    EXPECT_NEAR(b.z, 640, 1e-3f);
    bar->fillAmount = 0.0f;
    EXPECT_TRUE(Paint().Empty());
}

TEST_F(PaintTest, SlicedPictureKeepsItsCornersAndShrinksThemToFit) {
    Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         RectObject("Pill", R"("sizeDelta": [400, 100])",
                    R"({"type": "Image", "fields": {"sprite": "builtin:rounded", "type": "Sliced"}})") +
         "]}");
    // Headless worlds have no renderer; the image finds its picture in the world's texture library.
    TextureLibrary library(world.Scenes().ContentRoot());
    world.Provide<TextureLibrary>(&library);
    auto corners = [&] {
        DrawList2D list = Paint();
        std::vector<float> xs;
        for (const Vertex2D& v : list.Vertices()) xs.push_back(v.position.x);
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        return std::make_pair(list.Vertices().size() / 4, xs);
    };
    auto [quads, xs] = corners();
    EXPECT_EQ(quads, 9u);
    ASSERT_EQ(xs.size(), 4u);
    const float border = 0.2f * 128.0f + 1.0f;  // the built-in panel's corner radius in its pixels
    EXPECT_NEAR(xs[1] - xs[0], border, 1e-3f);
    EXPECT_NEAR(xs[3] - xs[2], border, 1e-3f);
    // A bar lower than two corners: they shrink to half its height each, and the corner stays round.
    world.Find("Canvas/Pill")->GetComponent<RectTransform>()->sizeDelta = Vec2(400, 20);
    std::tie(quads, xs) = corners();
    EXPECT_NEAR(xs[1] - xs[0], 10.0f, 1e-3f);
    world.Provide<TextureLibrary>(nullptr);
}

TEST_F(PaintTest, RunTimePixelsShowTheRightWayUp) {
    Load(R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         RectObject("Picture", R"("sizeDelta": [100, 100])", R"({"type": "Image"})") + "]}");
    // Two rows, top red and bottom blue, as a decoder delivers them.
    Sprite s = Sprite::FromPixels(1, 2, {255, 0, 0, 255, 0, 0, 255, 255});
    ASSERT_TRUE(s);
    Get<Image>("Canvas/Picture")->SetSprite(s);
    DrawList2D list = Paint();
    ASSERT_EQ(list.Commands().size(), 1u);
    ASSERT_EQ(list.Commands()[0].texture, s.texture);
    // v = 1 (the top of the rectangle) must read the first row given: red.
    EXPECT_EQ(s.texture->Pixels()[4], 255);
    EXPECT_EQ(s.texture->Pixels()[0], 0);
    EXPECT_FALSE(Sprite::FromPixels(4, 4, {1, 2, 3}));
}

TEST_F(PaintTest, GroupAlphaAndTintReachTheVertexColours) {
    Load(
        R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
        RectObject(
            "Panel", R"("sizeDelta": [100, 100])",
            R"({"type": "CanvasGroup", "fields": {"alpha": 0.5}}, {"type": "Image", "fields": {"color": [1, 1, 1, 1]}},
                       {"type": "Button", "fields": {"interactable": false}})") +
        "]}");
    DrawList2D list = Paint();
    ASSERT_EQ(list.Vertices().size(), 4u);
    EXPECT_EQ(list.Vertices()[0].color,
              PackColor(Vec4(0.78f, 0.78f, 0.78f, 0.25f)));  // disabled tint x group
    Get<CanvasGroup>("Canvas/Panel")->alpha = 0.0f;
    EXPECT_TRUE(Paint().Empty());
}

}  // namespace
}  // namespace tiptoe::testing
