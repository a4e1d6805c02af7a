// What lamps cost: the frame time of one lit room drawn with 0, 1, 4, 16, 64 and 256 point lamps.
// Each drawn object takes at most a few lamps (the strongest at it), so the cost of a pixel stops
// growing once every object has its share; only the choosing (a few comparisons per object and lamp
// in view) grows with the count.
//
//   bench_lamps [--frames N] [--quality Q]
//
// Needs an X display (run it under `xvfb-run -a -s '-screen 0 1280x720x24'` on a machine without one).
// The room: a 24 x 24 m floor of 144 tiles and 48 pillars, seen from above at an angle, a sun, and the
// lamps on a grid over the floor, each reaching 5 m.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "app/RealtimeHost.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"

namespace {

using namespace tiptoe;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

std::string Room(int lamps) {
    std::string s = R"({"name": "lamps", "objects": [
      {"name": "Camera", "position": [0, 14, 16], "rotation": [-42, 0, 0],
       "components": [{"type": "Camera", "fields": {"fieldOfView": 60}}]},
      {"name": "Sun", "rotation": [-60, 30, 0], "components": [{"type": "Light", "fields": {"intensity": 0.3}}]})";
    auto num = [](float f) { return std::to_string(f); };
    for (int x = 0; x < 12; ++x)
        for (int z = 0; z < 12; ++z) {
            float shade = 0.55f + 0.1f * static_cast<float>((x + z) % 3);
            s += R"(, {"name": "Tile", "position": [)" + num(-11.0f + 2.0f * x) + ", -0.05, " +
                 num(-11.0f + 2.0f * z) + R"(], "scale": [2, 0.1, 2], "components": [{"type": "MeshRenderer",
                 "fields": {"mesh": "box", "color": [)" + num(shade) + ", " + num(shade) + ", " + num(shade) +
                 ", 1]}}]}";
        }
    for (int i = 0; i < 48; ++i) {
        float x = -10.0f + 20.0f * static_cast<float>(i % 8) / 7.0f, z = -10.0f + 4.0f * static_cast<float>(i / 8);
        s += R"(, {"name": "Pillar", "position": [)" + num(x) + ", 1, " + num(z) +
             R"(], "scale": [0.5, 1, 0.5], "components": [{"type": "MeshRenderer", "fields": {"mesh": "cylinder",
             "color": [0.8, 0.7, 0.6, 1]}}]})";
    }
    int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(std::max(lamps, 1)))));
    for (int i = 0; i < lamps; ++i) {
        float x = -11.0f + 22.0f * (static_cast<float>(i % side) + 0.5f) / static_cast<float>(side);
        float z = -11.0f + 22.0f * (static_cast<float>(i / side) + 0.5f) / static_cast<float>(side);
        s += R"(, {"name": "Lamp", "position": [)" + num(x) + ", 1.5, " + num(z) +
             R"(], "components": [{"type": "Light", "fields": {"type": "Point", "intensity": 2, "range": 5,
             "color": [1, 0.85, 0.6, 1]}}]})";
    }
    return s + "]}";
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300;
    HostOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            frames = std::max(20, std::atoi(argv[++i]));
        } else if (a == "--quality" && i + 1 < argc) {
            options.quality = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: bench_lamps [--frames N] [--quality Q]\n");
            return 2;
        }
    }
    RegisterEngineTypes(TypeRegistry::Global());
    World world;
    std::string error;
    options.vsync = false;
    auto host = RealtimeHost::Create(world, options, error);
    if (!host || !host->GetRenderer()) {
        std::fprintf(stderr, "bench_lamps: %s\n", host ? "no renderer (headless?)" : error.c_str());
        return 1;
    }
    Log::SetEcho(false);
    fs::path file = fs::temp_directory_path() / ("bench_lamps_" + std::to_string(getpid()) + ".json");
    for (int lamps : {0, 1, 4, 16, 64, 256}) {
        std::ofstream(file) << Room(lamps);
        std::vector<std::string> errors;
        if (!world.Scenes().LoadFileNow(file, errors)) {
            std::fprintf(stderr, "bench_lamps: %s\n", errors.empty() ? "cannot load" : errors.front().c_str());
            return 1;
        }
        auto frame = [&] {
            host->PumpEvents();
            world.Frame(1.0f / 60.0f);
            host->EndFrame();
        };
        for (int i = 0; i < 30; ++i) frame();
        std::vector<double> ms;
        auto last = Clock::now();
        for (int i = 0; i < frames; ++i) {
            frame();
            auto now = Clock::now();
            ms.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        }
        const RenderStats& stats = host->GetRenderer()->Stats();
        std::printf("lamps=%d quality=%d median_ms=%.3f draw_calls=%d frames=%d\n", lamps,
                    QualitySettings::GetQualityLevel(), Median(ms), stats.drawCalls, frames);
    }
    fs::remove(file);
    return 0;
}
