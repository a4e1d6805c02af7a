// house-sim: the engine's standing benchmark. Runs the workload of shared/bench/house-sim.md on the
// bare libraries and on the engine (real objects, components, physics and navigation). Each run is a
// fresh process (this program started again with --run-one), so its peak memory is its own. A run is a
// pair, one process of each side one after the other on the same processor (the order changes from pair
// to pair): on a shared machine a processor's speed changes by up to twice for seconds at a time, and the
// two halves of a pair see the same. Prints each run's lines, each pair's ratio, the medians of the runs
// and the median of the pairs' ratios.
//   bench_house_sim [--layout FILE] [--tiles N] [--side bare|engine|both] [--runs N] [--frames N] [--cpu N|any]
// --frames sets the measured frames (longer runs for a profiler); --tiles repeats the house N times on a
// grid (1, 4, 16...) with one player and one wife in the first; --cpu picks the processor (default: the
// one the program starts on; any: no pinning).
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/house_sim/BareSide.h"
#include "tools/house_sim/EngineSide.h"
#include "tools/house_sim/Layout.h"

extern char** environ;

using namespace housesim;

namespace {

#ifndef TIPTOE_HOUSE_SIM_LAYOUT
#define TIPTOE_HOUSE_SIM_LAYOUT "../shared/bench/house-sim-layout.json"
#endif

struct Options {
    std::string layoutFile = TIPTOE_HOUSE_SIM_LAYOUT;
    std::string side = "both";
    std::string runOne;  // set in the child: the one side it runs
    int runs = 5;
    int tiles = 1;
    int frames = 0;  // measured frames, when not the layout's
    int cpu = -1;    // -1: the one the program starts on; -2: any
};

int Usage(const std::string& problem) {
    std::fprintf(stderr,
                 "bench_house_sim: %s\nusage: bench_house_sim [--layout FILE] [--tiles N] [--side bare|engine|both] "
                 "[--runs N] [--frames N] [--cpu N|any]\n",
                 problem.c_str());
    return 2;
}

/// One side in this process: its summary, bake and detail lines on stdout.
int RunOne(const Options& o, const Layout& layout) {
    Result r = o.runOne == "bare" ? RunBare(layout) : RunEngine(layout);
    std::printf("%s\nhouse-sim %s: navmesh_bake_ms=%.2f\n%s\n", Summary(o.runOne, r).c_str(), o.runOne.c_str(),
                r.bakeMs, Detail(o.runOne, r).c_str());
    return 0;
}

/// Starts this program again for one side (posix_spawn shares no memory with this process, so the
/// child's peak is its own), echoes its output and returns its median frame time, or -1.
double RunChild(const std::string& side, const Options& o) {
    std::string tiles = std::to_string(o.tiles);
    std::vector<std::string> args = {"/proc/self/exe", "--run-one", side, "--layout", o.layoutFile, "--tiles", tiles};
    if (o.frames > 0) args.insert(args.end(), {"--frames", std::to_string(o.frames)});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = 0;
    int err = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (err != 0) {
        close(fds[0]);
        std::fprintf(stderr, "bench_house_sim: cannot start the %s side: %s\n", side.c_str(), std::strerror(err));
        return -1;
    }
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::fputs(output.c_str(), stdout);
    std::fflush(stdout);
    const std::string key = "house-sim " + side + ": median_us=";
    size_t at = output.find(key);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos) {
        std::fprintf(stderr, "bench_house_sim: the %s side failed\n", side.c_str());
        return -1;
    }
    return std::atof(output.c_str() + at + key.size());
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (i + 1 >= argc) return Usage(flag + " needs a value");
        std::string value = argv[++i];
        if (flag == "--layout") {
            o.layoutFile = value;
        } else if (flag == "--side" && (value == "bare" || value == "engine" || value == "both")) {
            o.side = value;
        } else if (flag == "--run-one" && (value == "bare" || value == "engine")) {
            o.runOne = value;
        } else if (flag == "--runs" && std::atoi(value.c_str()) > 0) {
            o.runs = std::atoi(value.c_str());
        } else if (flag == "--frames" && std::atoi(value.c_str()) > 0) {
            o.frames = std::atoi(value.c_str());
        } else if (flag == "--cpu" && (value == "any" || (!value.empty() && value.size() < 5 &&
                                                         value.find_first_not_of("0123456789") == std::string::npos))) {
            o.cpu = value == "any" ? -2 : std::atoi(value.c_str());
        } else if (flag == "--tiles" && std::atoi(value.c_str()) > 0 && std::atoi(value.c_str()) <= 64) {
            o.tiles = std::atoi(value.c_str());
        } else {
            return Usage("bad option " + flag + " " + value);
        }
    }
    Layout layout;
    try {
        layout = Tiled(LoadLayout(o.layoutFile), o.tiles);
        if (o.frames > 0) layout.measuredFrames = o.frames;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_house_sim: %s\n", e.what());
        return 2;
    }
    if (!o.runOne.empty()) return RunOne(o, layout);

    // Both sides on one processor: the children inherit the pinning.
    int cpu = o.cpu == -1 ? sched_getcpu() : o.cpu;
    if (cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) {
            std::fprintf(stderr, "bench_house_sim: cannot run on processor %d: %s\n", cpu, std::strerror(errno));
            return 2;
        }
    }
    std::printf("house-sim layout: tiles=%d static_boxes=%zu cubes=%zu hz=%.0f cpu=%s\n", o.tiles,
                layout.staticBoxes.size(), layout.cubeCenters.size(), static_cast<double>(layout.hz),
                cpu >= 0 ? std::to_string(cpu).c_str() : "any");
    std::vector<double> bare, engine, ratios;
    for (int r = 0; r < o.runs; ++r) {
        double b = 0, e = 0;
        // The order changes from pair to pair, so that neither side is always the one that runs second.
        for (int k = 0; k < 2; ++k) {
            bool bareNow = (k == 0) == (r % 2 == 0);
            if (bareNow && o.side != "engine") b = RunChild("bare", o);
            if (!bareNow && o.side != "bare") e = RunChild("engine", o);
        }
        if (b > 0) bare.push_back(b);
        if (e > 0) engine.push_back(e);
        if (b > 0 && e > 0) {
            ratios.push_back(e / b);
            std::printf("house-sim pair %d: ratio engine/bare=%.3f\n", r + 1, e / b);
        }
    }
    if (!bare.empty()) std::printf("house-sim bare: median of %zu runs median_us=%.2f\n", bare.size(), Median(bare));
    if (!engine.empty())
        std::printf("house-sim engine: median of %zu runs median_us=%.2f\n", engine.size(), Median(engine));
    if (!ratios.empty()) {
        std::printf("house-sim ratio engine/bare: %.2f (median of %zu pairs, %.2f to %.2f; goal: at most 1.3) "
                    "tiles=%d\n",
                    Median(ratios), ratios.size(), *std::min_element(ratios.begin(), ratios.end()),
                    *std::max_element(ratios.begin(), ratios.end()), o.tiles);
    }
    return 0;
}
