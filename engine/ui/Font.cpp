/*
 * Turns text into textured quads. Load keeps the file's bytes and the parsed font info; AtlasFor
 * picks a size step, packs its glyphs into a texture on first use and caches the result.
 * MeasureLine and Layout both take their advances from that atlas, multiplied by the scale from
 * the step to the asked size. Layout first splits the text into lines and records their widths,
 * then places each line by the anchor and appends the quads.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <mutex>

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace tiptoe {

namespace {

constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Atlases are baked at these sizes; text between them is scaled from the next size up.
constexpr int kSteps[] = {12, 16, 20, 24, 32, 40, 48, 64, 80, 96, 128};

struct Range {
    int first;
    int count;
};
// Pairs of first code point and count: {32, 95} covers 32 to 126, {0x2013, 2} covers 0x2013 and
// 0x2014. The first range must keep '?' (63), because the glyph lookups fall back on it without
// checking that it was found.
constexpr Range kRanges[] = {{32, 95}, {160, 96}, {0x2013, 2}, {0x2018, 3}, {0x201C, 3}, {0x2022, 1},
                             {0x2026, 1}, {0x20AC, 1}, {0xFFFD, 1}};

}  // namespace

// One baked size step: vertical metrics in pixels at that size, and the packed glyphs with the
// texture their boxes point into. Callers multiply all of these by the scale AtlasFor gives them.
struct Font::Atlas {
    int size = 0;
    float ascent = 0.0f, descent = 0.0f, lineGap = 0.0f;
    std::unordered_map<uint32_t, stbtt_packedchar> glyphs;
    std::shared_ptr<Texture> texture;
    int width = 0, height = 0;
};

std::shared_ptr<Font> Font::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot read the font";
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    // stbtt_fontinfo points into these bytes instead of copying them, so data_ must stay unchanged
    // for as long as info_ is used.
    font->data_.assign(std::istreambuf_iterator<char>(in), {});
    auto info = std::make_shared<stbtt_fontinfo>();
    if (!stbtt_InitFont(info.get(), font->data_.data(), stbtt_GetFontOffsetForIndex(font->data_.data(), 0))) {
        error = file.string() + ": not a TrueType font";
        return nullptr;
    }
    font->info_ = info;
    return font;
}

std::shared_ptr<Font> Font::Default() {
    static std::once_flag once;
    static std::shared_ptr<Font> font;
    // The load and its error message happen a single time, even when the first calls come from
    // several threads. After a failure, later calls return nullptr without trying the file again.
    std::call_once(once, [] {
        std::string error;
        font = Load(kDefaultFont, error);
        if (!font) Log::Error(error + " (install fonts-dejavu-core); texts are not drawn");
    });
    return font;
}

Font::Atlas& Font::AtlasFor(float pixelSize, float& scale) {
    int step = kSteps[std::size(kSteps) - 1];
    // Takes the smallest step that is not below the asked size: 18 uses step 20 with scale 0.9.
    // Past the last step the glyphs are enlarged, so 256 uses 128 with scale 2.
    for (int s : kSteps) {
        if (static_cast<float>(s) >= pixelSize) {
            step = s;
            break;
        }
    }
    scale = pixelSize / static_cast<float>(step);
    auto& slot = atlases_[step];
    // The atlas sits behind a unique_ptr in the map, so a reference returned earlier stays good
    // when other steps are added.
    if (slot) return *slot;
    slot = std::make_unique<Atlas>();
    Atlas& a = *slot;
    a.size = step;
    auto* info = static_cast<stbtt_fontinfo*>(info_.get());
    float fscale = stbtt_ScaleForPixelHeight(info, static_cast<float>(step));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &gap);
    a.ascent = static_cast<float>(ascent) * fscale;
    a.descent = static_cast<float>(descent) * fscale;
    a.lineGap = static_cast<float>(gap) * fscale;

    // Grow the atlas until every range fits.
    a.width = step <= 32 ? 512 : 1024;
    // Each try starts over with an empty bitmap of twice the height: 128, 256 and so on. At 4096
    // the result is taken whether or not everything fitted, which bounds the loop.
    for (a.height = 128;; a.height *= 2) {
        std::vector<unsigned char> bitmap(static_cast<size_t>(a.width) * a.height);
        stbtt_pack_context pack;
        // Stride 0 means tightly packed rows, as the copy below expects; the 1 leaves a pixel
        // between glyphs so that filtering does not blend neighbours.
        stbtt_PackBegin(&pack, bitmap.data(), a.width, a.height, 0, 1, nullptr);
        std::vector<std::vector<stbtt_packedchar>> chars;
        std::vector<stbtt_pack_range> ranges;
        // Sized before their pointers are taken below, because stb_truetype writes each glyph's
        // box and advance through those pointers.
        for (const Range& r : kRanges) chars.emplace_back(static_cast<size_t>(r.count));
        for (size_t i = 0; i < std::size(kRanges); ++i) {
            stbtt_pack_range pr{};
            pr.font_size = static_cast<float>(step);
            pr.first_unicode_codepoint_in_range = kRanges[i].first;
            pr.num_chars = kRanges[i].count;
            pr.chardata_for_range = chars[i].data();
            ranges.push_back(pr);
        }
        bool fits = stbtt_PackFontRanges(&pack, data_.data(), 0, ranges.data(), static_cast<int>(ranges.size())) != 0;
        stbtt_PackEnd(&pack);
        if (!fits && a.height < 4096) continue;
        for (size_t i = 0; i < std::size(kRanges); ++i) {
            for (int k = 0; k < kRanges[i].count; ++k) {
                a.glyphs[static_cast<uint32_t>(kRanges[i].first + k)] = chars[i][k];
            }
        }
        // White pixels with the glyph coverage as alpha, bottom row first like every texture.
        std::vector<uint8_t> rgba(static_cast<size_t>(a.width) * a.height * 4, 255);
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                rgba[(static_cast<size_t>(a.height - 1 - y) * a.width + x) * 4 + 3] = bitmap[static_cast<size_t>(y) * a.width + x];
            }
        }
        a.texture = Texture::FromPixels(a.width, a.height, std::move(rgba));
        a.texture->SetRepeat(false);
        break;
    }
    return a;
}

// Sums plain advances, with no kerning and no line breaking. The text should be a single line: a
// newline is not in the atlas and would be measured as '?'.
float Font::MeasureLine(std::string_view text, float pixelSize) {
    float scale = 1.0f;
    Atlas& a = AtlasFor(pixelSize, scale);
    float w = 0.0f;
    for (uint32_t cp : DecodeUtf8(text)) {
        auto it = a.glyphs.find(cp);
        if (it == a.glyphs.end()) it = a.glyphs.find('?');
        w += it->second.xadvance * scale;
    }
    return w;
}

std::shared_ptr<Texture> Font::Layout(std::string_view text, float pixelSize, Vec2 boxTopLeft, Vec2 boxSize,
                                      TextAnchor anchor, bool wrap, float lineSpacing, std::vector<GlyphQuad>& out) {
    if (text.empty() || pixelSize < 1.0f) return nullptr;
    float scale = 1.0f;
    Atlas& a = AtlasFor(pixelSize, scale);
    auto glyph = [&](uint32_t cp) -> const stbtt_packedchar& {
        auto it = a.glyphs.find(cp);
        if (it == a.glyphs.end()) it = a.glyphs.find('?');
        return it->second;
    };

    // Break into lines: explicit newlines, then words that pass the box's width.
    std::vector<uint32_t> cps = DecodeUtf8(text);
    std::vector<std::pair<size_t, size_t>> lines;  // [begin, end) into cps
    std::vector<float> widths;
    size_t lineStart = 0, lastBreak = std::string::npos;
    float width = 0.0f, widthAtBreak = 0.0f;
    // Runs one step past the last character so that the end of the text closes the final line just
    // as a newline does. Text ending in a newline therefore gets an empty last line.
    for (size_t i = 0; i <= cps.size(); ++i) {
        if (i == cps.size() || cps[i] == '\n') {
            lines.emplace_back(lineStart, i);
            widths.push_back(width);
            lineStart = i + 1;
            width = 0.0f;
            lastBreak = std::string::npos;
            continue;
        }
        if (cps[i] == ' ') {
            lastBreak = i;
            // Taken before the space's own advance is added, so a line broken here is aligned
            // without its trailing space.
            widthAtBreak = width;
        }
        float advance = glyph(cps[i]).xadvance * scale;
        // Breaks at the last space, not at the current character. With a box of 100 and advances
        // of 15, "aaaa bbbb" passes the width at the second b: the first line ends at the space
        // with width 60, and the new one restarts at 15 for the first b. A word with no space
        // before it on its line runs past the box uncut.
        if (wrap && width + advance > boxSize.x && lastBreak != std::string::npos && cps[i] != ' ') {
            lines.emplace_back(lineStart, lastBreak);
            widths.push_back(widthAtBreak);
            // Measure what already ran past the break again on the new line.
            width = 0.0f;
            for (size_t k = lastBreak + 1; k < i; ++k) width += glyph(cps[k]).xadvance * scale;
            lineStart = lastBreak + 1;
            lastBreak = std::string::npos;
        }
        width += advance;
    }

    // descent is negative below the baseline, so subtracting it adds to the height.
    const float lineHeight = (a.ascent - a.descent + a.lineGap) * scale * lineSpacing;
    // No gap follows the last line, so one is taken off; otherwise centred and bottom-aligned text
    // would sit too high.
    const float blockHeight = lineHeight * static_cast<float>(lines.size()) - a.lineGap * scale * lineSpacing;
    // TextAnchor counts through rows of three: MiddleRight is 5, which gives column 2 and row 1.
    // Reordering the enum would break this.
    int column = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;
    float top = boxTopLeft.y;
    if (row == 1) top += (boxSize.y - blockHeight) * 0.5f;
    if (row == 2) top += boxSize.y - blockHeight;
    const float invW = 1.0f / static_cast<float>(a.width), invH = 1.0f / static_cast<float>(a.height);
    for (size_t l = 0; l < lines.size(); ++l) {
        float x = boxTopLeft.x;
        if (column == 1) x += (boxSize.x - widths[l]) * 0.5f;
        if (column == 2) x += boxSize.x - widths[l];
        float baseline = top + a.ascent * scale + lineHeight * static_cast<float>(l);
        for (size_t i = lines[l].first; i < lines[l].second; ++i) {
            const stbtt_packedchar& g = glyph(cps[i]);
            // Glyphs without a box, such as the space, add no quad but still move x on.
            if (g.x1 > g.x0) {
                GlyphQuad q;
                // Only the quad's corner is rounded to whole pixels; x keeps its fraction, so
                // rounding errors do not add up along the line.
                q.topLeft = Vec2(std::round(x + g.xoff * scale), std::round(baseline + g.yoff * scale));
                q.bottomRight = q.topLeft + Vec2(static_cast<float>(g.x1 - g.x0), static_cast<float>(g.y1 - g.y0)) * scale;
                // Atlas rows were flipped: v counts from the bottom.
                q.uvMin = Vec2(g.x0 * invW, 1.0f - g.y1 * invH);
                q.uvMax = Vec2(g.x1 * invW, 1.0f - g.y0 * invH);
                out.push_back(q);
            }
            x += g.xadvance * scale;
        }
    }
    return a.texture;
}

}  // namespace tiptoe
