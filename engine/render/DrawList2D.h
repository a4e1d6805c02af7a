#pragma once
// Flat 2D geometry drawn over the 3D view (the interface): textured, coloured triangles in window pixels
// with the origin at the top left. The interface fills one list per frame; the renderer draws it.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

namespace tiptoe {

class Texture;

struct Vertex2D {
    Vec2 position;  // window pixels, origin top left
    Vec2 uv;
    uint32_t color = 0xffffffffu;  // RGBA8, red in the lowest byte
};

struct DrawCommand2D {
    std::shared_ptr<Texture> texture;  // nullptr: plain colour
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

/// Packs a colour with components 0..1 into RGBA8.
uint32_t PackColor(const Vec4& color);

class DrawList2D {
public:
    /// An axis-aligned rectangle; uvMin goes with the rectangle's bottom-left corner.
    void AddRect(Vec2 topLeft, Vec2 bottomRight, Vec2 uvMin, Vec2 uvMax, const Vec4& color,
                 const std::shared_ptr<Texture>& texture);
    /// A triangle list of already placed vertices.
    void AddTriangles(const std::vector<Vertex2D>& vertices, const std::vector<uint32_t>& indices,
                      const std::shared_ptr<Texture>& texture);
    void Clear();
    bool Empty() const { return indices_.empty(); }

    const std::vector<Vertex2D>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    const std::vector<DrawCommand2D>& Commands() const { return commands_; }

private:
    void Begin(const std::shared_ptr<Texture>& texture);

    std::vector<Vertex2D> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<DrawCommand2D> commands_;
};

/// Something that draws over the 3D view each frame (the interface).
class OverlayPainter {
public:
    virtual ~OverlayPainter() = default;
    /// Adds this frame's overlay geometry for a window of the given pixel size.
    virtual void PaintOverlay(DrawList2D& list, int width, int height) = 0;
};

}  // namespace tiptoe
