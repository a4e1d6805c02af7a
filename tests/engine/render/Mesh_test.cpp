// Meshes on the CPU side: primitives, authored mesh files and their errors, blend shapes (no GL needed).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"

namespace tiptoe {
namespace {

// Every triangle's winding must agree with its vertex normals (front faces counter-clockwise), and the
// bounds must hold every vertex: culling and lighting depend on both.
TEST(Primitives, FacesPointOutwardAndBoundsHoldThem) {
    for (const Mesh& m : {Primitives::Box(), Primitives::Plane(), Primitives::Quad(), Primitives::Sphere(),
                          Primitives::Cylinder(), Primitives::Capsule()}) {
        SCOPED_TRACE(m.name);
        ASSERT_EQ(m.positions.size(), m.normals.size());
        ASSERT_EQ(m.positions.size(), m.uvs.size());
        // The loop below reads indices three at a time, so a count that is not a multiple of 3
        // would run past the end of the list.
        ASSERT_EQ(m.indices.size() % 3, 0u);
        for (size_t i = 0; i < m.indices.size(); i += 3) {
            Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                 c = m.positions[m.indices[i + 2]];
            // The cross product points towards the side from which a, b, c run counter-clockwise,
            // and its length is twice the triangle's area. A triangle collapsed to a line or point
            // gives almost zero, has no direction to compare, and is skipped.
            Vec3 face = glm::cross(b - a, c - a);
            if (glm::length(face) < 1e-8f) continue;  // the poles of round shapes
            // The three normals are summed, not averaged, because only the sign of the dot product
            // matters: positive means the face and its normals lie on the same side.
            Vec3 n = m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]];
            ASSERT_GT(glm::dot(face, n), 0.0f) << "triangle " << i / 3;
        }
        for (const Vec3& p : m.positions) EXPECT_LE(glm::length(p - m.boundsCenter), m.boundsRadius + 1e-4f);
    }
    Mesh box = Primitives::Box();
    // A unit cube's corner is 0.5 from the centre on each axis, so the radius is sqrt(3 * 0.25),
    // about 0.866.
    EXPECT_NEAR(box.boundsRadius, std::sqrt(3.0f) / 2.0f, 1e-5f);
    Mesh capsule = Primitives::Capsule();
    float top = -1e9f;
    for (const Vec3& p : capsule.positions) top = std::max(top, p.y);
    EXPECT_NEAR(top, 1.0f, 1e-5f);  // diameter 1, height 2
}

TEST(MeshFile, ReadsVerticesIndicesAndBlendShapes) {
    // The triangle lies in the z = 0 plane and gives no normals. Its one shape moves only the
    // third vertex, from y = 1 up to y = 3 at full weight.
    const std::string text = R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "indices": [0,1,2],
        "blendShapes": [{"name": "Up", "offsets": [0,0,0, 0,0,0, 0,2,0]}]})";
    std::string error;
    auto mesh = ParseMesh("meshes/tri.json", text, error);
    ASSERT_TRUE(mesh) << error;
    ASSERT_EQ(mesh->normals.size(), 3u);
    EXPECT_NEAR(mesh->normals[0].z, 1.0f, 1e-5f);  // computed from the counter-clockwise face
    ASSERT_EQ(mesh->blendShapes.size(), 1u);
    // The bounds hold the shape at full weight too, so a deformed face is not culled.
    EXPECT_GE(mesh->boundsCenter.y + mesh->boundsRadius, 3.0f - 1e-4f);

    std::vector<Vec3> p, n;
    // Weights are percentages: 50 applies half of the offset of 2, so the third vertex lands at 1
    // + 1 = 2. The first vertex has a zero offset and must come back exactly as stored.
    mesh->Blend({50.0f}, p, n);
    EXPECT_NEAR(p[2].y, 2.0f, 1e-5f);
    EXPECT_EQ(p[0], mesh->positions[0]);
}

TEST(MeshFile, BadFilesNameTheFileAndTheProblem) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each text breaks one rule. Indices and item numbers count from zero, so with three vertices
    // the index 3, at item 2, is the first one out of range.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"indices": [0,1,2]})", "'vertices' is missing"},
        {R"({"vertices": [0,0,0, 1,0], "indices": [0]})", "not a multiple of 3"},
        {R"({"vertices": [0,0,0, 1,0,0, 0,1,0]})", "'indices' is missing"},
        {R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "indices": [0,1,3]})",
         "'indices' item 2 is not a vertex number below 3"},
        {R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "indices": [0,1]})", "not whole triangles"},
        {R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "indices": [0,1,2], "uvs": [0,0]})",
         "'uvs' must have one pair per vertex"},
        {R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "indices": [0,1,2], "blendShapes": [{"name": "Smile", "offsets": [0,0,0]}]})",
         "blend shape 0 ('Smile'): 'offsets' must have one offset per vertex"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case keeps an earlier message from satisfying the checks below.
        std::string error;
        EXPECT_FALSE(ParseMesh("meshes/bad.json", c.text, error)) << c.text;
        EXPECT_NE(error.find("meshes/bad.json: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(MeshLibrary, MissingFileIsReportedOnceAndStaysMissing) {
    MeshLibrary library(std::filesystem::temp_directory_path());
    LogCapture log;
    EXPECT_FALSE(library.Get("meshes/nowhere.json"));
    EXPECT_TRUE(log.Contains("meshes/nowhere.json: cannot read the mesh file"));
    // The second capture must stay empty: the failed lookup is remembered, so asking again each
    // frame would not flood the log.
    LogCapture again;
    EXPECT_FALSE(library.Get("meshes/nowhere.json"));
    EXPECT_EQ(again.Text(), "");
    // Primitives are shared, not rebuilt.
    EXPECT_EQ(library.Get("box"), library.Get("box"));
    EXPECT_TRUE(library.Get("capsule"));
}

TEST(MeshRenderer, BlendShapeWeightsAreClampedAndDefaultToZero) {
    MeshRenderer r;
    // A shape that was never set reads as 0 instead of failing, and so does shape 0 below after
    // only shape 2 was set.
    EXPECT_EQ(r.GetBlendShapeWeight(3), 0.0f);
    unsigned v = r.BlendVersion();
    r.SetBlendShapeWeight(2, 150.0f);
    EXPECT_EQ(r.GetBlendShapeWeight(2), 100.0f);
    EXPECT_EQ(r.GetBlendShapeWeight(0), 0.0f);
    EXPECT_NE(r.BlendVersion(), v);
    r.SetBlendShapeWeight(2, -5.0f);
    EXPECT_EQ(r.GetBlendShapeWeight(2), 0.0f);
    // Read the version again here, since going from 100 to the clamped 0 was a real change.
    v = r.BlendVersion();
    r.SetBlendShapeWeight(2, 0.0f);  // unchanged: the renderer need not blend again
    EXPECT_EQ(r.BlendVersion(), v);
    // A negative index is ignored on writing and reads as 0.
    r.SetBlendShapeWeight(-1, 50.0f);
    EXPECT_EQ(r.GetBlendShapeWeight(-1), 0.0f);
}

TEST(QualitySettings, FourLevelsWithMoreDetailUpwardsAndClampedSwitching) {
    ASSERT_GE(QualitySettings::LevelCount(), 4);
    for (int i = 1; i < QualitySettings::LevelCount(); ++i) {
        const QualityLevel& lo = QualitySettings::Level(i - 1);
        const QualityLevel& hi = QualitySettings::Level(i);
        EXPECT_GE(hi.renderScale, lo.renderScale);
        EXPECT_GE(hi.msaa, lo.msaa);
        EXPECT_GE(hi.shadowMapSize, lo.shadowMapSize);
        // The checks above allow equal values, so two identical levels would pass them; this one
        // demands a strict gain in at least one setting.
        EXPECT_TRUE(hi.renderScale > lo.renderScale || hi.msaa > lo.msaa ||
                    hi.shadowMapSize > lo.shadowMapSize || hi.shadowFilter > lo.shadowFilter)
            << "level " << i << " adds nothing";
    }
    // The level is set through static calls and would carry over into later tests, so it is put
    // back at the end.
    int saved = QualitySettings::GetQualityLevel();
    QualitySettings::SetQualityLevel(99);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), QualitySettings::LevelCount() - 1);
    QualitySettings::SetQualityLevel(-3);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    QualitySettings::SetQualityLevel(saved);
}

// The level belongs to the World in play (the one whose frame ran last, or made last), so a test or a
// tool with two games running keeps each one's level.
TEST(QualitySettings, EachWorldHasItsOwnLevel) {
    World first;
    QualitySettings::SetQualityLevel(0);
    World second;
    // Making the second world put it in play, and it starts at level 2 instead of taking over the
    // first one's 0. The 3 set next therefore belongs to the second world alone.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    QualitySettings::SetQualityLevel(3);
    first.Frame(1.0f / 60.0f);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(QualitySettings::Current().name, std::string("Fastest"));
    // Asking for a world by name reads its level while the first world stays in play.
    EXPECT_EQ(QualitySettings::GetQualityLevel(second), 3);
    second.Frame(1.0f / 60.0f);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 3);
}

}  // namespace
}  // namespace tiptoe
