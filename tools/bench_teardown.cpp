// Cost of tearing a scene down: N root objects, each with a component, loaded as a scene and then
// unloaded (as a scene change does), and the same N destroyed by clearing the world (as quitting does).
// Prints one line per size; per_root_ns stays flat when teardown is linear in the number of roots:
//   teardown <kind>: roots=N total_ms=... per_root_ns=...
// usage: bench_teardown [--max N]   (sizes 10k, 100k, 1M by default)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

using namespace tiptoe;

namespace {

class Marker : public Component {
public:
    int destroyed = 0;
    void OnDestroy() override { ++destroyed; }
};

using Clock = std::chrono::steady_clock;

void Report(const char* kind, int roots, Clock::duration took) {
    double ms = std::chrono::duration<double, std::milli>(took).count();
    std::printf("teardown %s: roots=%d total_ms=%.1f per_root_ns=%.1f\n", kind, roots, ms, ms * 1e6 / roots);
    std::fflush(stdout);
}

void Measure(int roots) {
    {
        World world;
        for (int i = 0; i < roots; ++i) world.CreateObject("o" + std::to_string(i))->AddComponent<Marker>();
        world.Frame(1.0f / 60.0f);
        auto a = Clock::now();
        world.UnloadScene();
        Report("unload", roots, Clock::now() - a);
        if (!world.Roots().empty()) std::abort();
    }
    World world;
    for (int i = 0; i < roots; ++i) world.CreateObject("o" + std::to_string(i))->AddComponent<Marker>();
    world.Frame(1.0f / 60.0f);
    auto a = Clock::now();
    world.Clear();
    Report("clear", roots, Clock::now() - a);
}

}  // namespace

int main(int argc, char** argv) {
    int max = 1000000;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (flag == "--max" && i + 1 < argc) {
            max = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "bench_teardown: unknown option %s (--max N)\n", flag.c_str());
            return 2;
        }
    }
    for (int n = 10000; n <= max; n *= 10) Measure(n);
    return 0;
}
