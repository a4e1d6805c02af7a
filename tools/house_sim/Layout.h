#pragma once
// The house-sim workload's layout file (shared/bench/house-sim-layout.json), read once by both sides.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace housesim {

struct Box {
    std::array<float, 3> center{};
    std::array<float, 3> size{};
};

struct Layout {
    std::array<float, 2> floorSize{30.0f, 16.0f};
    std::vector<Box> staticBoxes;
    std::vector<std::array<float, 3>> cubeCenters;
    float cubeSize = 0.3f, cubeMass = 1.0f;
    float hz = 50, gravity = 9.8f, linearDamping = 0.1f, angularDamping = 0.1f, friction = 0.5f, restitution = 0.0f;
    std::array<float, 3> playerStart{};
    float playerRadius = 0.3f, playerHeight = 1.8f, playerMass = 1.0f, playerSpeed = 5.0f, maxDv = 10.0f;
    float arriveDist = 0.3f, rayUp = 0.7f, rayLen = 3.0f;
    std::vector<std::array<float, 2>> circuit;
    int playerFirstTarget = 1;
    std::array<float, 2> wifeStart{};
    int wifeFirstTarget = 1;
    float wifeSpeed = 1.5f, replanDist = 1.0f, coneHalfAngleDeg = 22.5f, eyeHeight = 1.6f, wifeRayLen = 10.0f;
    std::vector<std::array<float, 2>> waypoints;
    struct Nav {
        float cellSize = 0.15f, cellHeight = 0.1f, agentHeight = 1.8f, agentRadius = 0.3f, agentMaxClimb = 0.3f,
              agentMaxSlope = 45.0f, regionMinSize = 8, regionMergeSize = 20, edgeMaxLength = 12, edgeMaxError = 1.3f,
              detailSampleDistance = 6, detailSampleMaxError = 1;
        int vertsPerPoly = 6;
    } nav;
    int logicObjects = 500;
    double delta = 1.0 / 60.0;
    int warmupFrames = 300, measuredFrames = 6000;
};

/// Reads the layout; throws std::runtime_error naming the file and the key on bad input.
Layout LoadLayout(const std::filesystem::path& file);

/// The house repeated `tiles` times on a grid (2 m apart): its static boxes and falling cubes. The
/// player, the wife and the logic objects stay one set in the first house, so a bigger house brings more
/// resting and sleeping things but the same activity.
Layout Tiled(const Layout& layout, int tiles);

/// What one side measured.
struct Result {
    std::vector<double> frameUs;
    long steps = 0, rays = 0, plans = 0;
    double bakeMs = 0;
    // The physical work done, to compare the sides: awake dynamic bodies (cubes and player) sampled
    // every tenth measured frame and at the end, and where the bodies and the wife ended up.
    long awakeSamples = 0, awakeSum = 0;
    int awakeEnd = 0, bodies = 0;
    std::array<double, 3> cubeSum{};
    std::array<float, 3> player{}, wife{};
};

/// One line: "house-sim <side>: median_us=... mean_us=... total_s=... frames=... steps=... rays=... plans=... peak_rss_kb=..."
std::string Summary(const std::string& side, const Result& r);
/// One line: "house-sim <side> detail: steps=... plans=... rays=... bodies=... awake_mean=... awake_end=...
/// cube_sum=x,y,z player=x,y,z wife=x,z"
std::string Detail(const std::string& side, const Result& r);
double Median(std::vector<double> v);

}  // namespace housesim
