// Our side of the one-room comparison against Godot (tools/godot_compare/run.sh): a scene file drawn at
// one quality level in a 1280x720 window with vsync off, the median frame after a warm-up, and the
// fragment shader's invocations of a frame from the driver's own counter (pipeline statistics).
//
//   bench_one_room [--quality Q] [--frames N] [--warmup N] [--scene-file FILE] [--screenshot FILE]
//   bench_one_room --levels     (the quality table, one line a level, for the script to match in Godot)
//
// A frame is what the game's own loop does: events, World::Frame, the buffer swap. Needs an X display
// (run.sh starts one with xvfb-run).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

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

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

int Usage(const std::string& problem) {
    std::fprintf(stderr,
                 "bench_one_room: %s\nusage: bench_one_room [--quality Q] [--frames N] [--warmup N] "
                 "[--scene-file FILE] [--screenshot FILE] | --levels\n",
                 problem.c_str());
    return 2;
}

/// A whole number from `text`, or false when it is not one within [lo, hi].
bool ParseInt(const char* text, int lo, int hi, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

void PrintLevels() {
    for (int q = 0; q < QualitySettings::LevelCount(); ++q) {
        const QualityLevel& l = QualitySettings::Level(q);
        std::printf("level %d %s render_scale=%.2f msaa=%d edge_filter=%d shadow_map=%d shadow_distance=%.1f "
                    "shadow_filter=%d\n",
                    q, l.name, l.renderScale, l.msaa, l.edgeFilter ? 1 : 0, l.shadowMapSize, l.shadowDistance,
                    l.shadowFilter);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300, warmup = 60;
    HostOptions options;
    options.vsync = false;
    std::string sceneFile, shot;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--levels") {
            PrintLevels();
            return 0;
        }
        if (i + 1 >= argc) return Usage(std::string(a) + " needs a value");
        const char* v = argv[++i];
        if (a == "--quality") {
            if (!ParseInt(v, 0, QualitySettings::LevelCount() - 1, options.quality))
                return Usage("--quality expects a level from 0 to " + std::to_string(QualitySettings::LevelCount() - 1) +
                             ", got '" + v + "'");
        } else if (a == "--frames") {
            if (!ParseInt(v, 10, 1000000, frames)) return Usage(std::string("--frames expects 10 or more, got '") + v + "'");
        } else if (a == "--warmup") {
            if (!ParseInt(v, 0, 1000000, warmup)) return Usage(std::string("--warmup expects 0 or more, got '") + v + "'");
        } else if (a == "--scene-file") {
            sceneFile = v;
        } else if (a == "--screenshot") {
            shot = v;
        } else {
            return Usage("unknown option " + std::string(a));
        }
    }

    RegisterEngineTypes(TypeRegistry::Global());
    World world;
    std::string error;
    auto host = RealtimeHost::Create(world, options, error);
    if (!host || !host->GetRenderer()) {
        std::fprintf(stderr, "bench_one_room: %s\n", host ? "no renderer (headless?)" : error.c_str());
        return 1;
    }
    host->GetWindow()->SetVsync(false);
    const std::filesystem::path file =
        sceneFile.empty() ? world.Scenes().ContentRoot() / "scenes/one_room.json" : std::filesystem::path(sceneFile);
    std::vector<std::string> errors;
    if (!world.Scenes().LoadFileNow(file, errors)) {
        for (auto& e : errors) std::fprintf(stderr, "bench_one_room: %s\n", e.c_str());
        return 1;
    }
    Log::SetEcho(false);
    auto frame = [&] {
        host->PumpEvents();
        world.Frame(1.0f / 60.0f);
        host->EndFrame();
    };
    for (int i = 0; i < warmup; ++i) frame();

    std::vector<double> ms;
    auto last = Clock::now();
    for (int i = 0; i < frames; ++i) {
        frame();
        auto now = Clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    // Counted after the timed frames: each count waits for the driver to finish its pass.
    Renderer& renderer = *host->GetRenderer();
    std::vector<double> fragments;
    RenderStats::Fragments passes;
    for (int i = 0; i < 5; ++i) {
        renderer.Options().countFragments = true;
        frame();
        renderer.Options().countFragments = false;
        passes = renderer.Stats().fragments;
        if (passes.counted) fragments.push_back(static_cast<double>(passes.Total()));
    }
    int ww = 0, wh = 0;
    host->GetWindow()->DrawableSize(ww, wh);
    const int q = QualitySettings::GetQualityLevel(world);
    std::printf("ours quality=%d (%s) window=%dx%d median_ms=%.3f frames=%d draw_calls=%d fragments=%.0f "
                "(shadow=%llu opaque=%llu transparent=%llu present=%llu overlay=%llu)\n",
                q, QualitySettings::Level(q).name, ww, wh, Median(ms), frames, renderer.Stats().drawCalls,
                fragments.empty() ? -1.0 : Median(fragments), static_cast<unsigned long long>(passes.shadow),
                static_cast<unsigned long long>(passes.opaque), static_cast<unsigned long long>(passes.transparent),
                static_cast<unsigned long long>(passes.present), static_cast<unsigned long long>(passes.overlay));
    std::fflush(stdout);
    if (!shot.empty() && !host->Screenshot(shot)) return 1;
    world.Clear();
    host.reset();
    return 0;
}
