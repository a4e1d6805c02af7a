// Rooms culled by the house's structure, drawn: two rooms side by side, A (x -4 to 0) with the camera and
// B (x 0 to 4) with a red box and a lamp, the wall between them closed or with a door and its opening.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <unistd.h>
#include <cstdlib>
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

// Builds a small scene as JSON text, draws it with room culling off and then on, and compares the
// two runs by their recorded draws and screenshots. Box writes one object and Rooms joins them
// into a scene; the fixture's Load puts that text on disk and loads it, and Draw renders whatever
// is loaded, so Load has to come first. The unculled run is the yardstick for what culling must
// drop behind a closed wall and keep through a door.
std::string Box(const std::string& name, Vec3 lo, Vec3 hi, const char* color) {
    // Corners become centre and size: Floor A, from (-4, -0.1, -3) to (0, 0, 3), gets position
    // (-2, -0.05, 0) and scale (4, 0.1, 6).
    Vec3 c = (lo + hi) * 0.5f, s = hi - lo;
    auto v = [](Vec3 a) {
        return "[" + std::to_string(a.x) + "," + std::to_string(a.y) + "," + std::to_string(a.z) + "]";
    };
    return R"({"name": ")" + name + R"(", "position": )" + v(c) + R"(, "scale": )" + v(s) +
           R"(, "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "color": )" + color + "}}]}";
}

std::string Rooms(bool door) {
    const char* grey = "[0.7, 0.7, 0.7, 1]";
    // The dividing wall at x = 0 (0.2 thick, in A), with a 1.2 m door in the middle when there is one.
    std::string wall = door ? Box("Wall left", {-0.2f, 0, -3}, {0, 3, -0.6f}, grey) + "," +
                                  Box("Wall right", {-0.2f, 0, 0.6f}, {0, 3, 3}, grey) + "," +
                                  Box("Lintel", {-0.2f, 2.2f, -0.6f}, {0, 3, 0.6f}, grey)
                            : Box("Wall", {-0.2f, 0, -3}, {0, 3, 3}, grey);
    // The portal fills the gap the wall pieces leave, z -0.6 to 0.6 and y 0 to 2.2, halfway
    // through the wall's thickness. The text brings its own leading comma, so the object list
    // stays valid JSON when there is no door.
    std::string portal = door ? R"(,{"name": "Door", "position": [-0.1, 1.1, 0], "rotation": [0, 90, 0], "components": [
        {"type": "RenderPortal", "fields": {"back": "A", "front": "B", "size": [1.2, 2.2]}}]})"
                              : "";
    // A and B have no position of their own, so their children's coordinates are also world
    // coordinates. The lamp at x 0.8 with range 3.5 reaches past the wall into A.
    return R"({"name": "rooms", "objects": [
      {"name": "Camera", "position": [-3.5, 1.4, 0], "rotation": [0, -90, 0], "components": [{"type": "Camera"}]},
      {"name": "Sun", "rotation": [-50, 30, 0], "components": [{"type": "Light", "fields": {"shadows": false}}]},
      {"name": "A", "components": [{"type": "RenderRoom", "fields": {"room": "A", "size": [4, 3.2, 6], "center": [-2, 1.5, 0]}}],
       "children": [)" + Box("Floor A", {-4, -0.1f, -3}, {0, 0, 3}, grey) + "," + wall + R"(]},
      {"name": "B", "components": [{"type": "RenderRoom", "fields": {"room": "B", "size": [4, 3.2, 6], "center": [2, 1.5, 0]}}],
       "children": [)" + Box("Floor B", {0, -0.1f, -3}, {4, 0, 3}, grey) + "," +
           Box("Red", {1.5f, 0, -0.5f}, {2.5f, 2, 0.5f}, "[0.9, 0.05, 0.05, 1]") + "," +
           Box("Wall B", {3.9f, 0, -3}, {4, 3, 3}, grey) + R"(,
         {"name": "Lamp", "position": [0.8, 0.5, 2.0], "components": [{"type": "Light", "fields": {"type": "Point", "range": 3.5, "intensity": 3}}]}]}
      )" + portal + "]}";
}

class RoomCullingTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testing::EnsureDisplay(why)) GTEST_SKIP() << why;
        RegisterEngineTypes(TypeRegistry::Global());
        dir = fs::temp_directory_path() / ("tiptoe-rooms-" + std::to_string(getpid()));
        fs::create_directories(dir);
        QualitySettings::SetQualityLevel(world, 1);
        std::string error;
        host = testing::DrawingWindow::Open(world, error);
        ASSERT_TRUE(host) << error;
    }
    void TearDown() override {
        host.reset();
        fs::remove_all(dir);
    }
    void Load(bool door) {
        fs::path file = dir / "rooms.json";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the loader reads it.
        std::ofstream(file) << Rooms(door);
        std::vector<std::string> errors;
        ASSERT_TRUE(world.Scenes().LoadFileNow(file, errors)) << (errors.empty() ? "" : errors.front());
    }
    /// Draws a frame with room culling on or off; returns what it drew and the picture (RGB rows).
    FrameRecord Draw(bool culling, std::vector<uint8_t>& picture) {
        host->GetRenderer()->Options().roomCulling = culling;
        FrameRecord record;
        for (int i = 0; i < 2; ++i) {
            // The first frame runs with the new culling setting already in place; only the second
            // is recorded, and the screenshot follows it.
            if (i == 1) host->GetRenderer()->CaptureNextFrame(&record);
            host->PumpEvents();
            world.Frame(1.0f / 60.0f);
            host->EndFrame();
        }
        EXPECT_TRUE(host->Screenshot(dir / "shot.png"));
        int w = 0, h = 0, n = 0;
        stbi_uc* data = stbi_load((dir / "shot.png").c_str(), &w, &h, &n, 3);
        picture.assign(data, data + static_cast<size_t>(w) * h * 3);
        stbi_image_free(data);
        return record;
    }
    // Tells the rooms apart by the x of each draw's translation: B's boxes are centred at 2, 2 and
    // 3.95, A's floor at -2 and its wall at -0.1. Draws are summed over all passes.
    static int DrawsInB(const FrameRecord& r) {
        int n = 0;
        for (const auto& pass : r.passes)
            for (const auto& d : pass.draws) n += d.model[3].x > 0.0f;
        return n;
    }
    static int MostLampsOnOneDraw(const FrameRecord& r) {
        int most = 0;
        for (const auto& pass : r.passes)
            for (const auto& d : pass.draws) most = std::max(most, d.lightCount);
        return most;
    }
    // Counts colour bytes, not pixels, that differ by more than 6; the subtraction is done in int,
    // so it cannot wrap. Extra bytes in the longer picture are ignored, so callers compare sizes
    // first.
    static size_t Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        size_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += std::abs(a[i] - b[i]) > 6;
        return n;
    }

    World world;
    // Opened on world, hence declared after it: members are destroyed in reverse order, so the
    // window goes first.
    std::unique_ptr<testing::DrawingWindow> host;
    fs::path dir;
};

TEST_F(RoomCullingTest, ARoomBehindAClosedWallIsNotDrawnNorDoesItsLampShineThroughTheWall) {
    Load(false);
    std::vector<uint8_t> all, culled;
    const FrameRecord everything = Draw(false, all);
    // Without this baseline, the zeros expected below could also come from a scene that never drew
    // B.
    ASSERT_EQ(DrawsInB(everything), 3) << "without culling, B's floor, box and wall are drawn (behind the wall)";
    ASSERT_GT(MostLampsOnOneDraw(everything), 0) << "and B's lamp reaches A's floor through the wall";

    const FrameRecord seen = Draw(true, culled);
    EXPECT_EQ(DrawsInB(seen), 0);
    EXPECT_EQ(MostLampsOnOneDraw(seen), 0);
    // Draw runs two culled frames, so 3 is the count for one frame, not a running total.
    EXPECT_EQ(host->GetRenderer()->Stats().roomCulled, 3);
}

TEST_F(RoomCullingTest, ARoomSeenThroughADoorLooksAsItDidWithoutCulling) {
    Load(true);
    std::vector<uint8_t> all, culled;
    Draw(false, all);
    const FrameRecord seen = Draw(true, culled);
    EXPECT_EQ(DrawsInB(seen), 3);
    EXPECT_GT(MostLampsOnOneDraw(seen), 0);
    ASSERT_EQ(all.size(), culled.size());
    EXPECT_LT(Differing(all, culled), all.size() / 1000) << "B drawn through the door only must look the same";
    // And B is there: the red box fills the middle of the door.
    int w = 0, h = 0;
    host->GetWindow()->DrawableSize(w, h);
    // Byte offset of the centre pixel's red, with green next to it. The view ray runs along +x at
    // height 1.4, under the lintel at 2.2, and meets the 2 m high red box at x 1.5.
    const size_t middle = (static_cast<size_t>(h / 2) * w + w / 2) * 3;
    EXPECT_GT(culled[middle], 3 * culled[middle + 1]);
}

}  // namespace
}  // namespace tiptoe
