#pragma once
// The one listener of the game: a master volume over every sound and a pause switch that holds them
// all. Both are process-wide, like the device; the component only marks where a scene puts its ears.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

class AudioListener : public Component {
public:
    static void Register(TypeBuilder<AudioListener>& type);

    /// Master volume 0..1.
    static float Volume();
    static void SetVolume(float volume);
    /// While paused, every source holds where it is (and counts as still playing).
    static bool Pause();
    static void SetPause(bool paused);
};

}  // namespace tiptoe
