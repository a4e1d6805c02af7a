#pragma once
// A TrueType font rasterised with stb_truetype into atlases, one per size step, made when first drawn
// (headless runs never make one). Covers Latin-1 and common punctuation; other characters show as '?'.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Utf8.h"

namespace tiptoe {

class Texture;

/// One laid-out glyph: a quad in pixels (origin top left) and its place in the atlas.
struct GlyphQuad {
    Vec2 topLeft{0.0f};
    Vec2 bottomRight{0.0f};
    Vec2 uvMin{0.0f};  // goes with the bottom-left corner
    Vec2 uvMax{0.0f};
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Font {
public:
    /// The game's font (DejaVu Sans), loaded once; nullptr (reported once) when it cannot be read.
    static std::shared_ptr<Font> Default();
    /// A TrueType file; nullptr with `error` set.
    static std::shared_ptr<Font> Load(const std::filesystem::path& file, std::string& error);

    /// Lays out UTF-8 text at `pixelSize` inside the box (top-left origin), wrapping words at the box's
    /// width when `wrap`; appends quads and returns the atlas they use (nullptr when nothing to draw).
    std::shared_ptr<Texture> Layout(std::string_view text, float pixelSize, Vec2 boxTopLeft, Vec2 boxSize,
                                    TextAnchor anchor, bool wrap, float lineSpacing, std::vector<GlyphQuad>& out);
    /// Width in pixels of one line of text at the given size.
    float MeasureLine(std::string_view text, float pixelSize);

private:
    struct Atlas;
    Font() = default;
    Atlas& AtlasFor(float pixelSize, float& scale);

    std::vector<unsigned char> data_;
    std::shared_ptr<void> info_;  // stbtt_fontinfo
    std::map<int, std::unique_ptr<Atlas>> atlases_;
};


}  // namespace tiptoe
