// StaticBatch: the boxes of a room become one draw per material and still look as authored.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "support/XvfbDisplay.h"
#include "DrawingWindow.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/StaticBatch.h"

namespace tiptoe {
namespace {

namespace fs = std::filesystem;

// Ten red boxes in a row on the left and ten blue ones on the right, all plain colour, lit by an
// even sun; with the batch on, the twenty are one mesh (the colour goes into the vertices).
std::string Room(bool batched) {
    std::string boxes;
    for (int i = 0; i < 20; ++i) {
        bool red = i < 10;
        float x = red ? -1.5f : 1.5f, y = -1.8f + 0.4f * static_cast<float>(i % 10);
        boxes += std::string(i ? "," : "") + R"({"name": "Box)" + std::to_string(i) + R"(", "position": [)" +
                 std::to_string(x) + ", " + std::to_string(y) + R"(, 0], "scale": [2.8, 0.38, 0.5],
                 "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "color": )" +
                 (red ? "[0.8, 0.1, 0.1, 1]" : "[0.1, 0.1, 0.8, 1]") + "}}]}";
    }
    return R"({"name": "batch", "objects": [
      {"name": "Camera", "position": [0, 0, 5], "components": [{"type": "Camera"}]},
      {"name": "Sun", "components": [{"type": "Light", "fields": {"shadows": false}}]},
      {"name": "Room", "components": [)" +
           std::string(batched ? R"({"type": "StaticBatch"})" : "") + R"(], "children": [)" + boxes + "]}]}";
}

class StaticBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testing::EnsureDisplay(why)) GTEST_SKIP() << why;
        RegisterEngineTypes(TypeRegistry::Global());
        dir = fs::temp_directory_path() / ("tiptoe-batch-" + std::to_string(getpid()));
        fs::create_directories(dir);
        QualitySettings::SetQualityLevel(2);
        std::string error;
        host = testing::DrawingWindow::Open(world, error);
        ASSERT_TRUE(host) << error;
    }
    void TearDown() override {
        host.reset();
        fs::remove_all(dir);
    }
    /// Loads the room, draws two frames and returns the picture (RGB, top row first).
    std::vector<uint8_t> Draw(bool batched) {
        fs::path file = dir / "room.json";
        std::ofstream(file) << Room(batched);
        std::vector<std::string> errors;
        EXPECT_TRUE(world.Scenes().LoadFileNow(file, errors)) << (errors.empty() ? "" : errors.front());
        for (int i = 0; i < 2; ++i) {
            host->PumpEvents();
            world.Frame(1.0f / 60.0f);
            host->EndFrame();
        }
        EXPECT_TRUE(host->Screenshot(dir / "shot.png"));
        int w = 0, h = 0, n = 0;
        stbi_uc* data = stbi_load((dir / "shot.png").c_str(), &w, &h, &n, 3);
        std::vector<uint8_t> px(data, data + static_cast<size_t>(w) * h * 3);
        stbi_image_free(data);
        return px;
    }

    World world;
    std::unique_ptr<testing::DrawingWindow> host;
    fs::path dir;
};

TEST_F(StaticBatchTest, TwentyBoxesBecomeOneDrawThatLooksTheSame) {
    std::vector<uint8_t> separate = Draw(false);
    int separateDraws = host->GetRenderer()->Stats().drawCalls;
    std::vector<uint8_t> merged = Draw(true);
    int mergedDraws = host->GetRenderer()->Stats().drawCalls;

    auto* batch = world.Find("Room")->GetComponent<StaticBatch>();
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->MergedRenderers(), 20);
    EXPECT_EQ(batch->Batches(), 1);
    EXPECT_FALSE(world.Find("Room/Box3")->GetComponent<MeshRenderer>()->IsActiveAndEnabled());
    EXPECT_EQ(separateDraws - mergedDraws, 19);

    ASSERT_EQ(separate.size(), merged.size());
    size_t differing = 0;
    for (size_t i = 0; i < separate.size(); ++i) differing += std::abs(separate[i] - merged[i]) > 6;
    EXPECT_LT(differing, separate.size() / 500) << "the merged room must look like the separate boxes";
    // And it is the room: red on the left, blue on the right of the middle row.
    const size_t row = 335 * 1280 * 3;  // the middle of the sixth box of each row
    EXPECT_GT(merged[row + 400 * 3], 2 * merged[row + 400 * 3 + 2]);
    EXPECT_GT(merged[row + 880 * 3 + 2], 2 * merged[row + 880 * 3]);
}

}  // namespace
}  // namespace tiptoe
