// house-sim: the engine's standing benchmark. Runs the workload of shared/bench/house-sim.md on the
// bare libraries and on the engine (real objects, components, physics and navigation), each in its own
// child process so memory is measured apart, alternating sides; prints each run's line and the ratio
// of the median frame times.
//   bench_house_sim [--layout FILE] [--side bare|engine|both] [--runs N]
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/house_sim/BareSide.h"
#include "tools/house_sim/EngineSide.h"
#include "tools/house_sim/Layout.h"

using namespace housesim;

namespace {

#ifndef TIPTOE_HOUSE_SIM_LAYOUT
#define TIPTOE_HOUSE_SIM_LAYOUT "../shared/bench/house-sim-layout.json"
#endif

/// Runs one side in a child process; returns its median frame time (or -1) and prints its lines.
double RunChild(const std::string& side, const Layout& layout) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        Result r = side == "bare" ? RunBare(layout) : RunEngine(layout);
        std::printf("%s\nhouse-sim %s: navmesh_bake_ms=%.2f\n", Summary(side, r).c_str(), side.c_str(), r.bakeMs);
        std::fflush(stdout);
        double median = Median(r.frameUs);
        if (write(pipeFds[1], &median, sizeof median) != sizeof median) _exit(1);
        _exit(0);
    }
    close(pipeFds[1]);
    double median = -1;
    if (read(pipeFds[0], &median, sizeof median) != sizeof median) median = -1;
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return median;
}

}  // namespace

int main(int argc, char** argv) {
    std::string layoutFile = TIPTOE_HOUSE_SIM_LAYOUT, side = "both";
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "bench_house_sim: %s needs a value\n", flag.c_str());
            return 2;
        }
        std::string value = argv[++i];
        if (flag == "--layout") {
            layoutFile = value;
        } else if (flag == "--side" && (value == "bare" || value == "engine" || value == "both")) {
            side = value;
        } else if (flag == "--runs" && std::atoi(value.c_str()) > 0) {
            runs = std::atoi(value.c_str());
        } else {
            std::fprintf(stderr, "bench_house_sim: bad option %s %s (--layout FILE, --side bare|engine|both, --runs N)\n",
                         flag.c_str(), value.c_str());
            return 2;
        }
    }
    Layout layout;
    try {
        layout = LoadLayout(layoutFile);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_house_sim: %s\n", e.what());
        return 2;
    }
    // Alternate the sides so that a change in the machine's load touches both alike.
    std::vector<double> bare, engine;
    for (int r = 0; r < runs; ++r) {
        if (side != "engine") bare.push_back(RunChild("bare", layout));
        if (side != "bare") engine.push_back(RunChild("engine", layout));
    }
    if (!bare.empty()) std::printf("house-sim bare: median of %d runs median_us=%.2f\n", runs, Median(bare));
    if (!engine.empty()) std::printf("house-sim engine: median of %d runs median_us=%.2f\n", runs, Median(engine));
    if (!bare.empty() && !engine.empty() && Median(bare) > 0)
        std::printf("house-sim ratio engine/bare: %.2f (goal: at most 1.3)\n", Median(engine) / Median(bare));
    return 0;
}
