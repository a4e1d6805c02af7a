/*
 * Gathers rectangles and triangle lists in shared vertex and index arrays, with one command per
 * run of equal textures. Each add call continues or opens a command through Begin, then appends
 * its geometry and raises that command's index count, so the commands cover the indices end to end
 * in paint order.
 */
#include "engine/render/DrawList2D.h"

#include <algorithm>
#include <cmath>

namespace tiptoe {

// Components are clamped before rounding, so 2.0 packs as 255 and 0.5 (127.5) as 128.
uint32_t PackColor(const Vec4& c) {
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16) | (byte(c.a) << 24);
}

void DrawList2D::Begin(const std::shared_ptr<Texture>& texture) {
    // Only the last command is compared: textures A, B, A make three commands, because joining the
    // A runs would change what covers what.
    if (commands_.empty() || commands_.back().texture != texture) {
        commands_.push_back(DrawCommand2D{texture, static_cast<uint32_t>(indices_.size()), 0});
    }
}

void DrawList2D::AddRect(Vec2 tl, Vec2 br, Vec2 uvMin, Vec2 uvMax, const Vec4& color,
                         const std::shared_ptr<Texture>& texture) {
    Begin(texture);
    uint32_t c = PackColor(color);
    auto base = static_cast<uint32_t>(vertices_.size());
    // Window y grows downward, so the bottom-left corner is (tl.x, br.y).
    vertices_.push_back({{tl.x, br.y}, {uvMin.x, uvMin.y}, c});
    vertices_.push_back({{br.x, br.y}, {uvMax.x, uvMin.y}, c});
    vertices_.push_back({{br.x, tl.y}, {uvMax.x, uvMax.y}, c});
    vertices_.push_back({{tl.x, tl.y}, {uvMin.x, uvMax.y}, c});
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    commands_.back().indexCount += 6;
}

void DrawList2D::AddTriangles(const std::vector<Vertex2D>& vertices, const std::vector<uint32_t>& indices,
                              const std::shared_ptr<Texture>& texture) {
    // Leaving before Begin avoids a command without indices.
    if (indices.empty()) return;
    Begin(texture);
    auto base = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    // Incoming indices count from 0 and are shifted to where these vertices landed.
    for (uint32_t i : indices) indices_.push_back(base + i);
    commands_.back().indexCount += static_cast<uint32_t>(indices.size());
}

void DrawList2D::Clear() {
    vertices_.clear();
    indices_.clear();
    commands_.clear();
}

}  // namespace tiptoe
