/*
 * Turns the JSON layout file into a Layout, can repeat its house on a grid, and formats a finished
 * Result as text lines. LoadLayout pulls each value through Get, so bad input ends in a
 * std::runtime_error that names the file and the key. Tiled takes a loaded Layout and returns an
 * enlarged copy, leaving its input unchanged. Summary and Detail only read a Result; Summary gets
 * its median from Median, which sorts its own copy of the frame times.
 */
#include "tools/house_sim/Layout.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace housesim {

namespace {
// Fetches one required key and converts it to T. `where` becomes the prefix of the error text, so
// callers pass the file name, often with the section. If j is not an object, contains() returns
// false and the key is reported as missing.
template <class T>
T Get(const nlohmann::json& j, const char* key, const std::string& where) {
    if (!j.contains(key)) throw std::runtime_error(where + ": missing \"" + key + "\"");
    // A value of the wrong type, such as a string where a float is wanted, makes the library
    // throw; it is rethrown with the key and its place added.
    try {
        return j.at(key).get<T>();
    } catch (const std::exception& e) {
        throw std::runtime_error(where + ": \"" + key + "\": " + e.what());
    }
}
}  // namespace

Layout LoadLayout(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error(file.string() + ": cannot read the layout file");
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        throw std::runtime_error(file.string() + ": not valid JSON: " + e.what());
    }
    const std::string f = file.string();
    // The defaults in Layout never stand in for a key the file lacks, since each Get throws
    // instead. A new field read this way must therefore be added to the layout file as well.
    Layout l;
    l.floorSize = Get<std::array<float, 2>>(j, "floor_size", f);
    // Get returns a temporary array, which the range-for keeps alive for the whole loop, so the
    // references into it stay valid.
    for (auto& b : Get<nlohmann::json>(j, "static_boxes", f))
        l.staticBoxes.push_back({Get<std::array<float, 3>>(b, "center", f + " static_boxes"),
                                 Get<std::array<float, 3>>(b, "size", f + " static_boxes")});
    auto dyn = Get<nlohmann::json>(j, "dynamic_box", f);
    l.cubeSize = Get<float>(dyn, "size", f + " dynamic_box");
    l.cubeMass = Get<float>(dyn, "mass", f + " dynamic_box");
    l.cubeCenters = Get<std::vector<std::array<float, 3>>>(dyn, "centers", f + " dynamic_box");
    auto ph = Get<nlohmann::json>(j, "physics", f);
    l.hz = Get<float>(ph, "hz", f);
    l.gravity = Get<float>(ph, "gravity", f);
    l.linearDamping = Get<float>(ph, "linear_damping", f);
    l.angularDamping = Get<float>(ph, "angular_damping", f);
    l.friction = Get<float>(ph, "friction", f);
    l.restitution = Get<float>(ph, "restitution", f);
    auto p = Get<nlohmann::json>(j, "player", f);
    l.playerStart = Get<std::array<float, 3>>(p, "start", f + " player");
    l.playerRadius = Get<float>(p, "radius", f);
    l.playerHeight = Get<float>(p, "height", f);
    l.playerMass = Get<float>(p, "mass", f);
    l.playerSpeed = Get<float>(p, "speed", f);
    l.maxDv = Get<float>(p, "max_dv_per_axis", f);
    l.arriveDist = Get<float>(p, "arrive_dist", f);
    l.rayUp = Get<float>(p, "ray_up", f);
    l.rayLen = Get<float>(p, "ray_len", f);
    l.circuit = Get<std::vector<std::array<float, 2>>>(p, "circuit", f + " player");
    l.playerFirstTarget = Get<int>(p, "first_target", f);
    auto w = Get<nlohmann::json>(j, "wife", f);
    l.wifeStart = Get<std::array<float, 2>>(w, "start", f + " wife");
    l.wifeFirstTarget = Get<int>(w, "first_target", f);
    l.wifeSpeed = Get<float>(w, "speed", f);
    l.replanDist = Get<float>(w, "replan_dist", f);
    l.coneHalfAngleDeg = Get<float>(w, "cone_half_angle_deg", f);
    l.eyeHeight = Get<float>(w, "eye_height", f);
    l.wifeRayLen = Get<float>(w, "ray_len", f);
    l.waypoints = Get<std::vector<std::array<float, 2>>>(w, "waypoints", f + " wife");
    auto n = Get<nlohmann::json>(j, "navmesh", f);
    l.nav.cellSize = Get<float>(n, "cell_size", f);
    l.nav.cellHeight = Get<float>(n, "cell_height", f);
    l.nav.agentHeight = Get<float>(n, "agent_height", f);
    l.nav.agentRadius = Get<float>(n, "agent_radius", f);
    l.nav.agentMaxClimb = Get<float>(n, "agent_max_climb", f);
    l.nav.agentMaxSlope = Get<float>(n, "agent_max_slope", f);
    l.nav.regionMinSize = Get<float>(n, "region_min_size", f);
    l.nav.regionMergeSize = Get<float>(n, "region_merge_size", f);
    l.nav.edgeMaxLength = Get<float>(n, "edge_max_length", f);
    l.nav.edgeMaxError = Get<float>(n, "edge_max_error", f);
    l.nav.vertsPerPoly = Get<int>(n, "verts_per_poly", f);
    l.nav.detailSampleDistance = Get<float>(n, "detail_sample_distance", f);
    l.nav.detailSampleMaxError = Get<float>(n, "detail_sample_max_error", f);
    // Read from the top level of the file, not from a section.
    l.logicObjects = Get<int>(j, "logic_objects", f);
    auto t = Get<nlohmann::json>(j, "timing", f);
    l.delta = Get<double>(t, "delta", f);
    l.warmupFrames = Get<int>(t, "warmup_frames", f);
    l.measuredFrames = Get<int>(t, "measured_frames", f);
    // Both walkers take their next target modulo the list size, so an empty list would mean a
    // modulo by zero; without measured frames there would be no times to report.
    if (l.circuit.empty() || l.waypoints.empty() || l.measuredFrames <= 0)
        throw std::runtime_error(f + ": the circuit, the waypoints and the measured frames must not be empty");
    return l;
}

Layout Tiled(const Layout& layout, int tiles) {
    // Zero and negative counts also give the single house.
    if (tiles <= 1) return layout;
    constexpr float kGap = 2.0f;
    // The smallest square grid that holds all tiles, filled row by row: 5 tiles give 3 columns,
    // with 3 houses in the first row and 2 in the second.
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(tiles))));
    // The copy carries over everything that is not repeated, including floorSize, which stays that
    // of one house.
    Layout out = layout;
    out.staticBoxes.clear();
    out.cubeCenters.clear();
    for (int t = 0; t < tiles; ++t) {
        // With a 30 x 16 floor, tile 4 of 5 sits in column 1 and row 1, so it moves by 32 in x and
        // 18 in z. Tile 0 does not move, so the player's circuit and the wife's waypoints still
        // fit the first house.
        const float dx = static_cast<float>(t % columns) * (layout.floorSize[0] + kGap);
        const float dz = static_cast<float>(t / columns) * (layout.floorSize[1] + kGap);
        // Taken by value, so the shift changes the copy and each tile starts again from the
        // original position.
        for (Box b : layout.staticBoxes) {
            b.center[0] += dx;
            b.center[2] += dz;
            out.staticBoxes.push_back(b);
        }
        for (auto c : layout.cubeCenters) {
            c[0] += dx;
            c[2] += dz;
            out.cubeCenters.push_back(c);
        }
    }
    return out;
}

// Takes the vector by value because it sorts it; the caller's frame order is kept. For an even
// count it returns the upper of the two middle values, so 1, 2, 3, 4 gives 3. An empty vector
// gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string Summary(const std::string& side, const Result& r) {
    double total = std::accumulate(r.frameUs.begin(), r.frameUs.end(), 0.0);
    // The peak memory belongs to the whole process up to this call, so it includes whatever ran
    // before this side. Linux reports it in kilobytes.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    char line[512];
    // Frame times are in microseconds, so dividing the sum by 1e6 gives seconds: 6000 frames of
    // 500 us make total_s=3.000. The divisor of the mean is at least 1, which gives 0 for an empty
    // run. snprintf cuts a line that would not fit the buffer.
    std::snprintf(line, sizeof line,
                  "house-sim %s: median_us=%.2f mean_us=%.2f total_s=%.3f frames=%zu steps=%ld rays=%ld plans=%ld "
                  "peak_rss_kb=%ld",
                  side.c_str(), Median(r.frameUs), total / std::max<size_t>(1, r.frameUs.size()), total / 1e6,
                  r.frameUs.size(), r.steps, r.rays, r.plans, usage.ru_maxrss);
    return line;
}

}  // namespace housesim

namespace housesim {

// The awake mean is the summed awake count over the number of samples: 1500 over 600 gives 2.50. A
// short run may hit no sampled frame, and then 0 is printed instead of dividing by zero. The
// wife's height is left out; index 2 is her z.
std::string Detail(const std::string& side, const Result& r) {
    char line[512];
    std::snprintf(line, sizeof line,
                  "house-sim %s detail: steps=%ld plans=%ld rays=%ld bodies=%d awake_mean=%.2f awake_end=%d "
                  "cube_sum=%.2f,%.2f,%.2f player=%.2f,%.2f,%.2f wife=%.2f,%.2f",
                  side.c_str(), r.steps, r.plans, r.rays, r.bodies,
                  r.awakeSamples ? static_cast<double>(r.awakeSum) / static_cast<double>(r.awakeSamples) : 0.0,
                  r.awakeEnd, r.cubeSum[0], r.cubeSum[1], r.cubeSum[2], r.player[0], r.player[1], r.player[2],
                  r.wife[0], r.wife[2]);
    return line;
}

}  // namespace housesim
