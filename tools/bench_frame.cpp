// Cost of one engine frame with N objects each carrying a component with a per-frame update.
// Prints, for an update that only counts time and for one that also sets the object's rotation:
//   frame <kind>: objects=N median_us=... mean_us=... per_object_ns=... frames=F
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

using namespace tiptoe;

namespace {

class Ticker : public Component {
public:
    float t = 0.0f;
    void Update() override { t += DeltaTime(); }
};

class Turner : public Component {
public:
    float t = 0.0f;
    void Update() override {
        t += DeltaTime();
        GetTransform().SetLocalRotation(glm::angleAxis(t, Axis::Up));
    }
};

template <class C>
void Measure(const char* kind, int objects, int frames) {
    World world;
    for (int i = 0; i < objects; ++i) world.CreateObject("o" + std::to_string(i))->AddComponent<C>();
    const float dt = 1.0f / 60.0f;
    world.Step(300, dt);  // warm up: starts done, caches hot
    std::vector<double> us(frames);
    using Clock = std::chrono::steady_clock;
    for (int f = 0; f < frames; ++f) {
        auto a = Clock::now();
        world.Frame(dt);
        auto b = Clock::now();
        us[f] = std::chrono::duration<double, std::micro>(b - a).count();
    }
    std::vector<double> sorted = us;
    std::sort(sorted.begin(), sorted.end());
    double median = sorted[frames / 2];
    double mean = std::accumulate(us.begin(), us.end(), 0.0) / frames;
    std::printf("frame %s: objects=%d median_us=%.2f mean_us=%.2f per_object_ns=%.1f frames=%d\n", kind, objects,
                median, mean, median * 1000.0 / objects, frames);
}

}  // namespace

int main(int argc, char** argv) {
    int objects = 1000, frames = 6000;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        int value = std::atoi(argv[i + 1]);
        if (value <= 0) {
            std::fprintf(stderr, "bench_frame: %s expects a positive number, got '%s'\n", flag.c_str(), argv[i + 1]);
            return 2;
        }
        if (flag == "--objects") {
            objects = value;
        } else if (flag == "--frames") {
            frames = value;
        } else {
            std::fprintf(stderr, "bench_frame: unknown option %s (--objects N, --frames N)\n", flag.c_str());
            return 2;
        }
    }
    Log::SetEcho(false);
    Measure<Ticker>("count-time", objects, frames);
    Measure<Turner>("set-rotation", objects, frames);
    return 0;
}
