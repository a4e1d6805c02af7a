// The sun's shadows as the player sees them while things move: what never moves (under a StaticBatch)
// and what does both cast shadows where they stand now, whatever moved since the last frame. The view
// looks down on a large floor from 12 m; the sun shines down at 60 degrees towards -z, so a box floating
// 2 m up shades the floor about 1.5 m on the -z side of it, where the camera sees the floor beside the
// box rather than the box.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "support/XvfbDisplay.h"
#include "DrawingWindow.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"

namespace tiptoe {
namespace {

namespace fs = std::filesystem;

// The pillar is batched (it never moves), the crate is not; each floats 2 m over the floor. Two batched
// posts far out keep the box round what never moves the same when the pillar goes.
constexpr const char* kScene = R"({"name": "shadows", "objects": [
  {"name": "Camera", "position": [0, 12, 0], "rotation": [-90, 0, 0], "components": [{"type": "Camera"}]},
  {"name": "Sun", "rotation": [-60, 0, 0], "components": [{"type": "Light", "fields": {"intensity": 1,
     "shadowStrength": 1, "ambientColor": [0.2, 0.2, 0.2, 1]}}]},
  {"name": "Ground", "components": [{"type": "StaticBatch"}], "children": [
     {"name": "Floor", "position": [0, -0.05, 0], "scale": [40, 0.1, 40], "components": [
        {"type": "MeshRenderer", "fields": {"mesh": "box", "color": [0.8, 0.8, 0.8, 1], "castShadows": false}}]}]},
  {"name": "Still", "components": [{"type": "StaticBatch"}], "children": [
     {"name": "Pillar", "position": [-3, 2.5, 0], "components": [
        {"type": "MeshRenderer", "fields": {"mesh": "box", "color": [0.2, 0.4, 0.9, 1]}}]}]},
  {"name": "Posts", "components": [{"type": "StaticBatch"}], "children": [
     {"name": "Post A", "position": [-9, 2.5, -6], "components": [{"type": "MeshRenderer", "fields": {"mesh": "box"}}]},
     {"name": "Post B", "position": [9, 2.5, 6], "components": [{"type": "MeshRenderer", "fields": {"mesh": "box"}}]}]},
  {"name": "Crate", "position": [3, 2.5, 0], "components": [
     {"type": "MeshRenderer", "fields": {"mesh": "box", "color": [0.9, 0.3, 0.1, 1]}}]}
]})";

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

class ShadowMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testing::EnsureDisplay(why)) GTEST_SKIP() << why;
        RegisterEngineTypes(TypeRegistry::Global());
        dir = fs::temp_directory_path() / ("tiptoe-shadows-" + std::to_string(getpid()));
        fs::create_directories(dir);
        QualitySettings::SetQualityLevel(world, 2);
        std::string error;
        host = testing::DrawingWindow::Open(world, error);
        ASSERT_TRUE(host) << error;
        fs::path file = dir / "shadows.json";
        std::ofstream(file) << kScene;
        std::vector<std::string> errors;
        ASSERT_TRUE(world.Scenes().LoadFileNow(file, errors)) << (errors.empty() ? "" : errors.front());
        Frames(2);
    }
    void TearDown() override {
        host.reset();
        fs::remove_all(dir);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            host->PumpEvents();
            world.Frame(1.0f / 60.0f);
            host->EndFrame();
        }
    }
    Picture Shot() {
        Picture p;
        EXPECT_TRUE(host->Screenshot(dir / "shot.png"));
        int n = 0;
        stbi_uc* data = stbi_load((dir / "shot.png").c_str(), &p.width, &p.height, &n, 3);
        if (!data) {
            ADD_FAILURE() << "cannot read the screenshot";
            return p;
        }
        p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
        stbi_image_free(data);
        return p;
    }
    /// The mean brightness of the 7x7 pixels round where the camera sees the floor point (x, 0, z).
    float FloorAt(const Picture& p, float x, float z) {
        const Camera* cam = world.Find("Camera")->GetComponent<Camera>();
        const Vec4 clip = cam->ProjectionMatrix(static_cast<float>(p.width) / static_cast<float>(p.height)) *
                          cam->ViewMatrix() * Vec4(x, 0.0f, z, 1.0f);
        const int px = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(p.width));
        const int py = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(p.height));
        float sum = 0.0f;
        int n = 0;
        for (int y = py - 3; y <= py + 3; ++y)
            for (int x2 = px - 3; x2 <= px + 3; ++x2) {
                if (x2 < 0 || y < 0 || x2 >= p.width || y >= p.height) continue;
                const size_t i = (static_cast<size_t>(y) * p.width + x2) * 3;
                sum += p.rgb[i] + p.rgb[i + 1] + p.rgb[i + 2];
                ++n;
            }
        return n ? sum / static_cast<float>(3 * n) : -1.0f;
    }
    static size_t Differing(const Picture& a, const Picture& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); i += 3)
            n += std::abs(a.rgb[i] - b.rgb[i]) > 6 || std::abs(a.rgb[i + 1] - b.rgb[i + 1]) > 6 ||
                 std::abs(a.rgb[i + 2] - b.rgb[i + 2]) > 6;
        return n;
    }
    void Place(const char* name, Vec3 position) { world.Find(name)->GetTransform().SetPosition(position); }

    World world;
    std::unique_ptr<testing::DrawingWindow> host;
    fs::path dir;
};

// Each step changes the scene and names the floor points (x, z) in shadow and in the sun afterwards;
// the steps run in order, each from where the one before left things.
TEST_F(ShadowMapTest, ShadowsStayWithWhatCastsThemAsThingsAndTheViewMove) {
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<Vec2> shaded, lit;
    };
    // A box floating at (x, 2.5, z) shades the floor round (x, z - 1.45).
    const std::vector<Step> steps = {
        {"at the start", [] {}, {{-3, -1.45f}, {3, -1.45f}}, {{0, -1.45f}, {-3, 2}, {3, 2}}},
        {"the crate moved 4 m towards +z", [&] { Place("Crate", {3, 2.5f, 4}); }, {{3, 2.55f}, {-3, -1.45f}},
         {{3, -1.45f}}},
        {"the crate moved back over its first shadow", [&] { Place("Crate", {3, 2.5f, 0}); },
         {{3, -1.45f}, {-3, -1.45f}}, {{3, 2.55f}}},
        {"the view moved 2.5 m sideways and 1 m on", [&] { Place("Camera", {-2.5f, 12, -1}); },
         {{-3, -1.45f}, {3, -1.45f}}, {{0, -1.45f}, {-3, 2.5f}}},
        {"the still pillar switched off", [&] { world.Find("Still")->SetActive(false); }, {{3, -1.45f}},
         {{-3, -1.45f}}},
        {"the still pillar back on", [&] { world.Find("Still")->SetActive(true); }, {{-3, -1.45f}, {3, -1.45f}},
         {}},
        {"the sun turned to shine towards -x", [&] { world.Find("Sun")->GetTransform().SetEulerAngles({-60, 90, 0}); },
         {{-4.45f, 0}, {1.55f, 0}}, {{-3, -1.45f}, {3, -1.45f}}},
    };
    Renderer& renderer = *host->GetRenderer();
    for (const Step& step : steps) {
        step.change();
        Frames(2);
        const Picture p = Shot();
        const float sunlit = FloorAt(p, 0, 4);  // open floor, far from both boxes
        ASSERT_GT(sunlit, 100.0f) << step.what;
        for (Vec2 at : step.shaded)
            EXPECT_LT(FloorAt(p, at.x, at.y), 0.5f * sunlit) << step.what << ": no shadow at " << at.x << ", " << at.y;
        for (Vec2 at : step.lit)
            EXPECT_GT(FloorAt(p, at.x, at.y), 0.9f * sunlit) << step.what << ": a shadow at " << at.x << ", " << at.y;
        // The same frame with every caster drawn into the map afresh looks the same.
        renderer.Options().stillShadows = false;
        const Picture fresh = Shot();
        renderer.Options().stillShadows = true;
        EXPECT_LE(Differing(p, fresh), p.rgb.size() / 3 / 1000) << step.what;
    }
}

}  // namespace
}  // namespace tiptoe
