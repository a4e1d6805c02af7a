/*
 * Bakes navigation meshes from box-built levels and checks the paths, samples and mesh raycasts
 * they answer, what geometry goes into them and how the disk cache behaves. Most tests build the
 * two-storey house, bake it and query the mesh held by the navigation system. The build step is
 * also called directly with bad geometry, where it returns null and explains itself in an error
 * string. The cache tests bake repeatedly against one file, and the report tells whether the mesh
 * was read or made anew.
 */
#include "engine/nav/NavMesh.h"

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "tests/engine/nav/HouseFixture.h"

namespace tiptoe::test {
namespace {

namespace fs = std::filesystem;

TEST_F(HouseTest, PathsClimbToTheUpperFloorByRampOrSteps) {
    for (Climb climb : {Climb::Ramp, Climb::Steps}) {
        World& w = world;
        // Each round starts by clearing the house of the round before. A ramp left standing would
        // let the steps pass without being climbed.
        for (auto& root : w.Roots()) w.Destroy(root.get());
        w.Step(1);
        BuildHouse(climb);
        ASSERT_TRUE(Bake());
        NavMeshPath path;
        ASSERT_EQ(navigation.Mesh()->CalculatePath(kDownstairs, kUpstairs, path), NavMeshPathStatus::Complete)
            << "climb " << static_cast<int>(climb);
        EXPECT_LT(glm::distance(path.corners.front(), kDownstairs), 0.2f);
        EXPECT_LT(glm::distance(path.corners.back(), kUpstairs), 0.2f);
        // The way up runs over the climb (z 2.5..4.5) and starts at its foot, west of the upper floor.
        bool overClimb = false;
        // The z range is the climb's own, widened by 0.1 on both sides. Requiring x below 1 rules
        // out corners at the upper floor's edge, which is at x 2.
        for (const Vec3& c : path.corners) overClimb = overClimb || (c.z > 2.4f && c.z < 4.6f && c.x < 1.0f);
        EXPECT_TRUE(overClimb) << "climb " << static_cast<int>(climb);
        // The straight line is sqrt(11² + 3² + 3²), about 11.8 m, so the path has to be longer
        // than 13.8 m.
        EXPECT_GT(path.Length(), glm::distance(kDownstairs, kUpstairs) + 2.0f);
    }
}

TEST_F(HouseTest, WithoutAClimbTheUpperFloorIsOutOfReach) {
    BuildHouse(Climb::None);
    ASSERT_TRUE(Bake());
    NavMeshPath path;
    EXPECT_EQ(navigation.Mesh()->CalculatePath(kDownstairs, kUpstairs, path), NavMeshPathStatus::Partial);
    ASSERT_FALSE(path.corners.empty());
    EXPECT_LT(path.corners.back().y, 0.5f) << "it ends on the ground floor";
    // The start is far off the mesh, which gives Invalid and not Partial. The path object still
    // holds the corners of the query above, so the next check shows that a failed query empties
    // it.
    EXPECT_EQ(navigation.Mesh()->CalculatePath({50, 0, 50}, kUpstairs, path), NavMeshPathStatus::Invalid);
    EXPECT_TRUE(path.corners.empty());
}

TEST_F(HouseTest, SamplePositionAndMeshRaycast) {
    BuildHouse(Climb::Ramp);
    ASSERT_TRUE(Bake());
    const NavMesh& mesh = *navigation.Mesh();
    Vec3 hit;
    // The floor is 1.2 below the sample point: inside a reach of 2.0, outside the 0.5 tried next.
    ASSERT_TRUE(mesh.SamplePosition({0, 1.2f, 0}, 2.0f, hit));
    EXPECT_NEAR(hit.y, 0.0f, 0.15f);
    EXPECT_FALSE(mesh.SamplePosition({0, 1.2f, 0}, 0.5f, hit)) << "the floor is further than that";
    EXPECT_FALSE(mesh.SamplePosition({0, 0, 40}, 2.0f, hit));
    // Walking west along the ground floor stops at its edge, kept an agent radius (and a cell) away.
    ASSERT_TRUE(mesh.Raycast({0, 0, -3}, {-20, 0, -3}, hit));
    // The hit has to lie between x -9.6 and -9.3, while the floor itself ends at -10.
    EXPECT_GT(hit.x, -10.0f + 0.4f);
    EXPECT_LT(hit.x, -10.0f + 0.4f + 0.3f);
    // False means that the whole segment lies on the mesh and nothing stopped it.
    EXPECT_FALSE(mesh.Raycast({0, 0, -3}, {-5, 0, -3}, hit));
}

TEST_F(HouseTest, TriggersBodiesAndMaskedLayersAreLeftOutOfTheBake) {
    BuildHouse(Climb::None);
    GameObject* zone = Block("Zone", {0, 1, 0}, {4, 2, 4});
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    Block("Crate", {-6, 0.5f, 0}, {1, 1, 1})->AddComponent<Rigidbody>();
    // Unlike the zone and the crate, the marker is static and solid, so only a layer mask can
    // leave it out. The count is 72 vertices with it and 48 once bit 5 is cleared.
    Block("Marker", {6, 0.5f, 0}, {1, 1, 1})->SetLayer(5);
    const size_t ground = 24 + 24;  // two boxes of 24 vertices
    EXPECT_EQ(CollectStaticGeometry(world).vertices.size(), ground + 24);
    EXPECT_EQ(CollectStaticGeometry(world, ~(1 << 5)).vertices.size(), ground);
}

TEST_F(HouseTest, BadInputIsReportedNotBaked) {
    std::string error;
    EXPECT_EQ(NavMesh::Build({}, {}, error), nullptr);
    EXPECT_NE(error.find("no triangles"), std::string::npos);
    // Three vertices allow indices 0 to 2, so the 9 is the one the error has to name.
    NavMeshGeometry broken{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 2, 9}};
    EXPECT_EQ(NavMesh::Build(broken, {}, error), nullptr);
    EXPECT_NE(error.find("index 9"), std::string::npos);
    // A wall alone has nothing to walk on.
    Block("Wall", {0, 1, 0}, {0.2f, 2, 4});
    NavMeshBakeReport report;
    LogCapture log;
    EXPECT_FALSE(navigation.Bake({}, {}, report));
    EXPECT_NE(report.message.find("no walkable surface"), std::string::npos) << report.message;
    EXPECT_TRUE(log.Contains("no walkable surface"));
}

class NavCacheTest : public HouseTest {
protected:
    // The process id in the folder name keeps test runs going on at the same time out of each
    // other's cache.
    fs::path dir = fs::temp_directory_path() / ("tiptoe-nav-" + std::to_string(::getpid()));
    fs::path file = dir / "house.navmesh";
    void SetUp() override { fs::remove_all(dir); }
    void TearDown() override { fs::remove_all(dir); }
    // Settings and file are the same on every call, so a miss through this helper comes from the
    // level or from what is in the file.
    bool BakeCached(NavMeshBakeReport& report) { return navigation.Bake({}, file, report); }
};

TEST_F(NavCacheTest, SecondBakeReadsTheCacheUntilTheLevelChanges) {
    BuildHouse(Climb::Ramp);
    NavMeshBakeReport report;
    ASSERT_TRUE(BakeCached(report));
    EXPECT_FALSE(report.fromCache);
    ASSERT_TRUE(fs::exists(file));
    NavMeshPath baked;
    navigation.Mesh()->CalculatePath(kDownstairs, kUpstairs, baked);
    const int polygons = navigation.Mesh()->PolygonCount();

    ASSERT_TRUE(BakeCached(report));
    EXPECT_TRUE(report.fromCache);
    EXPECT_EQ(navigation.Mesh()->PolygonCount(), polygons);
    NavMeshPath loaded;
    EXPECT_EQ(navigation.Mesh()->CalculatePath(kDownstairs, kUpstairs, loaded), NavMeshPathStatus::Complete);
    EXPECT_EQ(loaded.corners, baked.corners);

    NavMeshBuildSettings wider;
    wider.agentRadius = 0.6f;
    ASSERT_TRUE(navigation.Bake(wider, file, report));
    EXPECT_FALSE(report.fromCache) << "other settings bake again";

    // Whatever settings the file was last written with, it describes a house with a ramp and no
    // longer fits. The Partial result below confirms that the new mesh was made without it.
    world.Find("Ramp")->SetActive(false);
    LogCapture log;
    ASSERT_TRUE(BakeCached(report));
    EXPECT_FALSE(report.fromCache);
    EXPECT_TRUE(log.Contains("made from other geometry or settings; baking again"));
    EXPECT_EQ(navigation.Mesh()->CalculatePath(kDownstairs, kUpstairs, loaded), NavMeshPathStatus::Partial);
    ASSERT_TRUE(BakeCached(report));
    EXPECT_TRUE(report.fromCache) << "the re-bake was written back";
}

TEST_F(NavCacheTest, DamagedOrUnwritableCachesStillGiveAMesh) {
    BuildHouse(Climb::Ramp);
    NavMeshBakeReport report;
    ASSERT_TRUE(BakeCached(report));
    // Cut the file short: the header is right, the data is missing.
    fs::resize_file(file, fs::file_size(file) / 2);
    {
        // A capture per block means that each check sees only the messages of its own bake.
        LogCapture log;
        ASSERT_TRUE(BakeCached(report));
        EXPECT_FALSE(report.fromCache);
        EXPECT_TRUE(log.Contains(file.string() + "': it is cut short; baking again")) << log.Text();
    }
    // The temporary stream closes at the end of this statement, so the bad contents are in the
    // file before the next bake opens it.
    std::ofstream(file, std::ios::trunc) << "garbage";
    {
        LogCapture log;
        ASSERT_TRUE(BakeCached(report));
        EXPECT_TRUE(log.Contains("not a navigation cache"));
    }
    // A directory cannot be created where a file already exists, so the file goes first.
    fs::remove(file);
    fs::create_directories(file);  // a folder where the file should go
    // Failing to save the cache does not fail the bake: the result is true, the mesh is usable and
    // only the report mentions the problem.
    ASSERT_TRUE(BakeCached(report));
    EXPECT_NE(report.message.find("could not be written"), std::string::npos);
    EXPECT_NE(navigation.Mesh(), nullptr);
}

}  // namespace
}  // namespace tiptoe::test
