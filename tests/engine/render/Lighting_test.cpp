// Light as the renderer adds it up: in linear space, written out as sRGB, with the sun and lamps.
// Each case draws one wall that fills the view and reads the colour in the middle of the window.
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
#include "engine/render/DrawList2D.h"
#include "engine/render/Renderer.h"

namespace tiptoe {
namespace {

namespace fs = std::filesystem;

float SrgbByte(float linear) {
    float c = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    return std::clamp(c, 0.0f, 1.0f) * 255.0f;
}

class LightingTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testing::EnsureDisplay(why)) GTEST_SKIP() << why;
        RegisterEngineTypes(TypeRegistry::Global());
        dir = fs::temp_directory_path() / ("tiptoe-light-" + std::to_string(getpid()));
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

    /// A camera at the origin looking at a wall 2 m away (it fills the view), a sun shining straight at
    /// the wall, no ambient light, and `extra` objects.
    void Open(const std::string& wallColor, float sunIntensity, const std::string& extra = "") {
        std::string scene = R"({"name": "light", "objects": [
          {"name": "Camera", "components": [{"type": "Camera", "fields": {"backgroundColor": [0, 0, 0, 1]}}]},
          {"name": "Sun", "components": [{"type": "Light", "fields": {"intensity": )" +
                            std::to_string(sunIntensity) + R"(, "color": [1, 1, 1, 1], "shadows": false,
             "ambientColor": [0, 0, 0, 1]}}]},
          {"name": "Wall", "position": [0, 0, -2], "scale": [12, 12, 1], "components": [
             {"type": "MeshRenderer", "fields": {"mesh": "quad", "color": )" +
                            wallColor + "}}]}" + extra + "]}";
        fs::path file = dir / "light.json";
        std::ofstream(file) << scene;
        std::vector<std::string> errors;
        ASSERT_TRUE(world.Scenes().LoadFileNow(file, errors)) << (errors.empty() ? "" : errors.front());
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(host->PumpEvents());
            world.Frame(1.0f / 60.0f);
            host->EndFrame();
        }
    }
    /// Red channel at a window pixel (x, y from the top left).
    float RedAt(int x, int y) {
        fs::path file = dir / "shot.png";
        EXPECT_TRUE(host->Screenshot(file));
        int w = 0, h = 0, n = 0;
        stbi_uc* data = stbi_load(file.c_str(), &w, &h, &n, 3);
        if (!data) {
            ADD_FAILURE() << "cannot read " << file;
            return -1.0f;
        }
        float red = data[(static_cast<size_t>(y) * w + x) * 3];
        stbi_image_free(data);
        return red;
    }

    World world;
    std::unique_ptr<testing::DrawingWindow> host;
    fs::path dir;
};

// Light energy is added and scaled in linear space: half the sun on a white wall comes out as sRGB
// 0.735 (188), not 0.5 (128) as it would if colours were multiplied as stored; a mid-grey wall in full
// light keeps its stored value through the round trip.
TEST_F(LightingTest, SunLightsInLinearSpaceAndWritesSrgb) {
    struct Case {
        const char* wall;
        float sun;
        float expected;
    };
    const Case cases[] = {
        {"[1, 1, 1, 1]", 0.5f, SrgbByte(0.5f)},   // 188
        {"[1, 1, 1, 1]", 0.25f, SrgbByte(0.25f)}, // 137
        {"[0.5, 0.5, 0.5, 1]", 1.0f, 127.5f},      // stored sRGB 0.5 back out
        {"[1, 1, 1, 1]", 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wall) + " lit by a sun of " + std::to_string(c.sun));
        ASSERT_NO_FATAL_FAILURE(Open(c.wall, c.sun));
        EXPECT_NEAR(RedAt(640, 360), c.expected, 2.5f);
    }
}

// A point lamp 1 m before the wall with intensity 1 gives 1 / (1 + 1) of full light in the middle
// (linear 0.5, sRGB 188); two such lamps in one place add up to full white; beyond its range, nothing.
TEST_F(LightingTest, LampsAddUpAndEndAtTheirRange) {
    const std::string lamp = R"(, {"name": "Lamp%", "position": [0, 0, -1], "components": [
        {"type": "Light", "fields": {"type": "Point", "color": [1, 1, 1, 1], "intensity": 1, "range": 40}}]})";
    auto lamps = [&](int n) {
        std::string all;
        for (int i = 0; i < n; ++i) all += std::string(lamp).replace(lamp.find('%'), 1, std::to_string(i));
        return all;
    };
    ASSERT_NO_FATAL_FAILURE(Open("[1, 1, 1, 1]", 0.0f, lamps(1)));
    EXPECT_NEAR(RedAt(640, 360), SrgbByte(0.5f), 3.0f);
    ASSERT_NO_FATAL_FAILURE(Open("[1, 1, 1, 1]", 0.0f, lamps(2)));
    EXPECT_NEAR(RedAt(640, 360), 255.0f, 2.0f);

    const std::string shortLamp = R"(, {"name": "Lamp", "position": [0, 0, -1], "components": [
        {"type": "Light", "fields": {"type": "Point", "color": [1, 1, 1, 1], "intensity": 4, "range": 0.9}}]})";
    ASSERT_NO_FATAL_FAILURE(Open("[1, 1, 1, 1]", 0.0f, shortLamp));
    EXPECT_NEAR(RedAt(640, 360), 0.0f, 1.0f);
}

// A spot pointed at the wall lights a disc: the middle, not the corner of the view.
TEST_F(LightingTest, SpotLightsOnlyInsideItsCone) {
    const std::string spot = R"(, {"name": "Spot", "position": [0, 0, -0.5], "components": [
        {"type": "Light", "fields": {"type": "Spot", "color": [1, 1, 1, 1], "intensity": 3, "range": 20,
                                     "spotAngle": 30}}]})";
    ASSERT_NO_FATAL_FAILURE(Open("[1, 1, 1, 1]", 0.0f, spot));
    EXPECT_GT(RedAt(640, 360), 200.0f);
    EXPECT_LT(RedAt(100, 100), 2.0f);
}

// Each object takes the strongest lamps that reach it, at most kMaxLightsPerObject: the weak far ones
// are left out, and a lamp out of range never counts.
TEST_F(LightingTest, AnObjectTakesItsStrongestLamps) {
    std::string extra;
    auto add = [&](const std::string& name, float z, float intensity, float range) {
        extra += R"(, {"name": ")" + name + R"(", "position": [0, 0, )" + std::to_string(z) +
                 R"(], "components": [{"type": "Light", "fields": {"type": "Point", "intensity": )" +
                 std::to_string(intensity) + R"(, "range": )" + std::to_string(range) + "}}]}";
    };
    for (int i = 0; i < 4; ++i) add("Strong" + std::to_string(i), -1.0f, 2.0f, 30.0f);
    add("Weak", -1.0f, 0.1f, 30.0f);
    add("OutOfRange", 6.0f, 50.0f, 2.0f);
    ASSERT_NO_FATAL_FAILURE(Open("[1, 1, 1, 1]", 0.0f, extra));
    FrameRecord record;
    host->GetRenderer()->CaptureNextFrame(&record);
    world.Frame(1.0f / 60.0f);
    const FrameRecord::Draw* wall = nullptr;
    for (const auto& pass : record.passes)
        for (const auto& d : pass.draws)
            if (pass.kind == FrameRecord::PassKind::Screen) wall = &d;
    ASSERT_NE(wall, nullptr);
    ASSERT_EQ(wall->lightCount, shaders::kMaxLightsPerObject);
    for (int i = 0; i < wall->lightCount; ++i) EXPECT_GT(wall->lightColor[i].r, 1.5f) << "lamp " << i;
}

}  // namespace
}  // namespace tiptoe
