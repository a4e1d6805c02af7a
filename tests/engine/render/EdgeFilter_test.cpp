// The edge filter that smooths the view as it is copied into the window, seen on one hard edge: a white
// wall whose left side runs 25 degrees off the vertical through the middle of a black view.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "support/XvfbDisplay.h"
#include "DrawingWindow.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"

namespace tiptoe {
namespace {

namespace fs = std::filesystem;

// The rows of the window the edge is looked at in (it crosses all of them well inside the window).
constexpr int kFirstRow = 160, kLastRow = 560;

struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> red;
    int At(int x, int y) const { return red[static_cast<size_t>(y) * width + x]; }
    /// Pixels of a row neither background (black) nor wall (white).
    int InBetween(int y) const {
        int n = 0;
        for (int x = 0; x < width; ++x) n += At(x, y) > 24 && At(x, y) < 231;
        return n;
    }
    /// Where the row turns from background to wall: the first pixel at least half white.
    int Edge(int y) const {
        for (int x = 0; x < width; ++x)
            if (At(x, y) >= 128) return x;
        return -1;
    }
};

class EdgeFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testing::EnsureDisplay(why)) GTEST_SKIP() << why;
        RegisterEngineTypes(TypeRegistry::Global());
        dir = fs::temp_directory_path() / ("tiptoe-edge-" + std::to_string(getpid()));
        fs::create_directories(dir);
        std::string error;
        host = testing::DrawingWindow::Open(world, error);
        ASSERT_TRUE(host) << error;
        const float turn = glm::radians(25.0f);
        // The wall's middle is half its width along its turned x axis, so its left side passes through
        // the middle of the view.
        const std::string scene = R"({"name": "edge", "objects": [
          {"name": "Camera", "components": [{"type": "Camera", "fields": {"backgroundColor": [0, 0, 0, 1]}}]},
          {"name": "Sun", "components": [{"type": "Light", "fields": {"intensity": 1, "color": [1, 1, 1, 1],
             "shadows": false, "ambientColor": [0, 0, 0, 1]}}]},
          {"name": "Wall", "position": [)" + std::to_string(6.0f * std::cos(turn)) + ", " +
                                  std::to_string(6.0f * std::sin(turn)) + R"(, -2],
           "rotation": [0, 0, 25], "scale": [12, 12, 1], "components": [
             {"type": "MeshRenderer", "fields": {"mesh": "quad", "color": [1, 1, 1, 1]}}]}]})";
        const fs::path file = dir / "edge.json";
        std::ofstream(file) << scene;
        std::vector<std::string> errors;
        ASSERT_TRUE(world.Scenes().LoadFileNow(file, errors)) << (errors.empty() ? "" : errors.front());
    }
    void TearDown() override {
        host.reset();
        fs::remove_all(dir);
    }

    /// The window's picture drawn at `level`.
    Shot Take(const QualityLevel& level) {
        host->GetRenderer()->Options().quality = &level;
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(host->PumpEvents());
            world.Frame(1.0f / 60.0f);
            host->EndFrame();
        }
        const fs::path file = dir / "shot.png";
        EXPECT_TRUE(host->Screenshot(file));
        host->GetRenderer()->Options().quality = nullptr;
        Shot shot;
        int n = 0;
        stbi_uc* data = stbi_load(file.c_str(), &shot.width, &shot.height, &n, 3);
        if (!data) {
            ADD_FAILURE() << "cannot read " << file;
            return shot;
        }
        for (int i = 0; i < shot.width * shot.height; ++i) shot.red.push_back(data[i * 3]);
        stbi_image_free(data);
        return shot;
    }

    World world;
    std::unique_ptr<testing::DrawingWindow> host;
    fs::path dir;
};

QualityLevel Level(float scale, bool filter) {
    QualityLevel level;
    level.name = "test";
    level.renderScale = scale;
    level.edgeFilter = filter;
    return level;
}

// Unfiltered at full size the edge is a staircase of pure black and pure white. Filtered, nearly every
// row has a short ramp of in-between values at the edge, the edge stays where it was, and the wall and
// the background away from it keep their colours. Drawn at half size and scaled up in the same draw,
// the edge is still in the same place (the filter reads the smaller buffer at its own pixel size).
TEST_F(EdgeFilterTest, SmoothsAHardEdgeWhereItIsAndNothingElse) {
    const Shot hard = Take(Level(1.0f, false));
    ASSERT_EQ(hard.width, 1280);
    int hardInBetween = 0;
    for (int y = kFirstRow; y <= kLastRow; ++y) {
        hardInBetween += hard.InBetween(y);
        ASSERT_GT(hard.Edge(y), 400) << "row " << y;
        ASSERT_LT(hard.Edge(y), 900) << "row " << y;
    }
    EXPECT_EQ(hardInBetween, 0) << "an unfiltered edge has only black and white pixels";

    struct Case {
        const char* name;
        float scale;
        int mostEdgeShift;  // pixels, against the hard edge
    };
    const Case cases[] = {{"full size", 1.0f, 1}, {"half size, scaled up", 0.5f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Shot soft = Take(Level(c.scale, true));
        ASSERT_EQ(soft.width, 1280);
        int smoothRows = 0, widestRamp = 0, mostShift = 0;
        for (int y = kFirstRow; y <= kLastRow; ++y) {
            const int ramp = soft.InBetween(y);
            smoothRows += ramp > 0;
            widestRamp = std::max(widestRamp, ramp);
            mostShift = std::max(mostShift, std::abs(soft.Edge(y) - hard.Edge(y)));
        }
        const int rows = kLastRow - kFirstRow + 1;
        EXPECT_GE(smoothRows, rows * 9 / 10) << "rows with in-between values at the edge";
        EXPECT_LE(widestRamp, 8) << "the ramp is the edge's, not a blur of the picture";
        EXPECT_LE(mostShift, c.mostEdgeShift);
        for (int y : {kFirstRow, 360, kLastRow}) {
            EXPECT_EQ(soft.At(20, y), 0) << "background at row " << y;
            EXPECT_EQ(soft.At(1260, y), 255) << "wall at row " << y;
        }
    }
}

}  // namespace
}  // namespace tiptoe
