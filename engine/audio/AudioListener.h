#pragma once
// The one listener of a game: a master volume over every sound and a pause switch that holds them all.
// Both belong to the World in play (World::InPlay), so two Worlds never hear each other's settings;
// the component only marks where a scene puts its ears.
#include "engine/core/Component.h"
#include "engine/core/TypeRegistry.h"

namespace tiptoe {

class World;

class AudioListener : public Component {
public:
    static void Register(TypeBuilder<AudioListener>& type);

    /// Master volume 0..1 of the World in play.
    static float Volume();
    static void SetVolume(float volume);
    /// While paused, every source of the World in play holds where it is (and counts as still playing).
    static bool Pause();
    static void SetPause(bool paused);

    /// The same of a given World (the audio system reads its own).
    static float Volume(World& world);
    static bool Pause(World& world);
};

}  // namespace tiptoe
