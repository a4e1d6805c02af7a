// Makes the house's surface pictures into content/textures/*.png: for each material a colour picture
// and a tangent-space normal map (NAME_n.png), both tileable, 256 x 256. Everything comes from a height
// field and a colour rule per material built here from seeded noise, so every run gives the same files.
//
//   gen_textures [--out DIR]      (default: the content folder's textures/)
//
// Normal maps keep 128 as "straight out" (the renderer reads (value - 128) / 127), so a flat map is
// exactly flat.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <stb_image_write.h>

namespace {

namespace fs = std::filesystem;

constexpr int kSize = 256;
constexpr float kPi = 3.14159265358979f;

struct Rgb {
    float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb Scale(Rgb a, float s) {
    return {a.r * s, a.g * s, a.b * s};
}

uint32_t Hash(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float Random01(int x, int y, uint32_t seed) {
    return static_cast<float>(Hash(x, y, seed) & 0xffffff) / static_cast<float>(0xffffff);
}

/// Value noise on a lattice of `period` cells that wraps, so the picture tiles; u, v in 0..1.
float PeriodicNoise(float u, float v, int periodX, int periodY, uint32_t seed) {
    float x = u * static_cast<float>(periodX), y = v * static_cast<float>(periodY);
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto at = [&](int i, int j) {
        return Random01(((i % periodX) + periodX) % periodX, ((j % periodY) + periodY) % periodY, seed);
    };
    float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

/// Several octaves of PeriodicNoise, 0..1.
float Fbm(float u, float v, int periodX, int periodY, uint32_t seed, int octaves = 4) {
    float sum = 0, weight = 0, amp = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * PeriodicNoise(u, v, periodX << o, periodY << o, seed + static_cast<uint32_t>(o) * 101u);
        weight += amp;
        amp *= 0.5f;
    }
    return sum / weight;
}

/// A material: its height (0..1, higher is nearer) and colour at a point of the tile.
struct Material {
    const char* name;
    float bumpiness;  // how strongly the height bends the normals
    std::function<float(float, float)> height;
    std::function<Rgb(float, float, float)> color;  // u, v, height
};

// ---- the materials

// Floor boards: five boards across, each with its own shade and grain running along v, joints between
// them and staggered ends.
Material Wood() {
    auto board = [](float u, float v, int& index, float& along, float& across) {
        float x = u * 5.0f;
        index = static_cast<int>(std::floor(x));
        across = x - static_cast<float>(index);
        float offset = Random01(index, 0, 7);
        float y = v * 2.0f + offset;
        int piece = static_cast<int>(std::floor(y));
        along = y - static_cast<float>(piece);
        index = index * 16 + (piece & 1);
    };
    return {"wood", 2.2f,
            [board](float u, float v) {
                int i;
                float along, across;
                board(u, v, i, along, across);
                float joint = std::min({across, 1 - across}) * kSize / 5.0f;  // pixels to a side joint
                float end = std::min(along, 1 - along) * kSize / 2.0f;
                float groove = std::clamp(std::min(joint, end) / 1.5f, 0.0f, 1.0f);
                float grain = Fbm(u * 4.0f, v * 0.25f, 8, 2, 11) * 0.15f;
                return groove * (0.85f + grain);
            },
            [board](float u, float v, float h) {
                int i;
                float along, across;
                board(u, v, i, along, across);
                float shade = 0.8f + 0.35f * Random01(i, 3, 5);
                float grain = Fbm(u * 5.0f + Random01(i, 1, 9), v * 0.5f, 20, 2, 13);
                float rings = 0.5f + 0.5f * std::sin((grain * 9.0f + u * 40.0f) * kPi);
                Rgb light{0.72f, 0.52f, 0.33f}, dark{0.45f, 0.29f, 0.16f};
                Rgb c = Scale(Mix(light, dark, rings * 0.55f + grain * 0.3f), shade);
                return Scale(c, 0.55f + 0.45f * std::min(h / 0.85f, 1.0f));
            }};
}

// Square tiles, four by four, with sunken grout and a little unevenness per tile.
Material Tiles() {
    return {"tiles", 3.0f,
            [](float u, float v) {
                float x = u * 4.0f, y = v * 4.0f;
                float fx = x - std::floor(x), fy = y - std::floor(y);
                float edge = std::min({fx, 1 - fx, fy, 1 - fy}) * kSize / 4.0f;  // pixels to the grout
                float bevel = std::clamp((edge - 1.5f) / 2.5f, 0.0f, 1.0f);
                return bevel * (0.9f + 0.1f * Fbm(u, v, 8, 8, 21, 3));
            },
            [](float u, float v, float h) {
                int tx = static_cast<int>(u * 4.0f), ty = static_cast<int>(v * 4.0f);
                float tint = Random01(tx, ty, 31) * 0.08f;
                Rgb tile{0.93f - tint, 0.92f - tint, 0.88f - tint * 0.5f};
                Rgb grout{0.55f, 0.55f, 0.52f};
                float speck = Fbm(u, v, 32, 32, 33, 2) * 0.06f;
                return h < 0.05f ? grout : Scale(tile, 1.0f - speck);
            }};
}

// Woven cloth: threads over and under in both directions.
Material Fabric() {
    return {"fabric", 1.6f,
            [](float u, float v) {
                const float threads = 48.0f;
                float wx = std::sin(u * threads * 2 * kPi), wy = std::sin(v * threads * 2 * kPi);
                int cell = static_cast<int>(u * threads) + static_cast<int>(v * threads);
                float over = (cell & 1) ? 0.5f + 0.5f * wx : 0.5f + 0.5f * wy;
                return 0.3f + 0.6f * over * (0.8f + 0.2f * Fbm(u, v, 16, 16, 41, 2));
            },
            [](float u, float v, float h) {
                Rgb base{0.82f, 0.80f, 0.77f};
                float mottle = Fbm(u, v, 4, 4, 43, 3);
                return Scale(base, 0.7f + 0.25f * h + 0.1f * mottle);
            }};
}

// Wallpaper: soft vertical stripes with a row of small embossed diamonds between them.
Material Wallpaper() {
    return {"wallpaper", 1.2f,
            [](float u, float v) {
                float x = u * 4.0f, y = v * 4.0f;
                float fx = x - std::floor(x), fy = y - std::floor(y);
                float d = std::abs(fx - 0.5f) + std::abs(fy - 0.5f);
                float diamond = std::clamp((0.18f - d) / 0.04f, 0.0f, 1.0f);
                float stripe = std::clamp((std::abs(fx - 0.5f) - 0.44f) / 0.02f, 0.0f, 1.0f);
                return 0.5f + 0.35f * diamond - 0.15f * stripe + 0.05f * Fbm(u, v, 16, 16, 51, 2);
            },
            [](float u, float v, float h) {
                float x = u * 4.0f;
                float fx = x - std::floor(x);
                bool band = std::abs(fx - 0.5f) > 0.30f;
                Rgb field{0.86f, 0.82f, 0.70f}, bandColor{0.74f, 0.80f, 0.72f};
                Rgb c = band ? bandColor : field;
                float y = v * 4.0f, fy = y - std::floor(y);
                float d = std::abs(fx - 0.5f) + std::abs(fy - 0.5f);
                if (d < 0.18f) c = Mix(c, Rgb{0.80f, 0.66f, 0.45f}, 0.6f);
                return Scale(c, 0.9f + 0.15f * (h - 0.5f));
            }};
}

// Painted plaster for ceilings and outer walls: a fine, even roughness.
Material Plaster() {
    return {"plaster", 0.35f, [](float u, float v) { return Fbm(u, v, 16, 16, 61, 4); },
            [](float u, float v, float h) {
                return Scale(Rgb{0.93f, 0.92f, 0.89f}, 0.92f + 0.08f * h + 0.02f * Fbm(u, v, 4, 4, 63, 2));
            }};
}

// Lawn: blades of grass as fine streaks over patches of lighter and darker green.
Material Grass() {
    return {"grass", 1.5f,
            [](float u, float v) { return Fbm(u * 1.0f, v, 64, 16, 71, 3); },
            [](float u, float v, float h) {
                float patch = Fbm(u, v, 4, 4, 73, 3);
                Rgb dark{0.20f, 0.38f, 0.14f}, light{0.42f, 0.60f, 0.25f};
                return Scale(Mix(dark, light, patch), 0.7f + 0.5f * h);
            }};
}

uint8_t Byte(float x) {
    return static_cast<uint8_t>(std::lround(std::clamp(x, 0.0f, 1.0f) * 255.0f));
}

bool Write(const Material& m, const fs::path& dir) {
    std::vector<float> height(static_cast<size_t>(kSize) * kSize);
    // Pixel (x, y) of the file, top row first, is the texture point u = x, v = 1 - y.
    auto uv = [](int x, int y) {
        return std::pair{(static_cast<float>(x) + 0.5f) / kSize, 1.0f - (static_cast<float>(y) + 0.5f) / kSize};
    };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            auto [u, v] = uv(x, y);
            height[static_cast<size_t>(y) * kSize + x] = m.height(u, v);
        }
    auto h = [&](int x, int y) {
        x = (x + kSize) % kSize;
        y = (y + kSize) % kSize;
        return height[static_cast<size_t>(y) * kSize + x];
    };
    std::vector<uint8_t> color(static_cast<size_t>(kSize) * kSize * 3), normal(color.size());
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            auto [u, v] = uv(x, y);
            size_t i = (static_cast<size_t>(y) * kSize + x) * 3;
            Rgb c = m.color(u, v, h(x, y));
            color[i] = Byte(c.r);
            color[i + 1] = Byte(c.g);
            color[i + 2] = Byte(c.b);
            // Slopes along u and v (v runs up the picture, so against the file's rows).
            float du = (h(x + 1, y) - h(x - 1, y)) * 0.5f * m.bumpiness * 8.0f;
            float dv = (h(x, y - 1) - h(x, y + 1)) * 0.5f * m.bumpiness * 8.0f;
            float nx = -du, ny = -dv, nz = 1.0f;
            float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            auto encode = [](float n) { return static_cast<uint8_t>(std::lround(128.0f + 127.0f * n)); };
            normal[i] = encode(nx / len);
            normal[i + 1] = encode(ny / len);
            normal[i + 2] = encode(nz / len);
        }
    std::string base = m.name;
    fs::path colorFile = dir / (base + ".png"), normalFile = dir / (base + "_n.png");
    if (!stbi_write_png(colorFile.string().c_str(), kSize, kSize, 3, color.data(), kSize * 3) ||
        !stbi_write_png(normalFile.string().c_str(), kSize, kSize, 3, normal.data(), kSize * 3)) {
        std::fprintf(stderr, "gen_textures: cannot write %s\n", colorFile.string().c_str());
        return false;
    }
    std::printf("%s, %s\n", colorFile.string().c_str(), normalFile.string().c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out = fs::path(TIPTOE_CONTENT_DIR) / "textures";
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "usage: gen_textures [--out DIR]\n");
            return 2;
        }
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    for (const Material& m : {Wood(), Tiles(), Fabric(), Wallpaper(), Plaster(), Grass()}) {
        if (!Write(m, out)) return 1;
    }
    return 0;
}
