#pragma once
// Makes the shared house a night house for one level: a level template puts one on its root, and when
// the level is set up (before the objective shows) the sun turns faint, the ambient light dark and the
// sky behind the windows black-blue. The house's own lamps stay on unless the level says otherwise;
// the level's own lamps (its children) are never touched. The day comes back when the level goes, so
// the next level in the same scene starts in daylight.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace tiptoe {

template <class T>
class TypeBuilder;
class Camera;
class Light;

class NightLook : public Component {
public:
    /// The sun's intensity at night: moonlight through the windows.
    float sunIntensity = 0.08f;
    /// sRGB, like every colour in scene files.
    Vec4 sunColor{0.6f, 0.7f, 1.0f, 1.0f};
    Vec4 ambientColor{0.05f, 0.06f, 0.1f, 1.0f};
    /// Every camera's background: what the windows show.
    Vec4 skyColor{0.02f, 0.03f, 0.07f, 1.0f};
    /// False: the house's lamps are off and only the level's own lamps light the night.
    bool houseLamps = true;

    /// Sets the night on the scene's sun, cameras and (when asked) house lamps; once.
    void Apply();
    /// Puts back what Apply changed, on what still exists.
    void Restore();
    bool Applied() const { return applied_; }

    void OnEnable() override { Apply(); }
    void OnDestroy() override { Restore(); }

    static void Register(TypeBuilder<NightLook>& type);

private:
    struct SunBefore {
        Ref<Light> light;
        float intensity = 1.0f;
        Vec4 color{1.0f}, ambient{1.0f};
    };
    struct SkyBefore {
        Ref<Camera> camera;
        Vec4 background{0.0f};
    };
    bool applied_ = false;
    std::vector<SunBefore> suns_;
    std::vector<SkyBefore> skies_;
    std::vector<Ref<Light>> lampsSwitchedOff_;
};

}  // namespace tiptoe
