// Frame time and draw calls of the game-play scene (the first level, in the house) at each quality
// level, and what the sun's shadows cost there: frames with the sun's shadows on and off, taking
// turns. The player is in play (the objective's OK pressed), looking from where the level puts him.
//
//   bench_gameplay [--frames N] [--quality Q] [--scene N]      (default: every quality level, scene 2)
//
// Needs an X display (run it under `xvfb-run -a -s '-screen 0 1280x720x24'` on a machine without one).
// A frame here is what the game's own loop does: events, World::Frame, the buffer swap; vsync is off.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            frames = std::max(20, std::atoi(argv[++i]));
        } else if (a == "--quality" && i + 1 < argc) {
            only = std::atoi(argv[++i]);
        } else if (a == "--scene" && i + 1 < argc) {
            scene = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: bench_gameplay [--frames N] [--quality Q] [--scene N]\n");
            return 2;
        }
    }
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
        std::fprintf(stderr, "bench_gameplay: %s\n", host ? "no renderer (headless?)" : error.c_str());
        return 1;
    }
    Log::SetEcho(false);
    auto frame = [&] {
        host->PumpEvents();
        world.Frame(1.0f / 60.0f);
        host->EndFrame();
    };
    if (!world.Scenes().SetContentRoot(TIPTOE_CONTENT_DIR)) return 1;
    world.Scenes().SetWaitForReader(true);
    world.Scenes().LoadScene(scene);
    for (int i = 0; i < 600 && world.Scenes().ActiveSceneIndex() != scene; ++i) frame();
    if (world.Scenes().ActiveSceneIndex() != scene) {
        std::fprintf(stderr, "bench_gameplay: scene %d did not load\n", scene);
        return 1;
    }
    // Past the start cut scene and the objective: press OK as the player would, then let play settle.
    for (int i = 0; i < 240; ++i) {
        frame();
        if (GameObject* canvas = world.Find("Canvas"); canvas && i % 30 == 29) canvas->SendMessage("OkBtnClicked");
    }
    Light* sun = nullptr;
    for (Light* l : world.FindObjectsOfType<Light>())
        if (!l->IsLamp() && !sun) sun = l;

    // Shadows on and off take turns in short blocks, so a change in the machine's load while the
    // benchmark runs falls on both sides alike and the share stays readable on a busy machine.
    auto measure = [&](int& callsOn, int& callsOff, double& msOn, double& msOff) {
        std::vector<double> on, off;
        constexpr int kBlock = 10, kSettle = 3;  // after a switch the shadow map is made again
        for (int block = 0; block * kBlock < 2 * frames; ++block) {
            bool shadows = block % 2 == 0;
            if (sun) sun->shadows = shadows;
            for (int i = 0; i < kSettle; ++i) frame();
            auto last = Clock::now();
            for (int i = 0; i < kBlock; ++i) {
                frame();
                auto now = Clock::now();
                (shadows ? on : off).push_back(std::chrono::duration<double, std::milli>(now - last).count());
                last = now;
            }
            (shadows ? callsOn : callsOff) = host->GetRenderer()->Stats().drawCalls;
        }
        if (sun) sun->shadows = true;
        msOn = Median(on);
        msOff = Median(off);
    };
    for (int q = 0; q < QualitySettings::LevelCount(); ++q) {
        if (only >= 0 && q != only) continue;
        QualitySettings::SetQualityLevel(q);
        for (int i = 0; i < 20; ++i) frame();
        int calls = 0, callsNoShadow = 0;
        double withShadows = 0.0, without = 0.0;
        measure(calls, callsNoShadow, withShadows, without);
        std::printf("gameplay quality=%d (%s) median_ms=%.3f draw_calls=%d | sun shadows off: median_ms=%.3f "
                    "draw_calls=%d | shadows' share=%.0f%% frames=%d\n",
                    q, QualitySettings::Level(q).name, withShadows, calls, without, callsNoShadow,
                    withShadows > 0 ? 100.0 * (withShadows - without) / withShadows : 0.0, frames);
    }
    world.Clear();
    host.reset();
    PlayerPrefs::Attach(nullptr);
    return 0;
}
