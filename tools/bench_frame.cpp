// Cost of one engine frame with N objects each carrying a component with a per-frame update, against the
// same updates on a plain array of structs in one loop (the floor), measured in the same run by turns.
// Prints, for an update that only counts time and for one that also sets the object's rotation:
//   frame <kind>: objects=N median_us=... mean_us=... per_object_ns=... frames=F
//   frame <kind> plain: objects=N median_us=... ...
//   frame <kind> ratio engine/plain: R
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

struct Stats {
    double median = 0, mean = 0;
};

Stats Summarise(const char* kind, int objects, const std::vector<double>& us) {
    std::vector<double> sorted = us;
    std::sort(sorted.begin(), sorted.end());
    Stats s{sorted[sorted.size() / 2], std::accumulate(us.begin(), us.end(), 0.0) / static_cast<double>(us.size())};
    std::printf("frame %s: objects=%d median_us=%.2f mean_us=%.2f per_object_ns=%.1f frames=%zu\n", kind, objects,
                s.median, s.mean, s.median * 1000.0 / objects, us.size());
    return s;
}

// The floor: each object a plain struct in one array, its update written in the loop.
struct PlainObject {
    float t = 0.0f;
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

using Clock = std::chrono::steady_clock;

/// Times `count` calls of `frame`, one sample each.
template <class F>
void Time(F& frame, int count, std::vector<double>& us) {
    for (int f = 0; f < count; ++f) {
        auto a = Clock::now();
        frame();
        auto b = Clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(b - a).count());
    }
}

/// The engine (objects with component C) and the plain array side by side: both warm up, then they take
/// turns in blocks of frames, so that a change in the processor's speed (the machine is shared) falls on
/// both alike. Prints both summaries and the ratio.
template <class C, bool Turn>
void MeasureKind(const char* kind, int objects, int frames) {
    World world;
    for (int i = 0; i < objects; ++i) world.CreateObject("o" + std::to_string(i))->AddComponent<C>();
    const float dt = 1.0f / 60.0f;
    auto engineFrame = [&] { world.Frame(dt); };
    std::vector<PlainObject> items(static_cast<size_t>(objects));
    auto plainFrame = [&] {
        for (PlainObject& o : items) {
            o.t += dt;
            if constexpr (Turn) o.rotation = glm::angleAxis(o.t, Axis::Up);
        }
    };
    world.Step(300, dt);  // warm up: starts done, caches hot
    for (int f = 0; f < 300; ++f) plainFrame();

    constexpr int kBlock = 100;
    std::vector<double> engineUs, plainUs;
    for (int done = 0; done < frames; done += kBlock) {
        const int n = std::min(kBlock, frames - done);
        Time(engineFrame, n, engineUs);
        Time(plainFrame, n, plainUs);
    }
    // Read the results, so the plain loop is not dropped as unused.
    float sum = 0.0f;
    for (const PlainObject& o : items) sum += o.t + o.rotation.w;
    if (sum < 0.0f) std::printf("%f\n", static_cast<double>(sum));

    const double engine = Summarise(kind, objects, engineUs).median;
    const double plain = Summarise((std::string(kind) + " plain").c_str(), objects, plainUs).median;
    std::printf("frame %s ratio engine/plain: %.2f\n", kind, engine / std::max(plain, 1e-9));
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
    MeasureKind<Ticker, false>("count-time", objects, frames);
    MeasureKind<Turner, true>("set-rotation", objects, frames);
    return 0;
}
