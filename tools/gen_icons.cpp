// Makes the inventory icons of the item kinds (content/textures/items/KIND.png, 128 x 128): each item
// prefab drawn by the game's own renderer in a small window, seen from above at an angle on a soft
// background, with rounded corners. Run it after changing an item (tools/gen_items.py). The kinds are
// those of the table in game/core/ItemCategory.h.
//
//   gen_icons [--out DIR] [KIND...]   (default: every kind, into the content folder's textures/items/)
//
// Needs an X display (run it under `xvfb-run -a -s '-screen 0 1280x720x24'` on a machine without one).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <stb_image.h>
#include <stb_image_write.h>
#include <unistd.h>

#include "app/App.h"
#include "app/RealtimeHost.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/QualitySettings.h"
#include "game/core/ItemCategory.h"

namespace {

using namespace tiptoe;
namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kSize = 128;

/// The icon's scene: the item (its glow left out) and a camera that frames its collider.
json IconScene(const std::string& kind, const json& prefab) {
    // The prefab must hold a BoxCollider with size and center, as the framing is worked out from
    // them alone. With several, the last one counts.
    json box;
    for (const auto& c : prefab["object"]["components"])
        if (c["type"] == "BoxCollider") box = c["fields"];
    float size[3] = {box["size"][0], box["size"][1], box["size"][2]};
    float center[3] = {box["center"][0], box["center"][1], box["center"][2]};
    // Half the box's diagonal is the radius of a sphere around it, so the item fits the view from
    // whichever side the camera looks.
    float radius = 0.5f * std::sqrt(size[0] * size[0] + size[1] * size[1] + size[2] * size[2]);
    const float fov = 30.0f;
    // The 1.08 leaves a margin. A 1 x 1 x 1 box has radius 0.866, and with half the view angle at
    // 15 degrees the camera stands about 3.49 from its centre.
    float distance = radius / std::tan(fov * 0.5f * 3.14159265f / 180.0f) * 1.08f;
    // From the front right, above: the direction from the camera to the item.
    float dir[3] = {-0.45f, -0.55f, -0.70f};
    float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // The direction must have length 1 before it is used: the eye is moved back by exactly the
    // distance, and asin takes dir[1] as a sine.
    for (float& d : dir) d /= len;
    float eye[3] = {center[0] - dir[0] * distance, center[1] - dir[1] * distance, center[2] - dir[2] * distance};
    float pitch = std::asin(dir[1]) * 180.0f / 3.14159265f;
    // Zero yaw means looking along -z, hence the two minus signs. The direction above gives a
    // pitch of about -33.5 and a yaw of about 32.7 degrees.
    float yaw = std::atan2(-dir[0], -dir[2]) * 180.0f / 3.14159265f;
    // The item gets no position here, while the eye was computed from the collider's centre as
    // scene coordinates; moving the item means moving the eye with it.
    return json{{"name", "icon"},
                {"objects",
                 json::array({
                     {{"name", "Camera"},
                      {"position", {eye[0], eye[1], eye[2]}},
                      {"rotation", {pitch, yaw, 0}},
                      {"components",
                       json::array({{{"type", "Camera"},
                                     {"fields",
                                      {{"fieldOfView", fov},
                                       {"nearClipPlane", 0.01},
                                       {"backgroundColor", {0.86, 0.84, 0.78, 1}}}}}})}},
                     {{"name", "Sun"},
                      {"rotation", {-55, -40, 0}},
                      {"components",
                       json::array({{{"type", "Light"},
                                     {"fields",
                                      {{"intensity", 1.1},
                                       {"shadows", false},
                                       {"ambientColor", {0.55, 0.55, 0.6, 1}}}}}})}},
                     {{"name", kind},
                      {"prefab", "prefabs/items/" + kind + ".json"},
                      {"overrides", json::array({{{"path", "Indication"}, {"active", false}}})}},
                 })}};
}

/// Rounds the corners (transparent outside) and darkens a thin rim, so icons sit well in the slots.
void Frame(std::vector<uint8_t>& rgba) {
    const float r = 18.0f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // Distance beyond the inner square whose corners are the centres of the corner arcs.
            // It is 0 inside that square, so along the straight sides just one of qx and qy
            // counts, and in the corners both do.
            float qx = std::max(std::abs(px - kSize / 2.0f) - (kSize / 2.0f - r), 0.0f);
            float qy = std::max(std::abs(py - kSize / 2.0f) - (kSize / 2.0f - r), 0.0f);
            float inside = r - std::sqrt(qx * qx + qy * qy);  // pixels inside the rounded edge
            size_t i = (static_cast<size_t>(y) * kSize + x) * 4;
            // The one-pixel ramp smooths the edge. Pixel (0, 64) has inside 0.5 and alpha 127; the
            // corner pixel (0, 0) has inside about -6.7 and alpha 0.
            rgba[i + 3] = static_cast<uint8_t>(std::clamp(inside, 0.0f, 1.0f) * 255.0f);
            if (inside < 3.0f)
                for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<uint8_t>(rgba[i + c] * 0.6f);
        }
}

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path content = TIPTOE_CONTENT_DIR;
    fs::path out = content / "textures" / "items";
    const auto& allKinds = EnumNames<ItemCategory>::names;
    std::vector<std::string> kinds;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (std::find(allKinds.begin(), allKinds.end(), a) != allKinds.end()) {
            kinds.emplace_back(a);
        } else {
            std::fprintf(stderr, "usage: gen_icons [--out DIR] [KIND...] (KIND one of game/core/ItemCategory.h)\n");
            return 2;
        }
    }
    if (kinds.empty()) kinds.assign(allKinds.begin(), allKinds.end());
    RegisterAllTypes(TypeRegistry::Global());
    World world;
    InstallPhysics(world);
    HostOptions options;
    options.width = kSize;
    options.height = kSize;
    options.quality = 3;
    std::string error;
    auto host = RealtimeHost::Create(world, options, error);
    if (!host || host->Headless()) {
        std::fprintf(stderr, "gen_icons: %s\n", host ? "needs a window (an X display)" : error.c_str());
        return 1;
    }
    Log::SetEcho(false);
    std::error_code ec;
    fs::create_directories(out, ec);
    fs::path scene = fs::temp_directory_path() / ("gen_icons_" + std::to_string(getpid()) + ".json");
    for (const std::string& kind : kinds) {
        std::ifstream in(content / "prefabs" / "items" / (kind + ".json"));
        json prefab = json::parse(in, nullptr, false);
        if (prefab.is_discarded()) {
            std::fprintf(stderr, "gen_icons: cannot read prefabs/items/%s.json\n", kind.c_str());
            return 1;
        }
        std::ofstream(scene) << IconScene(kind, prefab).dump();
        std::vector<std::string> errors;
        if (!world.Scenes().LoadFileNow(scene, errors)) {
            std::fprintf(stderr, "gen_icons: %s: %s\n", kind.c_str(), errors.empty() ? "" : errors.front().c_str());
            return 1;
        }
        for (int f = 0; f < 2; ++f) {
            host->PumpEvents();
            world.Frame(0.0f);  // no time passes: the item stays where it was put
            host->EndFrame();
        }
        fs::path shot = fs::temp_directory_path() / ("gen_icons_" + std::to_string(getpid()) + ".png");
        if (!host->Screenshot(shot)) return 1;
        int w = 0, h = 0, n = 0;
        stbi_uc* data = stbi_load(shot.c_str(), &w, &h, &n, 4);
        if (!data || w != kSize || h != kSize) {
            std::fprintf(stderr, "gen_icons: the window is %dx%d, not %dx%d\n", w, h, kSize, kSize);
            return 1;
        }
        std::vector<uint8_t> rgba(data, data + static_cast<size_t>(w) * h * 4);
        stbi_image_free(data);
        fs::remove(shot, ec);
        Frame(rgba);
        fs::path file = out / (Lower(kind) + ".png");
        if (!stbi_write_png(file.c_str(), kSize, kSize, 4, rgba.data(), kSize * 4)) {
            std::fprintf(stderr, "gen_icons: cannot write %s\n", file.c_str());
            return 1;
        }
        std::printf("%s\n", file.c_str());
    }
    fs::remove(scene, ec);
    return 0;
}
