/*
 * Builds triangle meshes from formulas or from JSON text, prepares them for upload and hands them
 * out by name. MeshLibrary::Get makes a mesh on the first request, through Primitives or
 * ParseMesh, and caches the result under one mutex, failures included. Both routes fill the flat
 * vertex arrays first and compute bounds last, since bounds read the positions and blend offsets.
 * Blend and InterleaveVertices work on a finished mesh without changing it: the output of the
 * first can be passed to the second in place of the mesh's own positions and normals.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/ConfinedPath.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace tiptoe {

namespace {

constexpr float kPi = 3.14159265358979f;

// The corners run origin, +u, +u+v, +v, so the face is counter-clockwise from the side that u
// cross v points to. The normal is stored as given, so callers must choose u and v to match it.
// The four vertices are never shared with another quad, which keeps box edges sharp.
void AddQuad(Mesh& m, Vec3 origin, Vec3 u, Vec3 v, Vec3 normal) {
    auto base = static_cast<uint32_t>(m.positions.size());
    m.positions.insert(m.positions.end(), {origin, origin + u, origin + u + v, origin + v});
    m.normals.insert(m.normals.end(), 4, normal);
    m.uvs.insert(m.uvs.end(), {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A surface of revolution around Y: profile points (radius, y, normal radius part, normal y part).
struct ProfilePoint {
    float radius, y, nr, ny, v;
};

// Sweeps the profile round Y, one row of vertices per profile point, and joins neighbouring rows
// with two triangles per segment. Angle 0 lies on +Z and grows towards +X.
void AddLathe(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
    auto base = static_cast<uint32_t>(m.positions.size());
    for (const ProfilePoint& p : profile) {
        // Goes one past the last segment: the closing vertex repeats the first one's position but
        // has u = 1 instead of 0, so the texture does not run backwards across the seam. 24
        // segments give rows of 25.
        for (int s = 0; s <= segments; ++s) {
            float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
            float c = std::cos(a), sn = std::sin(a);
            m.positions.emplace_back(p.radius * sn, p.y, p.radius * c);
            // The tiny +Y term keeps normalize from dividing by zero if a profile normal is zero;
            // it is far too small to tilt a real one.
            m.normals.push_back(glm::normalize(Vec3(p.nr * sn, p.ny, p.nr * c) + Vec3(0, 1e-9f, 0)));
            m.uvs.emplace_back(static_cast<float>(s) / static_cast<float>(segments), p.v);
        }
    }
    auto row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r + 1 < profile.size(); ++r) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            uint32_t a = base + r * row + s, b = a + 1, c = a + row, d = c + 1;
            // Profiles run bottom to top, so (a, b, d) is counter-clockwise seen from outside.
            m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
        }
    }
}

// A fan round a centre vertex. It makes its own rim vertices instead of reusing those of a lathe,
// because the flat normal differs from the side's and the edge must stay hard.
void AddDisc(Mesh& m, float y, float radius, bool up, int segments) {
    auto center = static_cast<uint32_t>(m.positions.size());
    Vec3 n(0, up ? 1.0f : -1.0f, 0);
    m.positions.emplace_back(0, y, 0);
    m.normals.push_back(n);
    m.uvs.emplace_back(0.5f, 0.5f);
    for (int s = 0; s <= segments; ++s) {
        float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        m.positions.emplace_back(radius * std::sin(a), y, radius * std::cos(a));
        m.normals.push_back(n);
        m.uvs.emplace_back(0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a));
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
        uint32_t a = center + 1 + s, b = a + 1;
        // The rim runs from +Z towards +X, which is counter-clockwise seen from above; a disc
        // facing down swaps the last two indices to keep its front outward.
        if (up) {
            m.indices.insert(m.indices.end(), {center, a, b});
        } else {
            m.indices.insert(m.indices.end(), {center, b, a});
        }
    }
}

// Appends the numbers under key to out. A missing key succeeds and leaves out untouched, so
// callers tell optional from required by testing for empty. Otherwise the total must divide by
// group: 7 numbers with group 3 fail.
bool ReadFloats(const nlohmann::json& doc, const char* key, size_t group, std::vector<float>& out,
                std::string& error) {
    if (!doc.contains(key)) return true;
    const auto& a = doc[key];
    if (!a.is_array()) {
        error = std::string("'") + key + "' must be a flat list of numbers";
        return false;
    }
    out.reserve(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i].is_number()) {
            error = std::string("'") + key + "' item " + std::to_string(i) + " is not a number";
            return false;
        }
        out.push_back(a[i].get<float>());
    }
    if (out.size() % group != 0) {
        error = std::string("'") + key + "' has " + std::to_string(out.size()) +
                " numbers, not a multiple of " + std::to_string(group);
        return false;
    }
    return true;
}

// Expects a length that is a multiple of 3, which ReadFloats has checked; leftover numbers would
// be dropped.
std::vector<Vec3> ToVec3(const std::vector<float>& f) {
    std::vector<Vec3> v(f.size() / 3);
    for (size_t i = 0; i < v.size(); ++i) v[i] = Vec3(f[3 * i], f[3 * i + 1], f[3 * i + 2]);
    return v;
}

}  // namespace

void InterleaveVertices(const Mesh& mesh, const std::vector<Vec3>* positions, const std::vector<Vec3>* normals,
                        std::vector<float>& out) {
    // The vertex count comes from the positions in use, so replacement arrays should match the
    // mesh's own length for uvs and indices to line up.
    const auto& p = positions ? *positions : mesh.positions;
    const auto& n = normals ? *normals : mesh.normals;
    const size_t count = p.size();
    auto uv = [&](size_t i) { return i < mesh.uvs.size() ? mesh.uvs[i] : Vec2(0.0f); };
    // Tangents from the uv directions of each triangle, summed per vertex (the usual way; flat uvs give
    // none, and the shader then leaves the normal as it is).
    std::vector<Vec3> tan(count, Vec3(0.0f)), bit(count, Vec3(0.0f));
    for (size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
        uint32_t a = mesh.indices[k], b = mesh.indices[k + 1], c = mesh.indices[k + 2];
        // A triangle pointing past the vertices adds no tangent instead of reading out of range.
        if (a >= count || b >= count || c >= count) continue;
        Vec3 e1 = p[b] - p[a], e2 = p[c] - p[a];
        Vec2 d1 = uv(b) - uv(a), d2 = uv(c) - uv(a);
        // Twice the signed uv area, and the divisor below. Near zero means the uvs are flat or
        // degenerate and define no direction.
        float det = d1.x * d2.y - d2.x * d1.y;
        if (std::abs(det) < 1e-12f) continue;
        float r = 1.0f / det;
        // Solves the edges for the directions in which u and v grow. Edges (1,0,0) and (0,1,0)
        // with uv steps (1,0) and (0,1) give det 1, t = (1,0,0) and bt = (0,1,0).
        Vec3 t = (e1 * d2.y - e2 * d1.y) * r, bt = (e2 * d1.x - e1 * d2.x) * r;
        for (uint32_t i : {a, b, c}) {
            tan[i] += t;
            bit[i] += bt;
        }
    }
    out.clear();
    out.reserve(count * kVertexFloats);
    for (size_t i = 0; i < count; ++i) {
        Vec3 nn = i < n.size() ? n[i] : Vec3(0, 1, 0);
        Vec2 t2 = uv(i);
        // Removes the part along the normal, since a sum over several triangles need not be
        // perpendicular to it.
        Vec3 t = tan[i] - nn * glm::dot(nn, tan[i]);
        float w = 1.0f;
        if (glm::dot(t, t) > 1e-16f) {
            t = glm::normalize(t);
            // Tells mirrored uvs apart. With normal +Z, the example above has cross(nn, t) =
            // (0,1,0), which agrees with bt, so w is 1. With u running the other way t becomes
            // (-1,0,0) while bt stays, so w is -1.
            w = glm::dot(glm::cross(nn, t), bit[i]) < 0.0f ? -1.0f : 1.0f;
        } else {
            t = Vec3(0.0f);
        }
        Vec4 col = i < mesh.colors.size() ? mesh.colors[i] : Vec4(1.0f);
        // This order and count must match kVertexFloats: 3 + 3 + 2 + 4 + 4 = 16.
        out.insert(out.end(), {p[i].x, p[i].y, p[i].z, nn.x, nn.y, nn.z, t2.x, t2.y, t.x, t.y, t.z, w, col.r,
                               col.g, col.b, col.a});
    }
}

// Indices are used unchecked, so they must already be in range. Vertices shared by several faces
// get a blended normal; positions that are duplicated in the array stay faceted.
void Mesh::ComputeNormals() {
    normals.assign(positions.size(), Vec3(0.0f));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vec3 a = positions[indices[i]], b = positions[indices[i + 1]], c = positions[indices[i + 2]];
        // The cross product's length is twice the triangle's area, so leaving it unnormalised lets
        // large faces count for more.
        Vec3 n = glm::cross(b - a, c - a);  // area-weighted
        for (int k = 0; k < 3; ++k) normals[indices[i + k]] += n;
    }
    for (Vec3& n : normals) {
        float len = glm::length(n);
        // A vertex in no face, or whose faces cancel out, gets +Y, so no division by zero occurs.
        n = len > 0.0f ? n / len : Vec3(0, 1, 0);
    }
}

// Needs one offset per vertex in each blend shape, as they are indexed by vertex without a check.
// An empty mesh gets zero bounds.
void Mesh::ComputeBounds() {
    if (positions.empty()) {
        boundsCenter = Vec3(0.0f);
        boundsRadius = 0.0f;
        boundsHalfSize = Vec3(0.0f);
        return;
    }
    Vec3 lo = positions[0], hi = positions[0];
    auto grow = [&](Vec3 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    };
    for (size_t i = 0; i < positions.size(); ++i) {
        grow(positions[i]);
        // Each shape is tried by itself at full weight, on top of the base position.
        for (const BlendShape& s : blendShapes) grow(positions[i] + s.offsets[i]);
    }
    boundsCenter = (lo + hi) * 0.5f;
    boundsHalfSize = (hi - lo) * 0.5f;
    // Half the box diagonal, so the sphere passes through the box's corners: the unit box has half
    // size 0.5 on each axis and radius about 0.866.
    boundsRadius = glm::length(hi - lo) * 0.5f;
}

void Mesh::Blend(const std::vector<float>& weights, std::vector<Vec3>& positionsOut,
                 std::vector<Vec3>& normalsOut) const {
    positionsOut = positions;
    normalsOut = normals;
    bool normalsTouched = false;
    for (size_t s = 0; s < blendShapes.size() && s < weights.size(); ++s) {
        float w = weights[s] / 100.0f;
        if (w == 0.0f) continue;
        const BlendShape& shape = blendShapes[s];
        for (size_t i = 0; i < positionsOut.size(); ++i) positionsOut[i] += shape.offsets[i] * w;
        if (!shape.normalOffsets.empty()) {
            normalsTouched = true;
            for (size_t i = 0; i < normalsOut.size(); ++i) normalsOut[i] += shape.normalOffsets[i] * w;
        }
    }
    // Added offsets change the normals' length, so they are rescaled, but only when some shape did
    // touch them. One that sums to zero is left alone.
    if (normalsTouched) {
        for (Vec3& n : normalsOut) {
            float len = glm::length(n);
            if (len > 0.0f) n /= len;
        }
    }
}

namespace Primitives {

Mesh Box() {
    Mesh m;
    m.name = "box";
    const float h = 0.5f;
    // In each call u cross v equals the normal passed, which is what makes all six faces front
    // outward.
    AddQuad(m, {-h, -h, h}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});    // front (+Z)
    AddQuad(m, {h, -h, -h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1});  // back
    AddQuad(m, {h, -h, h}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0});    // right
    AddQuad(m, {-h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});  // left
    AddQuad(m, {-h, h, h}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0});    // top
    AddQuad(m, {-h, -h, -h}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});  // bottom
    m.ComputeBounds();
    return m;
}

Mesh Plane() {
    Mesh m;
    m.name = "plane";
    // u cross v is (0, 100, 0), so the face looks up; v runs towards -Z for that reason.
    AddQuad(m, {-5, 0, 5}, {10, 0, 0}, {0, 0, -10}, {0, 1, 0});
    m.ComputeBounds();
    return m;
}

Mesh Quad() {
    Mesh m;
    m.name = "quad";
    AddQuad(m, {-0.5f, -0.5f, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    m.ComputeBounds();
    return m;
}

Mesh Sphere(int rings, int segments) {
    Mesh m;
    m.name = "sphere";
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= rings; ++r) {
        float t = static_cast<float>(r) / static_cast<float>(rings);
        // Latitude from -90 to +90 degrees, bottom to top as AddLathe needs. With 16 rings, r = 8
        // gives t = 0.5 and phi = 0: the equator, radius 0.5 at y = 0.
        float phi = -0.5f * kPi + kPi * t;
        profile.push_back({0.5f * std::cos(phi), 0.5f * std::sin(phi), std::cos(phi), std::sin(phi), t});
    }
    AddLathe(m, profile, segments);
    m.ComputeBounds();
    return m;
}

Mesh Cylinder(int segments) {
    Mesh m;
    m.name = "cylinder";
    // The side's normals are purely horizontal; the caps come separately so that their normals can
    // be vertical.
    AddLathe(m, {{0.5f, -1.0f, 1, 0, 0}, {0.5f, 1.0f, 1, 0, 1}}, segments);
    AddDisc(m, 1.0f, 0.5f, true, segments);
    AddDisc(m, -1.0f, 0.5f, false, segments);
    m.ComputeBounds();
    return m;
}

Mesh Capsule(int rings, int segments) {
    Mesh m;
    m.name = "capsule";
    std::vector<ProfilePoint> profile;
    // Lower half sphere centred at y = -0.5, then the upper one at y = +0.5.
    for (int half = 0; half < 2; ++half) {
        for (int r = 0; r <= rings; ++r) {
            float t = static_cast<float>(r) / static_cast<float>(rings);
            float phi = half == 0 ? -0.5f * kPi + 0.5f * kPi * t : 0.5f * kPi * t;
            float cy = half == 0 ? -0.5f : 0.5f;
            float y = cy + 0.5f * std::sin(phi);
            // The texture's v follows height rather than arc length: y from -1 to 1 maps to 0 to
            // 1, so y = 0.5 gives 0.75.
            profile.push_back({0.5f * std::cos(phi), y, std::cos(phi), std::sin(phi), (y + 1.0f) * 0.5f});
        }
    }
    AddLathe(m, profile, segments);
    m.ComputeBounds();
    return m;
}

}  // namespace Primitives

// Checks each array against the vertex count before storing it, because later code indexes them
// together by vertex. The first problem ends the parse, and the half-built mesh is dropped.
std::shared_ptr<const Mesh> ParseMesh(const std::string& file, const std::string& text, std::string& error) {
    auto fail = [&](const std::string& what) {
        error = file + ": " + what;
        return nullptr;
    };
    nlohmann::json doc;
    if (JsonParseError e; !ParseJsonText(text, doc, e)) return fail("not valid JSON: " + e.message);
    if (!doc.is_object()) return fail("expected an object with \"vertices\" and \"indices\"");
    std::vector<float> v, n, uv, col;
    std::string why;
    if (!ReadFloats(doc, "vertices", 3, v, why) || !ReadFloats(doc, "normals", 3, n, why) ||
        !ReadFloats(doc, "uvs", 2, uv, why) || !ReadFloats(doc, "colors", 4, col, why))
        return fail(why);
    if (v.empty()) return fail("'vertices' is missing or empty");
    auto mesh = std::make_shared<Mesh>();
    mesh->name = file;
    mesh->positions = ToVec3(v);
    const size_t count = mesh->positions.size();
    if (!doc.contains("indices") || !doc["indices"].is_array() || doc["indices"].empty())
        return fail("'indices' is missing or empty");
    const auto& idx = doc["indices"];
    if (idx.size() % 3 != 0)
        return fail("'indices' has " + std::to_string(idx.size()) + " entries, not whole triangles");
    for (size_t i = 0; i < idx.size(); ++i) {
        // Negative and fractional numbers fail the unsigned test. The comparison is made in 64
        // bits, before narrowing, so a huge value cannot wrap round to a valid index.
        if (!idx[i].is_number_unsigned() || idx[i].get<uint64_t>() >= count)
            return fail("'indices' item " + std::to_string(i) + " is not a vertex number below " +
                        std::to_string(count));
        mesh->indices.push_back(idx[i].get<uint32_t>());
    }
    if (!n.empty()) {
        if (n.size() != v.size())
            return fail("'normals' must have one normal per vertex (" + std::to_string(count) + ")");
        mesh->normals = ToVec3(n);
    } else {
        // Must come after the index loop, as ComputeNormals trusts the indices.
        mesh->ComputeNormals();
    }
    if (!uv.empty()) {
        if (uv.size() / 2 != count)
            return fail("'uvs' must have one pair per vertex (" + std::to_string(count) + ")");
        for (size_t i = 0; i < count; ++i) mesh->uvs.emplace_back(uv[2 * i], uv[2 * i + 1]);
    } else {
        // Zero uvs keep the array as long as the positions; they also yield no tangents.
        mesh->uvs.assign(count, Vec2(0.0f));
    }
    if (!col.empty()) {
        if (col.size() != count * 4)
            return fail("'colors' must have one RGBA colour per vertex (" + std::to_string(count) + ")");
        for (size_t i = 0; i < count; ++i) mesh->colors.emplace_back(col[4 * i], col[4 * i + 1], col[4 * i + 2], col[4 * i + 3]);
    }
    if (doc.contains("blendShapes")) {
        const auto& shapes = doc["blendShapes"];
        if (!shapes.is_array()) return fail("'blendShapes' must be a list");
        for (size_t s = 0; s < shapes.size(); ++s) {
            const std::string where = "blend shape " + std::to_string(s);
            if (!shapes[s].is_object()) return fail(where + " is not an object");
            BlendShape shape;
            shape.name = shapes[s].value("name", "shape" + std::to_string(s));
            std::vector<float> off, noff;
            if (!ReadFloats(shapes[s], "offsets", 3, off, why) ||
                !ReadFloats(shapes[s], "normalOffsets", 3, noff, why))
                return fail(where + ": " + why);
            // Offsets are required in a shape: a missing list reads as empty and fails here, since
            // v is not empty.
            if (off.size() != v.size())
                return fail(where + " ('" + shape.name + "'): 'offsets' must have one offset per vertex (" +
                            std::to_string(count) + ")");
            if (!noff.empty() && noff.size() != v.size())
                return fail(where + " ('" + shape.name + "'): 'normalOffsets' must have one per vertex");
            shape.offsets = ToVec3(off);
            shape.normalOffsets = ToVec3(noff);
            mesh->blendShapes.push_back(std::move(shape));
        }
    }
    mesh->ComputeBounds();
    return mesh;
}

// The cache goes with the old root, as the same name may mean another file there. Meshes that
// callers still hold live on through their shared pointers.
void MeshLibrary::SetContentRoot(std::filesystem::path root) {
    std::lock_guard lock(mutex_);
    root_ = std::move(root);
    cache_.clear();
}

std::shared_ptr<const Mesh> MeshLibrary::Get(const std::string& name) {
    // Held during loading too, so two threads asking for the same new name load it once; the
    // second waits and finds it cached.
    std::lock_guard lock(mutex_);
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    std::shared_ptr<const Mesh> mesh;
    if (name == "box" || name == "cube") {
        mesh = std::make_shared<Mesh>(Primitives::Box());
    } else if (name == "plane") {
        mesh = std::make_shared<Mesh>(Primitives::Plane());
    } else if (name == "quad") {
        mesh = std::make_shared<Mesh>(Primitives::Quad());
    } else if (name == "sphere") {
        mesh = std::make_shared<Mesh>(Primitives::Sphere());
    } else if (name == "cylinder") {
        mesh = std::make_shared<Mesh>(Primitives::Cylinder());
    } else if (name == "capsule") {
        mesh = std::make_shared<Mesh>(Primitives::Capsule());
    } else if (name.empty()) {
        // No mesh: nothing to draw, nothing to report.
    } else {
        std::string error;
        const std::filesystem::path file = ResolveInside(root_, name, FileArea::Content, error);
        std::ifstream in;
        // When the path is empty or not a regular file the stream stays closed, which leads to the
        // message below unless ResolveInside gave its own.
        if (!file.empty() && NonRegularKind(file).empty()) in.open(file, std::ios::binary);
        if (!error.empty()) {
            error = "mesh " + error;
        } else if (!in.is_open() || !in) {
            error =
                name +
                ": cannot read the mesh file (not a primitive: box, plane, quad, sphere, cylinder, capsule)";
        } else {
            std::stringstream text;
            text << in.rdbuf();
            mesh = ParseMesh(name, text.str(), error);
        }
        if (!error.empty()) Log::Error(error);
    }
    // A null result is stored as well. This is what makes a broken file get reported once and not
    // read again until SetContentRoot clears the cache.
    cache_[name] = mesh;
    return mesh;
}

}  // namespace tiptoe
