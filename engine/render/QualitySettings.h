#pragma once
// Rendering quality levels (the settings screen switches them). The level in use belongs to the World
// in play (World::InPlay); the table of levels is the same for all:
//   0 Fastest  0.6 resolution, no anti-aliasing, no shadows
//   1 Low      0.6 resolution, the edge filter, 512 shadow map over 12 m, one tap
//   2 Medium   full resolution, no anti-aliasing, 512 shadow map over 12 m, one tap
//   3 High     full resolution, 4x MSAA, 2048 shadow map, 3x3 filtered, longer shadow distance
// Chosen by what each costs on software GL (docs/BENCHMARKS.md, "bench_house_render"):
// - A view drawn smaller than the window is copied into it by one draw over the whole window, which
//   costs about what 0.8 of the pixels saves; 0.6 saves more than it.
// - The edge filter rides on that copy at Low, so it adds no draw there, but its nine samples a pixel
//   cost a seventh to a third of Low's frame. Fastest, the level for speed, goes without.
//   At Medium it would be a draw of its own over the window, a third to a half more frame.
// - Multisampling took a fifth of Medium's frame, so Medium keeps its edges hard; High pays a third of
//   its frame for 4x, which smooths edges without the filter's blur of textures.
// In a browser the canvas's pixels per page point are capped too: 1, 1, 1.5 and 2.
// The game uses levels 1 to 3.
#include <string>
#include <vector>

namespace tiptoe {

class World;

struct QualityLevel {
    const char* name = "";
    /// Fraction of the window's pixel size the 3D view is drawn at (then scaled up).
    float renderScale = 1.0f;
    /// Samples per pixel (0 or 1: none).
    int msaa = 0;
    /// Smooths stepped edges with a filter as the view is copied into the window (engine/render/Shaders.h,
    /// kPresentFragment). Where the view is drawn at another size than the window's, that copy is made
    /// anyway and the filter adds no draw; at full size it costs one draw over the window.
    bool edgeFilter = false;
    /// Shadow map size in texels (0: no shadows).
    int shadowMapSize = 0;
    /// Shadows reach this far from the camera, metres.
    float shadowDistance = 20.0f;
    /// Shadow filter: 1 one tap, 2 a 2x2 block, 3 a 3x3 block.
    int shadowFilter = 1;
    /// In a browser, the most canvas pixels per page point (a phone's screen has up to 3); the 3D view
    /// is then drawn at renderScale of that.
    float maxPixelRatio = 1.0f;
};

class QualitySettings {
public:
    /// The level of the World in play (Medium until set).
    static int GetQualityLevel();
    /// Switches the level of the World in play; values outside 0..LevelCount()-1 are clamped. Takes
    /// effect at the next frame.
    static void SetQualityLevel(int level);
    /// The same of a given World (the renderer reads its own).
    static int GetQualityLevel(World& world);
    static void SetQualityLevel(World& world, int level);
    static int LevelCount();
    static const QualityLevel& Level(int index);
    static const QualityLevel& Current() { return Level(GetQualityLevel()); }
    static const QualityLevel& Current(World& world) { return Level(GetQualityLevel(world)); }
    static std::vector<std::string> Names();
};

}  // namespace tiptoe
