// What the renderer's savings buy in the house, in play: the first level (the husband in the kitchen, the
// wife patrolling and her view in the corner) at 1280x720, each quality level, frame time, draw calls and
// the fragment shader's invocations per frame (the driver's own counter), with the savings on and off
// (or the sun's shadows on and off) in blocks that take turns, so both sides see the same machine.
//
//   bench_house_render [--frames N] [--quality Q] [--scene N] [--compare | --aa | --still |
//                       --against CHANGES]                               (default: every level)
//
// --compare takes turns between the renderer with its savings off (the opaque surfaces in texture order,
// every room drawn) and on, shadows on both sides, instead of shadows off and on. Every block also counts
// the fragment shader's invocations of one frame (the driver's pipeline statistics, where it has them),
// pass by pass; the passes of the first side (the game's settings) are printed under each level.
// --aa takes turns between the level's anti-aliasing (multisampling or the edge filter) and none.
// --against takes turns between the level as it is and the level with CHANGES, a comma-separated list of
// scale=F, msaa=N, filter=0|1 and shadowmap=N (e.g. --against msaa=0,filter=1: the edge filter instead of
// multisampling), to try a level's settings out before changing the table.
// --still takes turns between the shadow map of what never moves kept from frame to frame (drawn once,
// copied into each frame's map) and every caster drawn into each frame's map.
// Each level also tells how often that still map was drawn (at load, on switching to the level, while
// measured) and what the dearest of those frames took.
//
// Needs an X display (run it under `xvfb-run -a -s '-screen 0 1280x720x24'` on a machine without one).
// A frame here is what the game's own loop does: events, World::Frame, the buffer swap; vsync is off.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/GameTypes.h"
#include "app/RealtimeHost.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/World.h"
#include "engine/nav/NavigationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/render/Light.h"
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

}  // namespace

int main(int argc, char** argv) {
    int frames = 200, only = -1, scene = 2;
    bool compare = false, aa = false, stillSides = false;
    const char* against = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            frames = std::max(20, std::atoi(argv[++i]));
        } else if (a == "--quality" && i + 1 < argc) {
            only = std::atoi(argv[++i]);
        } else if (a == "--compare") {
            compare = true;
        } else if (a == "--aa") {
            aa = true;
        } else if (a == "--still") {
            stillSides = true;
        } else if (a == "--against" && i + 1 < argc) {
            against = argv[++i];
        } else if (a == "--scene" && i + 1 < argc) {
            scene = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: bench_house_render [--frames N] [--quality Q] [--scene N] "
                                 "[--compare | --aa | --still | --against CHANGES]\n");
            return 2;
        }
    }
    // The level with --against's changes, for side B.
    auto changed = [&](QualityLevel level) -> std::optional<QualityLevel> {
        std::string list = against;
        size_t at = 0;
        while (at <= list.size()) {
            size_t end = std::min(list.find(',', at), list.size());
            const std::string item = list.substr(at, end - at);
            const size_t eq = item.find('=');
            const std::string key = item.substr(0, eq);
            const char* value = eq == std::string::npos ? "" : item.c_str() + eq + 1;
            char* rest = nullptr;
            const double v = std::strtod(value, &rest);
            if (eq == std::string::npos || rest == value || *rest != '\0') {
                std::fprintf(stderr, "bench_house_render: --against: \"%s\" is not KEY=NUMBER\n", item.c_str());
                return std::nullopt;
            }
            if (key == "scale") {
                level.renderScale = static_cast<float>(v);
            } else if (key == "msaa") {
                level.msaa = static_cast<int>(v);
            } else if (key == "filter") {
                level.edgeFilter = v != 0.0;
            } else if (key == "shadowmap") {
                level.shadowMapSize = static_cast<int>(v);
            } else {
                std::fprintf(stderr, "bench_house_render: --against: unknown setting \"%s\" (scale, msaa, filter, "
                                     "shadowmap)\n", key.c_str());
                return std::nullopt;
            }
            at = end + 1;
        }
        return level;
    };
    if (against && !changed(QualityLevel{})) return 2;
    RegisterAllTypes(TypeRegistry::Global());
    World world;
    auto store = PreferenceStore::OpenInMemory();
    PlayerPrefs::Attach(store.get());
    world.Provide<PreferenceStore>(store.get());
    InstallPhysics(world);
    InstallNavigation(world);
    InstallAnimation(world);
    HostOptions options;
    options.vsync = false;
    std::string error;
    auto host = RealtimeHost::Create(world, options, error);
    if (!host || !host->GetRenderer()) {
        std::fprintf(stderr, "bench_house_render: %s\n", host ? "no renderer (headless?)" : error.c_str());
        return 1;
    }
    Log::SetEcho(false);
    auto frame = [&] {
        host->PumpEvents();
        world.Frame(1.0f / 60.0f);
        host->EndFrame();
    };
    // Times one frame; `still` takes the time when the frame drew the map of the still shadows.
    struct StillDraws {
        int count = 0;
        double dearest = 0.0;
    };
    auto timedFrame = [&](StillDraws* still) {
        const auto start = Clock::now();
        frame();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (still && host->GetRenderer()->Stats().stillShadowDraws > 0) {
            ++still->count;
            still->dearest = std::max(still->dearest, ms);
        }
        return ms;
    };
    if (!world.Scenes().SetContentRoot(TIPTOE_CONTENT_DIR)) return 1;
    world.Scenes().SetWaitForReader(true);
    world.Scenes().LoadScene(scene);
    StillDraws atLoad;
    std::vector<double> loadFrames;
    for (int i = 0; i < 600 && world.Scenes().ActiveSceneIndex() != scene; ++i) loadFrames.push_back(timedFrame(&atLoad));
    if (world.Scenes().ActiveSceneIndex() != scene) {
        std::fprintf(stderr, "bench_house_render: scene %d did not load\n", scene);
        return 1;
    }
    // Past the start cut scene and the objective: press OK as the player would once the card is up, until
    // the husband is in play, then let play settle.
    auto inPlay = [&] {
        GameObject* player = world.Find("Player");
        return player && player->ActiveInHierarchy();
    };
    for (int i = 0; i < 1800 && !inPlay(); ++i) {
        loadFrames.push_back(timedFrame(&atLoad));
        if (GameObject* canvas = world.Find("Canvas"); canvas && i % 30 == 29) canvas->SendMessage("OkBtnClicked");
    }
    if (!inPlay()) {
        std::fprintf(stderr, "bench_house_render: the level did not start (no active Player)\n");
        return 1;
    }
    for (int i = 0; i < 30; ++i) loadFrames.push_back(timedFrame(&atLoad));
    std::printf("before play (%zu frames, median %.3f ms): the still shadow map drawn %d times, the dearest of "
                "those frames %.3f ms\n",
                loadFrames.size(), Median(loadFrames), atLoad.count, atLoad.dearest);
    Light* sun = nullptr;
    for (Light* l : world.FindObjectsOfType<Light>())
        if (!l->IsLamp() && !sun) sun = l;

    Renderer& renderer = *host->GetRenderer();
    const RenderOptions saved = renderer.Options();
    // The fragment shader's invocations of one frame, pass by pass, from the driver's own counter (the
    // renderer's pipeline-statistics queries around each pass; not counted without the counter).
    auto countedFrame = [&]() -> RenderStats::Fragments {
        renderer.Options().countFragments = true;
        frame();
        renderer.Options().countFragments = false;
        return renderer.Stats().fragments;
    };
    // Side A and side B take turns in short blocks, so a change in the machine's load while the benchmark
    // runs falls on both sides alike and the difference stays readable on a busy machine. Without
    // --compare the sides are the sun's shadows on and off, with it the renderer's savings on and off.
    struct Side {
        std::vector<double> ms, fragments;
        std::vector<RenderStats::Fragments> passes;
        int calls = 0, roomCulled = 0;
        StillDraws still;  // in its measured frames
        // The median of one pass's counts over the counted frames.
        double Pass(uint64_t RenderStats::Fragments::*field) const {
            std::vector<double> v;
            for (const auto& p : passes) v.push_back(static_cast<double>(p.*field));
            return Median(v);
        }
    };
    QualityLevel sideB;  // --against's
    auto setSide = [&](bool a) {
        if (compare) {
            renderer.Options() = a ? saved : RenderOptions{false, false, false, true};
        } else if (aa) {
            renderer.Options().antiAliasing = a;
        } else if (stillSides) {
            renderer.Options().stillShadows = a;
        } else if (against) {
            renderer.Options().quality = a ? nullptr : &sideB;
        } else if (sun) {
            sun->shadows = a;
        }
    };
    auto measure = [&](Side& a, Side& b) {
        constexpr int kBlock = 10, kSettle = 3;  // after a switch the shadow map is made again
        for (int block = 0; block * kBlock < 2 * frames; ++block) {
            const bool sideA = block % 2 == 0;
            Side& side = sideA ? a : b;
            setSide(sideA);
            for (int i = 0; i < kSettle; ++i) frame();
            const RenderStats::Fragments counts = countedFrame();
            side.fragments.push_back(counts.counted ? static_cast<double>(counts.Total()) : -1.0);
            side.passes.push_back(counts);
            for (int i = 0; i < kBlock; ++i) side.ms.push_back(timedFrame(&side.still));
            side.calls = renderer.Stats().drawCalls;
            side.roomCulled = renderer.Stats().roomCulled;
        }
        setSide(true);
    };
    int ww = 0, wh = 0;
    host->GetWindow()->DrawableSize(ww, wh);
    const double pixels = static_cast<double>(ww) * wh;
    for (int q = 0; q < QualitySettings::LevelCount(); ++q) {
        if (only >= 0 && q != only) continue;
        QualitySettings::SetQualityLevel(q);
        if (against) sideB = *changed(QualitySettings::Level(q));
        StillDraws onSwitch;
        double switchWorst = 0.0;
        for (int i = 0; i < 20; ++i) switchWorst = std::max(switchWorst, timedFrame(&onSwitch));
        Side a, b;
        measure(a, b);
        const double msA = Median(a.ms), msB = Median(b.ms);
        const double fragA = Median(a.fragments), fragB = Median(b.fragments);
        if (compare) {
            std::printf("gameplay quality=%d (%s) after: median_ms=%.3f draw_calls=%d fragments=%.0f per_pixel=%.2f "
                        "rooms_culled=%d | before: median_ms=%.3f draw_calls=%d fragments=%.0f per_pixel=%.2f | "
                        "after/before=%.2f frames=%d\n",
                        q, QualitySettings::Level(q).name, msA, a.calls, fragA, fragA / pixels, a.roomCulled, msB,
                        b.calls, fragB, fragB / pixels, msB > 0 ? msA / msB : 0.0, frames);
        } else if (aa) {
            std::printf("gameplay quality=%d (%s) median_ms=%.3f fragments=%.0f per_pixel=%.2f | no anti-aliasing: "
                        "median_ms=%.3f fragments=%.0f per_pixel=%.2f | anti-aliasing's share=%.0f%% frames=%d\n",
                        q, QualitySettings::Level(q).name, msA, fragA, fragA / pixels, msB, fragB, fragB / pixels,
                        msA > 0 ? 100.0 * (msA - msB) / msA : 0.0, frames);
        } else if (stillSides) {
            std::printf("gameplay quality=%d (%s) median_ms=%.3f draw_calls=%d fragments=%.0f per_pixel=%.2f | every "
                        "caster drawn each frame: median_ms=%.3f draw_calls=%d fragments=%.0f per_pixel=%.2f | "
                        "kept/drawn=%.2f frames=%d\n",
                        q, QualitySettings::Level(q).name, msA, a.calls, fragA, fragA / pixels, msB, b.calls, fragB,
                        fragB / pixels, msB > 0 ? msA / msB : 0.0, frames);
        } else if (against) {
            std::printf("gameplay quality=%d (%s) median_ms=%.3f draw_calls=%d fragments=%.0f per_pixel=%.2f | with %s: "
                        "median_ms=%.3f draw_calls=%d fragments=%.0f per_pixel=%.2f | changed/as is=%.2f frames=%d\n",
                        q, QualitySettings::Level(q).name, msA, a.calls, fragA, fragA / pixels, against, msB, b.calls,
                        fragB, fragB / pixels, msA > 0 ? msB / msA : 0.0, frames);
        } else {
            std::printf("gameplay quality=%d (%s) median_ms=%.3f draw_calls=%d fragments=%.0f per_pixel=%.2f | sun "
                        "shadows off: median_ms=%.3f draw_calls=%d fragments=%.0f per_pixel=%.2f | shadows' "
                        "share=%.0f%% frames=%d\n",
                        q, QualitySettings::Level(q).name, msA, a.calls, fragA, fragA / pixels, msB, b.calls, fragB,
                        fragB / pixels, msA > 0 ? 100.0 * (msA - msB) / msA : 0.0, frames);
        }
        // Where the fragments of side A (the game's own settings) go, and of side B with --against.
        using F = RenderStats::Fragments;
        auto printPasses = [&](const Side& side, const char* label) {
            std::printf("  passes quality=%d%s: shadow=%.0f target=%.0f opaque=%.0f transparent=%.0f present=%.0f "
                        "overlay=%.0f (per screen pixel: %.2f %.2f %.2f %.2f %.2f %.2f)\n",
                        q, label, side.Pass(&F::shadow), side.Pass(&F::target), side.Pass(&F::opaque),
                        side.Pass(&F::transparent), side.Pass(&F::present), side.Pass(&F::overlay),
                        side.Pass(&F::shadow) / pixels, side.Pass(&F::target) / pixels, side.Pass(&F::opaque) / pixels,
                        side.Pass(&F::transparent) / pixels, side.Pass(&F::present) / pixels,
                        side.Pass(&F::overlay) / pixels);
        };
        printPasses(a, "");
        if (against) printPasses(b, " changed");
        std::printf("  still quality=%d: worst measured frame %.3f ms; the still shadow map drawn in %d of them "
                    "(dearest %.3f ms); on switching to this level drawn %d times, the dearest of its first 20 "
                    "frames %.3f ms\n",
                    q, *std::max_element(a.ms.begin(), a.ms.end()), a.still.count, a.still.dearest, onSwitch.count,
                    switchWorst);
        std::fflush(stdout);
    }
    world.Clear();
    host.reset();
    PlayerPrefs::Attach(nullptr);
    return 0;
}
