// The demo scene drawn in a real window (software GL under a private Xvfb), checked by its pixels.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "support/XvfbDisplay.h"
#include "DrawingWindow.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"

namespace tiptoe {
namespace {

namespace fs = std::filesystem;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    Vec3 At(int x, int y) const {
        size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return Vec3(rgb[i], rgb[i + 1], rgb[i + 2]);
    }
    /// Mean colour of the pixels x0..x1, y0..y1 (inclusive).
    Vec3 Mean(int x0, int y0, int x1, int y1) const {
        Vec3 sum(0.0f);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) sum += At(x, y);
        return sum / static_cast<float>((x1 - x0 + 1) * (y1 - y0 + 1));
    }
    int CountBrighterThan(int x0, int y0, int x1, int y1, float level) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += glm::all(glm::greaterThan(At(x, y), Vec3(level)));
        return n;
    }
};

::testing::AssertionResult Near(Vec3 actual, Vec3 expected, float tolerance) {
    Vec3 d = glm::abs(actual - expected);
    if (d.x <= tolerance && d.y <= tolerance && d.z <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "colour (" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within "
           << tolerance << " of (" << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

float Luminance(Vec3 c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

class RenderWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testing::EnsureDisplay(why)) GTEST_SKIP() << why;
        RegisterEngineTypes(TypeRegistry::Global());
        dir = fs::temp_directory_path() / ("tiptoe-render-" + std::to_string(getpid()));
        fs::create_directories(dir);
        QualitySettings::SetQualityLevel(2);
    }
    void TearDown() override {
        host.reset();
        fs::remove_all(dir);
        QualitySettings::SetQualityLevel(2);
    }

    void OpenDemo() {
        std::string error;
        host = testing::DrawingWindow::Open(world, error);
        ASSERT_TRUE(host) << error;
        std::vector<std::string> errors;
        ASSERT_TRUE(world.Scenes().LoadFileNow(world.Scenes().ContentRoot() / "scenes/demo.json", errors))
            << (errors.empty() ? "" : errors.front());
        Frames(3);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(host->PumpEvents());
            world.Frame(1.0f / 60.0f);
            host->EndFrame();
        }
    }
    Picture Shot(const std::string& name) {
        fs::path file = dir / name;
        EXPECT_TRUE(host->Screenshot(file));
        Picture p;
        int channels = 0;
        stbi_uc* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 3);
        if (!data) {
            ADD_FAILURE() << "cannot read " << file;
            return p;
        }
        p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
        stbi_image_free(data);
        return p;
    }

    World world;
    std::unique_ptr<testing::DrawingWindow> host;
    fs::path dir;
};

// Pixel places below are where the demo's camera and canvas put things in a 1280x720 window.
TEST_F(RenderWindowTest, DemoShowsLitBoxesTextButtonJoystickAndWifeView) {
    ASSERT_NO_FATAL_FAILURE(OpenDemo());
    Picture p = Shot("demo.png");
    ASSERT_EQ(p.width, 1280);
    ASSERT_EQ(p.height, 720);

    // The main camera's clear colour above the walls, and the button's blue away from its label.
    EXPECT_TRUE(Near(p.Mean(600, 20, 700, 60), Vec3(0.19f, 0.30f, 0.47f) * 255.0f, 6.0f));
    EXPECT_TRUE(Near(p.Mean(1066, 30, 1086, 40), Vec3(0.16f, 0.45f, 0.85f) * 255.0f, 6.0f));
    // The title: white glyph pixels on the sky, covering part of its box.
    int white = p.CountBrighterThan(24, 18, 360, 56, 225.0f);
    EXPECT_GT(white, 400);
    EXPECT_LT(white, (360 - 24) * (56 - 18) / 2);
    // The joystick's handle, near white over the floor.
    EXPECT_GT(Luminance(p.Mean(145, 565, 155, 575)), 225.0f);
    // The wife's view: the white frame, and inside it the wife camera's own clear colour, which the main
    // view never shows.
    EXPECT_GT(Luminance(p.Mean(853, 101, 1258, 102)), 235.0f);
    EXPECT_TRUE(Near(p.Mean(900, 108, 1200, 116), Vec3(0.3f, 0.2f, 0.25f) * 255.0f, 8.0f));
    // The red box is lit by the sun: its top face, facing the light, gets far more light than its front
    // (compared as light energy: the picture holds sRGB values).
    Vec3 top = p.Mean(470, 323, 490, 328), front = p.Mean(460, 360, 500, 400);
    EXPECT_GT(top.r, 2.0f * top.g);
    EXPECT_GT(front.r, 2.0f * front.g);
    auto energy = [](float srgb) { return std::pow(srgb / 255.0f, 2.2f); };
    EXPECT_GT(energy(top.r), energy(front.r) * 1.5f);
}

TEST_F(RenderWindowTest, QualityLevelsChangeResolutionAndShadows) {
    ASSERT_NO_FATAL_FAILURE(OpenDemo());
    Renderer* renderer = host->GetRenderer();
    ASSERT_NE(renderer, nullptr);
    // The floor in the red box's shadow (at level 2) against the same floor with shadows off (level 0).
    QualitySettings::SetQualityLevel(0);
    Frames(1);
    int w = 0, h = 0;
    renderer->SceneSize(w, h);
    EXPECT_EQ(w, 768);
    EXPECT_EQ(h, 432);
    Picture low = Shot("q0.png");
    for (int level : {1, 2, 3}) {
        QualitySettings::SetQualityLevel(level);
        Frames(1);
        Picture shaded = Shot("q" + std::to_string(level) + ".png");
        EXPECT_LT(Luminance(shaded.Mean(536, 394, 544, 402)), 0.6f * Luminance(low.Mean(536, 394, 544, 402)))
            << "level " << level;
        // Everything else is still drawn: the button and the sky.
        EXPECT_TRUE(Near(shaded.Mean(1066, 30, 1086, 40), Vec3(0.16f, 0.45f, 0.85f) * 255.0f, 6.0f));
    }
    renderer->SceneSize(w, h);
    EXPECT_EQ(w, 1280);
}

TEST_F(RenderWindowTest, BlendShapeWeightRaisesThePyramid) {
    ASSERT_NO_FATAL_FAILURE(OpenDemo());
    GameObject* pyramidObject = world.Find("Props/Pyramid");
    ASSERT_NE(pyramidObject, nullptr);
    auto* pyramid = pyramidObject->GetComponent<MeshRenderer>();
    ASSERT_NE(pyramid, nullptr);
    auto orangeAbove = [&](const Picture& p) {
        int n = 0;  // orange pixels in the band above the unweighted apex
        for (int y = 250; y <= 298; ++y)
            for (int x = 400; x <= 460; ++x) {
                Vec3 c = p.At(x, y);
                n += c.r > 150 && c.g > 60 && c.g < 200 && c.b < 90;
            }
        return n;
    };
    pyramid->SetBlendShapeWeight(0, 0.0f);
    Frames(1);
    int flat = orangeAbove(Shot("flat.png"));
    pyramid->SetBlendShapeWeight(0, 100.0f);
    Frames(1);
    int tall = orangeAbove(Shot("tall.png"));
    EXPECT_LT(flat, 15);
    EXPECT_GT(tall, 150);
}

TEST_F(RenderWindowTest, CameraFacingAwayCullsTheRoom) {
    ASSERT_NO_FATAL_FAILURE(OpenDemo());
    Renderer* renderer = host->GetRenderer();
    int before = renderer->Stats().culled;
    Camera* main = Camera::Main(world);
    ASSERT_NE(main, nullptr);
    main->GetTransform().SetLocalEulerAngles(Vec3(0.0f, 180.0f, 0.0f));
    Frames(1);
    EXPECT_GT(renderer->Stats().culled, before + 5);
}

TEST_F(RenderWindowTest, OpenGlEsContextDrawsTheSameScene) {
    setenv("TIPTOE_GLES", "1", 1);
    ASSERT_NO_FATAL_FAILURE(OpenDemo());
    unsetenv("TIPTOE_GLES");
    Picture p = Shot("es.png");
    EXPECT_TRUE(Near(p.Mean(600, 20, 700, 60), Vec3(0.19f, 0.30f, 0.47f) * 255.0f, 6.0f));
    EXPECT_TRUE(Near(p.Mean(900, 108, 1200, 116), Vec3(0.3f, 0.2f, 0.25f) * 255.0f, 8.0f));
    Vec3 top = p.Mean(470, 323, 490, 328);
    EXPECT_GT(top.r, 2.0f * top.g);
}

TEST(RenderHeadless, WindowThatCannotOpenGivesAnError) {
    const char* saved = std::getenv("DISPLAY");
    std::string keep = saved ? saved : "";
    setenv("DISPLAY", ":4321", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    World world;
    std::string error;
    auto host = testing::DrawingWindow::Open(world, error);
    unsetenv("SDL_VIDEODRIVER");
    if (saved) {
        setenv("DISPLAY", keep.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
    EXPECT_FALSE(host);
    EXPECT_NE(error.find("video"), std::string::npos) << error;
}

}  // namespace
}  // namespace tiptoe
