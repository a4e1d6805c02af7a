// Painting text: wrapping inside its rectangle and alignment.
#include "UiFixture.h"

#include "engine/ui/Text.h"

namespace tiptoe::testing {
namespace {

TEST_F(PaintTest, TextWrapsInsideItsRectangleAndAligns) {
    Load(
        R"({"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
        RectObject(
            "Note", R"("sizeDelta": [300, 200])",
            R"({"type": "Text", "fields": {"text": "the quick brown fox jumps over the lazy dog", "fontSize": 32,
                        "alignment": "MiddleCenter"}})") +
        "]}");
    DrawList2D list = Paint();
    ASSERT_FALSE(list.Empty()) << "no font: install fonts-dejavu-core";
    Vec4 b = Bounds(list);
    // 35 letters (spaces have no quads), on several lines within the box's width, centred in it.
    EXPECT_EQ(list.Indices().size(), 35u * 6u);
    EXPECT_GE(b.x, 490.0f);
    EXPECT_LE(b.z, 790.0f);
    EXPECT_GT(b.w - b.y, 64.0f);  // more than one line
    EXPECT_NEAR((b.y + b.w) * 0.5f, 360.0f, 12.0f);
    // One line when wrapping is off: wider than the box.
    Get<Text>("Canvas/Note")->wrap = false;
    Vec4 line = Bounds(Paint());
    EXPECT_GT(line.z - line.x, 300.0f);
    EXPECT_LT(line.w - line.y, 40.0f);
}

}  // namespace
}  // namespace tiptoe::testing
