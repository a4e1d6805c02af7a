// Builds the wife's head: a skin sphere with eyes, eyelids, brows and lips in vertex colours, and one
// blend shape per facial expression. Two files, whose shapes follow the order of the two face
// components' enumerations: meshes/wife_face.json (FacialExpressions) and
// meshes/wife_face_impressions.json (FacialImpression).
//
//   gen_face [--out DIR]      (default: the content folder's meshes/)
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
constexpr float kPi = 3.14159265f;

struct V3 {
    float x = 0, y = 0, z = 0;
};
struct Rgba {
    float r, g, b, a;
};
const Rgba kSkin{0.96f, 0.78f, 0.66f, 1};
const Rgba kWhite{0.97f, 0.97f, 0.97f, 1};
const Rgba kPupil{0.12f, 0.16f, 0.24f, 1};
const Rgba kBrow{0.35f, 0.2f, 0.12f, 1};
const Rgba kLip{0.78f, 0.25f, 0.3f, 1};
const Rgba kMouth{0.3f, 0.06f, 0.08f, 1};

/// What an expression does to the features; the neutral face is all zeros.
struct Pose {
    float lids = 0;        // 0 open .. 1 closed
    float browInner = 0;   // lift of the brows' inner ends (m)
    float browOuter = 0;
    float mouthOpen = 0;   // opening height (m)
    float mouthWide = 0;   // extra half width (m)
    float corners = 0;     // lift of the mouth corners (m)
    float round = 0;       // 0 .. 1: the opening rounds (O)
    float shift = 0;       // sideways (m)
};

constexpr float kHead = 0.12f;          // head radius
constexpr float kFront = -kHead;        // the face looks along -Z
constexpr float kEyeX = 0.042f, kEyeY = 0.02f, kEyeR = 0.019f;
constexpr float kMouthY = -0.05f, kMouthHalf = 0.026f;
constexpr int kMouthSegments = 16;

/// z of the head's surface at (x, y), pushed out by `lift`.
float SurfaceZ(float x, float y, float lift) {
    float d = kHead * kHead - x * x - y * y;
    return -(std::sqrt(d > 0 ? d : 0) + lift);
}

class Builder {
public:
    std::vector<V3> pos;
    std::vector<Rgba> col;
    std::vector<int> idx;

    int Add(V3 p, Rgba c) {
        pos.push_back(p);
        col.push_back(c);
        return static_cast<int>(pos.size()) - 1;
    }
    void Tri(int a, int b, int c) { idx.insert(idx.end(), {a, b, c}); }
    void Quad(int a, int b, int c, int d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
};

/// The whole head for one pose: the same vertices in the same order for every pose.
void BuildHead(const Pose& p, Builder& b) {
    // Skin sphere.
    const int rings = 14, segments = 20;
    for (int r = 0; r <= rings; ++r) {
        float phi = kPi * r / rings;
        for (int s = 0; s <= segments; ++s) {
            float th = 2 * kPi * s / segments;
            b.Add({kHead * std::sin(phi) * std::sin(th), kHead * std::cos(phi), -kHead * std::sin(phi) * std::cos(th)},
                  kSkin);
        }
    }
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            int a = r * (segments + 1) + s, c = a + segments + 1;
            b.Quad(a, c, c + 1, a + 1);
        }
    }
    // Eyes: white disc, pupil, and an eyelid of skin that comes down over them.
    for (int side = -1; side <= 1; side += 2) {
        const float cx = side * kEyeX, cy = kEyeY;
        auto disc = [&](float radius, float lift, Rgba c) {
            int centre = b.Add({cx, cy, SurfaceZ(cx, cy, lift)}, c);
            const int n = 12;
            int first = -1;
            for (int i = 0; i <= n; ++i) {
                float a = 2 * kPi * i / n;
                float x = cx + radius * std::cos(a), y = cy + radius * std::sin(a);
                int v = b.Add({x, y, SurfaceZ(x, y, lift)}, c);
                if (i > 0) b.Tri(centre, v, v - 1);
                if (first < 0) first = v;
            }
        };
        disc(kEyeR, 0.002f, kWhite);
        disc(kEyeR * 0.45f, 0.0035f, kPupil);
        // The lid: its lower edge hangs at the eye's top when open and at its bottom when closed.
        const float top = cy + kEyeR * 1.05f;
        const float low = top - p.lids * 2.1f * kEyeR;
        const int n = 8;
        for (int i = 0; i <= n; ++i) {
            float x = cx - kEyeR * 1.1f + 2.2f * kEyeR * i / n;
            float bulge = 1.0f - std::pow((x - cx) / (kEyeR * 1.1f), 2.0f);
            int up = b.Add({x, top, SurfaceZ(x, top, 0.0045f)}, kSkin);
            float y = low - p.lids * 0.3f * kEyeR * bulge;
            int dn = b.Add({x, y, SurfaceZ(x, y, 0.0045f)}, kSkin);
            if (i > 0) b.Quad(up - 2, dn - 2, dn, up);
        }
        // The brow: inner end towards the nose.
        const float inner = cx - side * kEyeR * 0.9f, outer = cx + side * kEyeR * 1.3f;
        const float by = cy + kEyeR * 1.7f;
        float yi = by + p.browInner, yo = by + p.browOuter;
        int a = b.Add({inner, yi, SurfaceZ(inner, yi, 0.004f)}, kBrow);
        int c = b.Add({outer, yo, SurfaceZ(outer, yo, 0.004f)}, kBrow);
        int d = b.Add({outer, yo + 0.007f, SurfaceZ(outer, yo + 0.007f, 0.004f)}, kBrow);
        int e = b.Add({inner, yi + 0.008f, SurfaceZ(inner, yi + 0.008f, 0.004f)}, kBrow);
        if (side < 0) {
            b.Quad(a, e, d, c);
        } else {
            b.Quad(a, c, d, e);
        }
    }
    // Mouth: an inner ring (the opening, filled dark) inside an outer ring (the lips).
    const float half = kMouthHalf + p.mouthWide - p.round * 0.01f;
    const float open = p.mouthOpen;
    auto ring = [&](float scale, float thickness, std::vector<V3>& out) {
        for (int i = 0; i < kMouthSegments; ++i) {
            float a = 2 * kPi * i / kMouthSegments;
            float cx = std::cos(a), sy = std::sin(a);
            // Rounded mouths are as tall as wide; others are a flattened ellipse.
            float h = open * 0.5f + thickness;
            float w = half * scale + thickness * 0.6f;
            float round = p.round * (open * 0.5f + thickness);
            float x = cx * (w * (1 - p.round) + round * p.round) + p.shift;
            float y = kMouthY + sy * h + p.corners * cx * cx;
            out.push_back({x, y, SurfaceZ(x, y, 0.003f)});
        }
    };
    std::vector<V3> inner, outer;
    ring(1.0f, 0.0f, inner);
    ring(1.0f, 0.006f, outer);
    int centre = b.Add({p.shift, kMouthY + p.corners * 0.3f, SurfaceZ(p.shift, kMouthY, 0.0025f)}, kMouth);
    int firstInner = static_cast<int>(b.pos.size());
    for (const V3& v : inner) b.Add({v.x, v.y, v.z + 0.0005f}, kMouth);
    int firstLipIn = static_cast<int>(b.pos.size());
    for (const V3& v : inner) b.Add(v, kLip);
    int firstLipOut = static_cast<int>(b.pos.size());
    for (const V3& v : outer) b.Add(v, kLip);
    for (int i = 0; i < kMouthSegments; ++i) {
        int j = (i + 1) % kMouthSegments;
        b.Tri(centre, firstInner + j, firstInner + i);
        b.Quad(firstLipIn + i, firstLipIn + j, firstLipOut + j, firstLipOut + i);
    }
}

std::map<std::string, Pose> Poses() {
    std::map<std::string, Pose> m;
    m["EyesClose"] = {.lids = 1};
    m["Loving"] = {.lids = 0.45f, .browInner = 0.004f, .corners = 0.008f};
    m["A"] = {.mouthOpen = 0.03f, .mouthWide = -0.004f};
    m["E"] = {.mouthOpen = 0.01f, .mouthWide = 0.006f};
    m["O"] = {.mouthOpen = 0.022f, .round = 1};
    m["I"] = {.mouthOpen = 0.006f, .mouthWide = 0.008f, .corners = 0.002f};
    m["F"] = {.mouthOpen = 0.003f, .mouthWide = 0.002f};
    m["M"] = {.mouthWide = -0.006f};
    m["Smile"] = {.mouthWide = 0.006f, .corners = 0.012f};
    m["Happy"] = {.lids = 0.2f, .browOuter = 0.003f, .mouthOpen = 0.01f, .mouthWide = 0.007f, .corners = 0.012f};
    m["Laugh"] = {.lids = 0.55f, .browInner = 0.004f, .mouthOpen = 0.028f, .mouthWide = 0.008f, .corners = 0.012f};
    m["Cry"] = {.lids = 0.6f, .browInner = 0.008f, .browOuter = -0.004f, .mouthOpen = 0.008f, .corners = -0.012f};
    m["Huh"] = {.browInner = 0.002f, .browOuter = 0.008f, .mouthOpen = 0.004f, .shift = 0.008f};
    m["Angry"] = {.lids = 0.25f, .browInner = -0.009f, .browOuter = 0.003f, .mouthWide = -0.004f, .corners = -0.007f};
    m["Sad"] = {.lids = 0.3f, .browInner = 0.007f, .browOuter = -0.004f, .corners = -0.01f};
    m["Shock"] = {.lids = -0.15f, .browInner = 0.01f, .browOuter = 0.01f, .mouthOpen = 0.034f, .round = 0.7f};
    m["Awe"] = {.browInner = 0.007f, .browOuter = 0.006f, .mouthOpen = 0.014f, .round = 0.5f};
    return m;
}

/// Turns every triangle to face out of the head (counter-clockwise seen from outside), whatever order
/// the builder put its corners in.
void FaceOutwards(Builder& b) {
    for (size_t t = 0; t + 2 < b.idx.size(); t += 3) {
        const V3 &p = b.pos[b.idx[t]], &q = b.pos[b.idx[t + 1]], &r = b.pos[b.idx[t + 2]];
        const V3 u{q.x - p.x, q.y - p.y, q.z - p.z}, v{r.x - p.x, r.y - p.y, r.z - p.z};
        const V3 n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
        const V3 c{p.x + q.x + r.x, p.y + q.y + r.y, p.z + q.z + r.z};
        if (n.x * c.x + n.y * c.y + n.z * c.z < 0) std::swap(b.idx[t + 1], b.idx[t + 2]);
    }
}

nlohmann::json Mesh(const std::vector<std::string>& shapes) {
    Builder neutral;
    BuildHead(Pose{}, neutral);
    FaceOutwards(neutral);
    nlohmann::json j;
    j["vertices"] = nlohmann::json::array();
    j["colors"] = nlohmann::json::array();
    j["blendShapes"] = nlohmann::json::array();
    for (const V3& v : neutral.pos) j["vertices"].insert(j["vertices"].end(), {v.x, v.y, v.z});
    for (const Rgba& c : neutral.col) j["colors"].insert(j["colors"].end(), {c.r, c.g, c.b, c.a});
    j["indices"] = neutral.idx;
    const auto poses = Poses();
    for (const std::string& name : shapes) {
        Builder shaped;
        BuildHead(poses.at(name), shaped);
        nlohmann::json offsets = nlohmann::json::array();
        for (size_t i = 0; i < shaped.pos.size(); ++i) {
            offsets.insert(offsets.end(), {shaped.pos[i].x - neutral.pos[i].x, shaped.pos[i].y - neutral.pos[i].y,
                                           shaped.pos[i].z - neutral.pos[i].z});
        }
        j["blendShapes"].push_back({{"name", name}, {"offsets", offsets}});
    }
    return j;
}

bool Write(const fs::path& file, const nlohmann::json& j) {
    std::ofstream out(file);
    out << j.dump();
    if (!out) {
        std::fprintf(stderr, "gen_face: cannot write %s\n", file.string().c_str());
        return false;
    }
    std::printf("wrote %s\n", file.string().c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out = fs::path(TIPTOE_CONTENT_DIR) / "meshes";
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "usage: gen_face [--out DIR]\n");
            return 2;
        }
    }
    fs::create_directories(out);
    // The orders of ExpressionTypes and ImpressionTypes (without None): blend shape i is value i.
    const std::vector<std::string> expressions{"EyesClose", "Loving", "A",     "E",   "O",     "I",
                                               "F",         "M",      "Smile", "Happy", "Laugh", "Cry",
                                               "Huh",       "Angry",  "Sad",   "Shock", "Awe"};
    const std::vector<std::string> impressions{"EyesClose", "A",   "E",     "O",     "M",   "I",   "Smile", "Happy",
                                               "Laugh",     "Sad", "Angry", "Shock", "Cry", "Awe", "Huh"};
    bool ok = Write(out / "wife_face.json", Mesh(expressions));
    ok = Write(out / "wife_face_impressions.json", Mesh(impressions)) && ok;
    return ok ? 0 : 1;
}
